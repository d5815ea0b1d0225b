#pragma once

#include "model/Canvas.h"
#include "model/DrawingState.h"
#include "model/PageSnapshot.h"
#include "model/Picture.h"

#include <QRect>
#include <QSize>
#include <algorithm>
#include <functional>

class QPainter;

// The drawing page: one picture (a bitmap, an icon or a metafile), the drawing state that belongs to it,
// and the one-step undo. Holds no widget; the page control shows it and repaints what the change listener
// reports.
class Page {
public:
    class Change;

    explicit Page(QSize controlSize);

    // Drawing access: creates a white bitmap of the control's size when the page has no picture yet;
    // fails on an icon or metafile page.
    Canvas canvas();

    // Bitmap access: an icon or metafile picture is replaced by an empty bitmap with a fresh state.
    const Bitmap& bitmap();

    // Replaces the picture as a whole (a file opened); the drawing state starts afresh.
    void replace(Picture picture);

    // The undo snapshot holds the page as it is now (an icon or metafile page first goes through bitmap
    // access); each change from now on journals what it changes.
    void takeSnapshot();

    // The snapshot holds no page: undo changes nothing until the next one is taken.
    void clearSnapshot();

    bool holdsSnapshot() const { return m_snapshot.holdsPage(); }

    // Makes the page what the snapshot holds (pixels, size, stored format), keeping the drawing state,
    // and goes on holding it. Without a snapshot, changes nothing.
    void undo();

    const Picture& picture() const { return m_picture; }
    const DrawingState& state() const { return m_state; }
    DrawingState& state() { return m_state; }
    bool holdsBitmap() const { return std::holds_alternative<Bitmap>(m_picture); }

    // The size the page control takes: the picture's whenever both its sides are above 0.
    QSize controlSize() const { return m_controlSize; }

    // Paints the part `area` of the picture at natural size; an icon or metafile with its transparency.
    void paint(QPainter& painter, const QRect& area) const;

    // Told of every change: the page rectangle that changed (the whole control after a replacement).
    void setChangeListener(std::function<void(const QRect&)> listener) { m_changed = std::move(listener); }

private:
    Picture m_picture;
    DrawingState m_state;
    QSize m_controlSize;
    PageSnapshot m_snapshot;
    std::function<void(const QRect&)> m_changed;

    Bitmap& drawable();
    void pictureReplaced();
};

// One change of the page's pixels, as a scope. Made before the first pixel changes, with drawing access:
// undo keeps what the area holds, and a run-length page gives up its compressed bytes. Ended with its
// scope: the area is kept within the page's colour table and told to the change listener. A failure that
// leaves the scope skips that end, as it skips the rest of the drawing; undo holds what was there.
class Page::Change {
public:
    // How undo keeps what the area holds: all of it as the change begins, or each row of tiles of it
    // just before drawInBands draws there.
    enum class Journal { whole, inBands };

    Change(Page& page, const QRect& area, Journal journal = Journal::whole);
    // As a scope_success guard, the end may throw (the listener's failure reaches the caller).
    ~Change() noexcept(false);
    Change(const Change&) = delete;
    Change& operator=(const Change&) = delete;

    // The part of the area inside the page; empty when nothing changes.
    const QRect& area() const { return m_area; }

    // The page's pixels, to be changed only within area(); with Journal::inBands, only by drawInBands.
    QImage& pixels() { return m_bitmap.image; }

    // Calls `drawBand(band)` for the area's parts in each row of tiles, top to bottom, each after undo
    // has kept what the band holds: that read brings its pixels into the caches for the drawing. The
    // drawing changes the page's pixels only within `band` and begins no other change.
    template <typename DrawBand> void drawInBands(DrawBand drawBand) {
        constexpr int tile = PageSnapshot::tileSize;
        for (int top = m_area.top(); top <= m_area.bottom();) {
            const int next = std::min((top / tile + 1) * tile, m_area.bottom() + 1);
            const QRect band(m_area.left(), top, m_area.width(), next - top);
            m_page.m_snapshot.saveBand(m_bitmap.image, band);
            drawBand(band);
            top = next;
        }
    }

private:
    Page& m_page;
    Bitmap& m_bitmap;
    QRect m_area;
    int m_uncaught; // exceptions in flight when the change began
};
