#include "app/Form1.h"
#include "page/PageControl.h"
#include "toolkit/ShapeControl.h"

#include <QMenu>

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
