#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "toolkit/ShapeControl.h"

#include <QLineEdit>
#include <QToolButton>

void TForm1::comgommeClick() {
    state.gommemode = -state.gommemode;
    state.textmode = SpeedButton1->isChecked() ? 1 : -1;
    gommecursor->setVisible(state.gommemode == 1);
}

void TForm1::SpeedButton1Click() {
    state.textmode = -state.textmode;
    state.gommemode = comgomme->isChecked() ? 1 : -1;
}

void TForm1::picmousemove(const MouseArgs& args) {
    if (!(args.buttons & Qt::LeftButton))
        return;
    if (state.gommemode == -1) {
        selectionFollows(args);
        return;
    }
    // The marker is placed first, so it shows even where the page refuses to be drawn on.
    gommecursor->show();
    gommecursor->setLeftEdge(pic->x() + args.x - 5);
    gommecursor->setTopEdge(pic->y() + args.y - 5);
    Canvas canvas = page.canvas();
    canvas.setPenColor(Qt::white);
    canvas.rectangle(args.x - 5, args.y - 5, args.x + 5, args.y + 5);
}

void TForm1::picmouseUp(const MouseArgs& args) {
    if (state.textmode != 1)
        return;
    Canvas canvas = page.canvas();
    canvas.setFontName(QStringLiteral("Times"));
    canvas.setFontSize(12);
    canvas.textOut(args.x, args.y, sup->text());
}
