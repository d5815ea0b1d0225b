#pragma once

#include "model/Picture.h"

#include <QRect>
#include <memory>
#include <optional>
#include <vector>

// The undo snapshot: the page as it was when the snapshot was taken, kept as a journal rather than a
// copy. Before a drawing changes a rectangle, the 64 x 64 tiles of it not yet saved are copied aside (a
// drawing over the whole page copies the page in one block), a tile of one colour only as that colour;
// a picture replaced as a whole is kept by move. So taking a snapshot costs nothing in proportion to the
// page, each drawing pays for the tiles it touches first, and restoring for the tiles changed.
class PageSnapshot {
public:
    static constexpr int tileSize = 64;

    // True when the snapshot holds a page; false before the first one and after clear().
    bool holdsPage() const { return m_holdsPage; }

    // Forget the page held: the snapshot is an empty bitmap.
    void clear();

    // Start holding `page` as it is now.
    void take(const Bitmap& page);

    // `page` (the one taken, possibly drawn on since) is about to change inside `area`. Throws
    // std::bad_alloc, having kept nothing new, when memory refuses the copy: the drawing must not go on.
    void saveBefore(const QImage& page, const QRect& area);

    // The page's stored format is about to change in place (a run-length page drawn on): `old` is kept,
    // by move, so that the compressed bytes are never copied.
    void saveFormatBefore(formats::BmpFormat&& old);

    // The page bitmap taken is about to be replaced as a whole by another picture.
    void keepReplaced(Bitmap&& old);

    // Make `page` the page held, pixels, size and stored format; the snapshot goes on holding it.
    // Returns the rectangle of `page` that changed: the tiles put back, or the whole page when the
    // picture was replaced since.
    QRect restoreInto(Bitmap& page);

private:
    struct SavedTile {
        int index;
        const QRgb* pixels; // in one of the blocks, rows `stride` pixels apart; null for a tile of one colour
        int stride;
        QRgb colour; // every pixel of a tile of one colour, alpha byte included
    };
    bool m_holdsPage = false;
    QSize m_size;
    std::optional<formats::BmpFormat> m_formatBefore;
    int m_tilesAcross = 0;
    std::vector<bool> m_saved;
    std::vector<SavedTile> m_tiles;
    std::vector<std::unique_ptr<QRgb[]>> m_blocks; // the saved tiles' pixels, one block per drawing
    bool m_replaced = false;
    Bitmap m_replacedBitmap;
    QImage m_wholePage; // the pixels before a drawing over the whole page

    QRect tileRect(int index) const;
    void forgetChanges();
};
