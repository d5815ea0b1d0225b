#pragma once

#include <QBrush>
#include <QPen>
#include <QWidget>

// A rectangle shape control. Its place and size are signed: a negative width or height reaches left of
// or above its corner and is shown as the outline between the two. It takes presses only while both
// sides are positive, its clear interior included.
class ShapeControl : public QWidget {
public:
    explicit ShapeControl(QWidget* parent = nullptr);

    void setShapePen(const QPen& pen);
    void setShapeBrush(const QBrush& brush);

    int leftEdge() const { return m_left; }
    int topEdge() const { return m_top; }
    int signedWidth() const { return m_width; }
    int signedHeight() const { return m_height; }
    void setLeftEdge(int left);
    void setTopEdge(int top);
    void setSignedWidth(int width);
    void setSignedHeight(int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPen m_pen;
    QBrush m_brush = Qt::NoBrush;
    int m_left = 0, m_top = 0, m_width = 0, m_height = 0;

    void place();
};
