#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "base/Failure.h"
#include "base/Messages.h"
#include "toolkit/Desktop.h"
#include "toolkit/ShapeControl.h"

#include <QMenu>
#include <utility>

namespace {

std::optional<QImage> takeClipboardImage(Desktop& desktop) {
    std::optional<QImage> image = desktop.clipboardImage();
    if (!image)
        throw Failure(std::string(Messages::clipboardFormat));
    return image;
}

} // namespace

void TForm1::picmousedown(const MouseArgs& args) {
    if (args.buttons & Qt::RightButton) {
        popmenu->popup(pic->mapToGlobal(QPoint(args.x, args.y)));
        return;
    }
    state.selx = args.x;
    state.sely = args.y;
}

void TForm1::selectionFollows(const MouseArgs& args) {
    rectselect->setLeftEdge(pic->x() + state.selx);
    rectselect->setTopEdge(pic->y() + state.sely);
    rectselect->setSignedWidth(args.x - state.selx);
    rectselect->setSignedHeight(args.y - state.sely);
}

QRect TForm1::selectedRegion() const {
    // What the rectangle shows is what is copied: its own place on the page, a negative side
    // reaching left of or above its corner.
    const QRect shown(rectselect->leftEdge() - pic->x(), rectselect->topEdge() - pic->y(),
                      rectselect->signedWidth(), rectselect->signedHeight());
    return shown.normalized();
}

void TForm1::comcopyClick() {
    // A new, empty working bitmap before anything can fail: it releases what a fragment pick-up left
    // there, and it is what the slot holds when the page refuses the copy below.
    state.stampbmp = QImage();
    const QRect region = selectedRegion();
    Canvas canvas = page.canvas(); // a page that is not a bitmap fails here, the clipboard kept
    // The clipboard lets go of the former copy first: when nothing else holds it, its memory, already
    // touched, takes the new copy of a selection of its size, as each move of a selection makes.
    QImage former = std::exchange(state.copied, QImage());
    desktop.putClipboardImage(QImage());
    state.stampbmp = region.isEmpty() ? QImage() : canvas.copyRegion(region, std::move(former));
    desktop.putClipboardImage(*state.stampbmp);
    state.copied = *state.stampbmp;
    state.stampbmp.reset();
}

void TForm1::mnucopierClick() {
    comcopyClick();
}

void TForm1::compastClick() {
    // As in copy: the slot is emptied first, so a clipboard without a bitmap leaves it empty.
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
    // As in paste: the slot is emptied first, whatever the clipboard holds.
    state.stampbmp = QImage();
    state.stampbmp = takeClipboardImage(desktop);
    page.canvas().draw(at.x() - state.dragx, at.y() - state.dragy, *state.stampbmp);
    state.stampbmp.reset();
    state.selmove = -1;
}
