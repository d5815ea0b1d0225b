#include "app/Failure.h"
#include "app/Form1.h"
#include "app/Messages.h"
#include "page/PageControl.h"
#include "toolkit/Desktop.h"
#include "toolkit/ShapeControl.h"

namespace {

std::optional<QImage> takeClipboardImage(Desktop& desktop) {
    std::optional<QImage> image = desktop.clipboardImage();
    if (!image)
        throw Failure(std::string(Messages::clipboardFormat));
    return image;
}

} // namespace

QRect TForm1::selectedRegion() const {
    // What the rectangle shows is what is copied: its own place on the page, a negative side
    // reaching left of or above its corner.
    const QRect shown(rectselect->leftEdge() - pic->x(), rectselect->topEdge() - pic->y(),
                      rectselect->signedWidth(), rectselect->signedHeight());
    return shown.normalized();
}

void TForm1::comcopyClick() {
    state.stampbmp = QImage();
    const QRect region = selectedRegion();
    Canvas canvas = page.canvas();
    state.stampbmp = region.isEmpty() ? QImage() : canvas.copyRegion(region);
    desktop.putClipboardImage(*state.stampbmp);
    state.stampbmp.reset();
}

void TForm1::mnucopierClick() {
    comcopyClick();
}

void TForm1::compastClick() {
    state.stampbmp = QImage();
    state.stampbmp = takeClipboardImage(desktop);
    page.canvas().draw(0, 0, *state.stampbmp);
    state.stampbmp.reset();
}

void TForm1::mnucollerClick() {
    compastClick();
}

void TForm1::onRectMouseDown(const MouseArgs& args) {
    state.selmove = 1;
    state.dragx = args.x;
    state.dragy = args.y;
    drag.begin(rectselect, QPoint(args.x, args.y), 0, [this] { state.selmove = -1; });
    comcopyClick();
}

void TForm1::selectionDrop(QPoint at) {
    state.stampbmp = QImage();
    state.stampbmp = takeClipboardImage(desktop);
    page.canvas().draw(at.x() - state.dragx, at.y() - state.dragy, *state.stampbmp);
    state.stampbmp.reset();
    state.selmove = -1;
}
