#pragma once

#include <QDialog>
#include <QImage>

// The enlarged view of a preview: a modal, resizable tool window "Prévisualiser" whose client area is a
// panel in the window colour, with a single-line border and a 5-pixel margin, holding the picture
// stretched to fill it. Sized first so that a picture with a width shows at its natural size; centred
// on the screen when shown; Escape closes it.
class PreviewWindow : public QDialog {
public:
    static constexpr int margin = 5;

    PreviewWindow(const QImage& picture, QWidget* parent);

    // The rectangle of the client area that the picture fills.
    QRect pictureRect() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* m_picture = nullptr;
};
