#include "toolkit/ShapeControl.h"

#include <QPainter>
#include <algorithm>

ShapeControl::ShapeControl(QWidget* parent)
    : QWidget(parent) {
    m_pen.setWidth(1);
    m_pen.setCosmetic(true);
}

void ShapeControl::setShapePen(const QPen& pen) {
    m_pen = pen;
    update();
}

void ShapeControl::setShapeBrush(const QBrush& brush) {
    m_brush = brush;
    update();
}

void ShapeControl::setLeftEdge(int left) {
    m_left = left;
    place();
}

void ShapeControl::setTopEdge(int top) {
    m_top = top;
    place();
}

void ShapeControl::setSignedWidth(int width) {
    m_width = width;
    place();
}

void ShapeControl::setSignedHeight(int height) {
    m_height = height;
    place();
}

void ShapeControl::place() {
    const int left = std::min(m_left, m_left + m_width);
    const int top = std::min(m_top, m_top + m_height);
    setGeometry(left, top, std::abs(m_width), std::abs(m_height));
    setAttribute(Qt::WA_TransparentForMouseEvents, m_width <= 0 || m_height <= 0);
}

void ShapeControl::paintEvent(QPaintEvent*) {
    if (width() == 0 || height() == 0)
        return;
    QPainter painter(this);
    const QRect inner = rect().adjusted(1, 1, -1, -1);
    if (m_brush.style() != Qt::NoBrush && !inner.isEmpty())
        painter.fillRect(inner, m_brush);
    painter.setPen(m_pen);
    painter.setBrush(Qt::NoBrush);
    if (width() == 1 || height() == 1)
        painter.drawLine(0, 0, width() - 1, height() - 1);
    else
        painter.drawRect(0, 0, width() - 1, height() - 1);
}
