#include "toolkit/ImageControl.h"

#include <QBitmap>
#include <QMouseEvent>
#include <QPainter>

ImageControl::ImageControl(QWidget* parent)
    : QWidget(parent) {}

void ImageControl::setAutoSize(bool on) {
    m_autoSize = on;
    pictureChanged();
}

void ImageControl::setTransparent(bool on) {
    m_transparent = on;
    pictureChanged();
}

void ImageControl::setPicture(const QImage& picture) {
    m_picture = picture;
    pictureChanged();
}

void ImageControl::pictureChanged() {
    m_shown = QPixmap::fromImage(m_picture);
    if (m_transparent && !m_picture.isNull()) {
        const QRgb seeThrough = m_picture.pixel(0, m_picture.height() - 1);
        m_shown.setMask(QBitmap::fromImage(m_picture.createMaskFromColor(seeThrough, Qt::MaskInColor)));
    }
    if (m_autoSize && m_picture.width() > 0 && m_picture.height() > 0)
        resize(m_picture.size());
    update();
}

void ImageControl::paintEvent(QPaintEvent*) {
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_shown);
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click =
        m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}
