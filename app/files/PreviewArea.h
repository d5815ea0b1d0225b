#pragma once

#include <QFrame>
#include <QImage>
#include <functional>
#include <optional>

// The sunken framed area of the picture dialogs' preview: "(vide)" without a picture or with an empty one,
// the picture at its natural size and centred when it fits, else scaled down from the top-left corner.
class PreviewArea : public QFrame {
public:
    explicit PreviewArea(QWidget* parent = nullptr);

    // The picture shown, or none; a picture may be 0 x 0 (an empty bitmap), which shows "(vide)".
    void setPicture(std::optional<QImage> picture);
    const std::optional<QImage>& picture() const { return m_picture; }

    // Told of a double click.
    void setDoubleClickHandler(std::function<void()> handler) { m_doubleClicked = std::move(handler); }

    // Where a picture of `size` is drawn in `area`. One that fits stands at its natural size, centred;
    // a larger one is fitted to the area's width when it is wider than tall, else to its height, keeping
    // its proportions (to the nearest pixel), from the area's top-left corner.
    static QRect placement(QSize size, const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::optional<QImage> m_picture;
    std::function<void()> m_doubleClicked;
};
