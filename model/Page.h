#pragma once

#include "model/Canvas.h"
#include "model/DrawingState.h"
#include "model/Picture.h"

#include <QRect>
#include <QSize>
#include <functional>

class PageSnapshot;
class QPainter;

// The drawing page: one picture (a bitmap, an icon or a metafile) and the drawing state that belongs to
// it. Holds no widget; the page control shows it and repaints what the change listener reports.
class Page {
public:
    explicit Page(QSize controlSize);

    // Drawing access: creates a white bitmap of the control's size when the page has no picture yet;
    // fails on an icon or metafile page.
    Canvas canvas();

    // Bitmap access: an icon or metafile picture is replaced by an empty bitmap with a fresh state.
    Bitmap& bitmap();

    // Replaces the picture as a whole (a file opened); the drawing state starts afresh.
    void replace(Picture picture);

    // Makes the page what `snapshot` holds (pixels, size, stored format), keeping the drawing state.
    // A snapshot that holds no page changes nothing.
    void restore(PageSnapshot& snapshot);

    // The snapshot that journals every change from now on.
    void attachSnapshot(PageSnapshot* snapshot) { m_snapshot = snapshot; }

    const Picture& picture() const { return m_picture; }
    const DrawingState& state() const { return m_state; }
    bool holdsBitmap() const { return std::holds_alternative<Bitmap>(m_picture); }

    // The size the page control takes: the picture's whenever both its sides are above 0.
    QSize controlSize() const { return m_controlSize; }

    // Paints the part `area` of the picture at natural size; an icon or metafile with its transparency.
    void paint(QPainter& painter, const QRect& area) const;

    // Told of every change: the page rectangle that changed (the whole control after a replacement).
    void setChangeListener(std::function<void(const QRect&)> listener) { m_changed = std::move(listener); }

private:
    friend class Canvas;
    Picture m_picture;
    DrawingState m_state;
    QSize m_controlSize;
    PageSnapshot* m_snapshot = nullptr;
    std::function<void(const QRect&)> m_changed;

    Bitmap& drawable();
    QRect beginChange(const QRect& area);
    void endChange(const QRect& changed);
    void pictureReplaced();
};
