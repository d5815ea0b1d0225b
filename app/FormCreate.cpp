#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "model/BitmapFile.h"
#include "toolkit/ImageControl.h"
#include "toolkit/ShapeControl.h"

#include <QDir>
#include <QPainter>

void TForm1::FormCreate() {
    state.selmove = -1;
    state.gommemode = -1;
    state.textmode = -1;
    gommecursor->hide();
    state.startdir = QDir::currentPath();

    // The first drawing access creates the page bitmap; the rectangle gives it its frame.
    page.canvas().rectangle(0, 0, pic->width(), pic->height());

    // The logo is copied onto a white picture of the control's size; white is its see-through colour.
    const QImage logo = readEmbeddedBitmap(QStringLiteral(":/quorvel.bmp"));
    QImage picture(Image1->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter(&picture).drawImage(0, 0, logo);
    Image1->setPicture(picture);

    // The border icons have no maximise command (set with the window flags at creation).
}
