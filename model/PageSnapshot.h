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

    // As saveBefore, for a drawing of `area` a row of tiles at a time, each saved by saveBand just before
    // it is drawn, while its pixels are still in the caches: the one read of what it covers serves both.
    // Makes room for all that any band may keep, or throws std::bad_alloc having kept nothing new; keeps
    // nothing yet but a page that the area covers whole. No other change may begin until the last band.
    void prepareBands(const QImage& page, const QRect& area);

    // Keeps what the tiles of `band` hold now: a part of the area prepared, within one row of tiles.
    // Cannot fail.
    void saveBand(const QImage& page, const QRect& band);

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
    // Memory for saved tiles, filled from its start; it never moves, so the tiles may point into it.
    struct Block {
        std::unique_ptr<QRgb[]> pixels;
        std::size_t size = 0;
        std::size_t used = 0;
    };
    bool m_holdsPage = false;
    QSize m_size;
    std::optional<formats::BmpFormat> m_formatBefore;
    int m_tilesAcross = 0;
    std::vector<bool> m_saved;
    std::vector<SavedTile> m_tiles;
    std::vector<Block> m_blocks; // the saved tiles' pixels, the last one with the room made
    Block m_spare;               // the largest block of the former snapshots, its memory already touched
    std::vector<QRgb> m_differs; // for each tile of a band: zero while its pixels hold one value
    bool m_replaced = false;
    Bitmap m_replacedBitmap;
    QImage m_wholePage; // the pixels before a drawing over the whole page

    bool journals() const { return m_holdsPage && !m_replaced && m_wholePage.isNull(); }
    QRect tileRect(int index) const;
    QRect rowOfTiles(int row) const;
    std::size_t heldPixels(const QImage& page, const QRect& inside);
    void makeRoom(std::size_t pixels);
    void saveRun(const QImage& page, int first, int count);
    void forgetChanges();
};
