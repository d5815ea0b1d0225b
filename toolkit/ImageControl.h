#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

// An image control: shows its picture at natural size from its top-left corner. With auto-size on it
// takes the picture's size whenever both sides are above 0; when see-through, the colour of the
// picture's bottom-left pixel is not painted. The whole rectangle takes presses, see-through or not.
class ImageControl : public QWidget {
    Q_OBJECT
public:
    explicit ImageControl(QWidget* parent = nullptr);

    void setAutoSize(bool on);
    void setTransparent(bool on);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

signals:
    // A left press and release inside the control.
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QImage m_picture;
    QPixmap m_shown;
    bool m_autoSize = false;
    bool m_transparent = false;
    bool m_pressed = false;

    void pictureChanged();
};
