#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "model/Fragments.h"
#include "toolkit/ImageControl.h"

#include <QDir>

void TForm1::comclsClick() {
    page.canvas().rectangle(0, 0, pic->width(), pic->height());
}

void TForm1::mnuclsClick() {
    comclsClick();
}

void TForm1::onMouseDown(ImageControl* sender, const MouseArgs& args) {
    if (args.button != Qt::LeftButton)
        return;
    QDir::setCurrent(state.startdir); // whether it succeeds does not matter
    state.stampbmp = QImage();
    page.clearSnapshot();
    state.dragx = args.x;
    state.dragy = args.y;
    const Fragment* fragment = Fragments::find(sender->property("Tag").toInt());
    drag.begin(sender, QPoint(args.x, args.y), 0);
    state.stampbmp = Fragments::loadStamp(fragment->stampName);
    page.canvas().setCopyMode(CopyMode::SourceCopy);
    page.takeSnapshot();
}

bool TForm1::onDragOver(QWidget*, QPoint) {
    pic->setCursor(Qt::CrossCursor);
    return true;
}

void TForm1::onDragDrop(QWidget*, QPoint at) {
    if (state.selmove == 1) {
        selectionDrop(at);
        return;
    }
    Canvas canvas = page.canvas();
    canvas.setCopyMode(CopyMode::And);
    if (state.stampbmp)
        canvas.draw(at.x() - state.dragx, at.y() - state.dragy, *state.stampbmp);
    state.stampbmp.reset();
}

void TForm1::comannulClick() {
    page.undo();
}

void TForm1::mnuannulerClick() {
    comannulClick();
}
