#include "model/PageSnapshot.h"

#include "model/HugePages.h"
#include "model/PageImage.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>
#include <new>
#include <utility>

void PageSnapshot::clear() {
    m_holdsPage = false;
    m_size = {};
    m_tilesAcross = 0;
    m_saved.clear();
    forgetChanges();
    m_spare = {};
}

void PageSnapshot::take(const Bitmap& page) {
    m_holdsPage = true;
    m_size = page.image.size();
    m_tilesAcross = (m_size.width() + tileSize - 1) / tileSize;
    const int tilesDown = (m_size.height() + tileSize - 1) / tileSize;
    m_saved.assign(std::size_t(m_tilesAcross) * std::size_t(tilesDown), false);
    forgetChanges();
    // No drawing keeps more than the page's pixels: a larger spare would stay unused.
    if (m_spare.size > std::size_t(m_size.width()) * std::size_t(m_size.height()))
        m_spare = {};
}

void PageSnapshot::forgetChanges() {
    std::fill(m_saved.begin(), m_saved.end(), false);
    m_tiles.clear();
    // The largest block stays for the drawings of the next snapshots: a large paste's tiles then go into
    // memory already touched, not into fresh pages that the system must clear first.
    for (Block& block : m_blocks)
        if (block.size > m_spare.size)
            m_spare = std::move(block);
    m_spare.used = 0;
    m_blocks.clear();
    m_formatBefore.reset();
    m_replaced = false;
    m_replacedBitmap = {};
    m_wholePage = {};
}

namespace {

// Whether the `count` pixels from `pixels` on hold one value, alpha byte included: the row compared with
// itself one pixel on, which the C library does with the widest loads the processor has.
bool oneValue(const QRgb* pixels, int count) {
    return std::memcmp(pixels, pixels + 1, std::size_t(count - 1) * sizeof(QRgb)) == 0;
}

// For the tiles `first` to `last` across the row of tiles `band` (the page's width): zero for each tile
// whose pixels hold one value. Each row is read across all the tiles first, as the page lies in memory and
// as a white row passes at once, then tile by tile where it holds more than one value. Allocates nothing
// when `differs` has the room.
void findPlainTiles(const QImage& page, const QRect& band, int first, int last, int tileSize,
                    std::vector<QRgb>& differs) {
    differs.assign(std::size_t(last - first + 1), 0);
    const int start = first * tileSize;
    const int end = std::min((last + 1) * tileSize, band.right() + 1);
    const QRgb* top = reinterpret_cast<const QRgb*>(page.constScanLine(band.top()));
    for (int y = band.top(); y <= band.bottom(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(page.constScanLine(y));
        const bool oneAcross = oneValue(row + start, end - start);
        for (int tile = first; tile <= last; ++tile) {
            QRgb& differ = differs[std::size_t(tile - first)];
            const int left = tile * tileSize;
            if (oneAcross)
                differ |= row[left] ^ top[left];
            else if (differ == 0 &&
                     (row[left] != top[left] || !oneValue(row + left, std::min(tileSize, end - left))))
                differ = 1;
        }
        if (std::find(differs.begin(), differs.end(), 0u) == differs.end())
            return;
    }
}

std::size_t pixelsOf(const QRect& area) {
    return std::size_t(area.width()) * std::size_t(area.height());
}

} // namespace

QRect PageSnapshot::tileRect(int index) const {
    const QRect tile((index % m_tilesAcross) * tileSize, (index / m_tilesAcross) * tileSize, tileSize,
                     tileSize);
    return tile.intersected(QRect(QPoint(0, 0), m_size));
}

QRect PageSnapshot::rowOfTiles(int row) const {
    return QRect(0, row * tileSize, m_size.width(), tileSize).intersected(QRect(QPoint(0, 0), m_size));
}

void PageSnapshot::saveBefore(const QImage& page, const QRect& area) {
    prepareBands(page, area);
    const QRect inside = area.intersected(QRect(QPoint(0, 0), m_size));
    if (!journals() || inside.isEmpty())
        return;
    for (int ty = inside.top() / tileSize; ty <= inside.bottom() / tileSize; ++ty)
        saveBand(page, inside.intersected(rowOfTiles(ty)));
}

void PageSnapshot::prepareBands(const QImage& page, const QRect& area) {
    // After a replacement the whole old picture is kept, and after a drawing over the whole page its
    // pixels: what is drawn since is not ours.
    if (!journals())
        return;
    const QRect inside = area.intersected(QRect(QPoint(0, 0), m_size));
    if (inside.isEmpty())
        return;
    // A drawing over the whole page ("Effacer") keeps one copy of it rather than all its tiles: one
    // block to copy, and undo a move. The tiles saved before are put back over that copy.
    if (inside.size() == m_size && page.size() == m_size) {
        // Without its copy the drawing cannot be undone: it fails here, before the page changes.
        QImage copy = copyOfPage(page);
        if (copy.isNull())
            throw std::bad_alloc();
        m_wholePage = std::move(copy);
        return;
    }
    std::size_t tiles = 0;
    std::size_t pixels = 0;
    const int firstAcross = inside.left() / tileSize, lastAcross = inside.right() / tileSize;
    for (int ty = inside.top() / tileSize; ty <= inside.bottom() / tileSize; ++ty)
        for (int index = ty * m_tilesAcross + firstAcross; index <= ty * m_tilesAcross + lastAcross; ++index)
            if (!m_saved[std::size_t(index)]) {
                ++tiles;
                pixels += pixelsOf(tileRect(index));
            }
    if (tiles == 0)
        return;
    // Made room for first, so that nothing can fail once a tile is marked saved.
    if (m_tiles.capacity() - m_tiles.size() < tiles)
        m_tiles.reserve(std::max(m_tiles.size() + tiles, 2 * m_tiles.capacity()));
    m_differs.reserve(std::size_t(lastAcross - firstAcross + 1));
    try {
        makeRoom(pixels);
    } catch (const std::bad_alloc&) {
        // Room for every tile, most of which may be of one colour and take none, is more than memory
        // may give: room for what the tiles of more than one colour hold, found by reading them ahead.
        makeRoom(heldPixels(page, inside));
    }
}

std::size_t PageSnapshot::heldPixels(const QImage& page, const QRect& inside) {
    std::size_t pixels = 0;
    const int firstAcross = inside.left() / tileSize, lastAcross = inside.right() / tileSize;
    for (int ty = inside.top() / tileSize; ty <= inside.bottom() / tileSize; ++ty) {
        findPlainTiles(page, rowOfTiles(ty), firstAcross, lastAcross, tileSize, m_differs);
        for (int tx = firstAcross; tx <= lastAcross; ++tx) {
            const int index = ty * m_tilesAcross + tx;
            if (!m_saved[std::size_t(index)] && m_differs[std::size_t(tx - firstAcross)] != 0)
                pixels += pixelsOf(tileRect(index));
        }
    }
    return pixels;
}

void PageSnapshot::makeRoom(std::size_t pixels) {
    if (pixels == 0 || (!m_blocks.empty() && m_blocks.back().size - m_blocks.back().used >= pixels))
        return;
    m_blocks.reserve(m_blocks.size() + 1);
    if (m_spare.size < pixels) {
        // A new block is made as a page's image is: a large paste would otherwise fault in fresh memory
        // a tile at a time, which costs more than copying the tiles. The spare is given back first.
        m_spare = {};
        m_spare.pixels = std::make_unique_for_overwrite<QRgb[]>(pixels);
        m_spare.size = pixels;
        adviseHugePages(m_spare.pixels.get(), pixels * sizeof(QRgb));
    }
    m_blocks.push_back(std::exchange(m_spare, {}));
}

void PageSnapshot::saveBand(const QImage& page, const QRect& band) {
    if (!journals())
        return;
    const QRect inside = band.intersected(QRect(QPoint(0, 0), m_size));
    if (inside.isEmpty())
        return;
    const int ty = inside.top() / tileSize;
    const int firstAcross = inside.left() / tileSize, lastAcross = inside.right() / tileSize;
    const auto saved = m_saved.begin() + std::ptrdiff_t(ty) * m_tilesAcross;
    if (std::all_of(saved + firstAcross, saved + lastAcross + 1, [](bool kept) { return kept; }))
        return;
    // A tile of one colour, as most of a drawing's page is white, is kept as that colour: reading it costs
    // less than copying it. The others side by side in the row are kept as one rectangle, whose rows are
    // copied whole.
    findPlainTiles(page, rowOfTiles(ty), firstAcross, lastAcross, tileSize, m_differs);
    int run = -1; // the first tile of the rectangle being gathered
    for (int tx = firstAcross; tx <= lastAcross + 1; ++tx) {
        const int index = ty * m_tilesAcross + tx;
        const bool open = tx <= lastAcross && !m_saved[std::size_t(index)];
        const bool mixed = open && m_differs[std::size_t(tx - firstAcross)] != 0;
        if (open && !mixed) {
            const QRect tile = tileRect(index);
            m_tiles.push_back({index, nullptr, 0,
                               reinterpret_cast<const QRgb*>(page.constScanLine(tile.top()))[tile.left()]});
            m_saved[std::size_t(index)] = true;
        }
        if (mixed && run < 0) {
            run = tx;
        } else if (!mixed && run >= 0) {
            saveRun(page, ty * m_tilesAcross + run, tx - run);
            run = -1;
        }
    }
}

void PageSnapshot::saveRun(const QImage& page, int first, int count) {
    const QRect kept = tileRect(first).united(tileRect(first + count - 1));
    Block& block = m_blocks.back();
    QRgb* at = block.pixels.get() + block.used;
    block.used += pixelsOf(kept);
    for (int y = 0; y < kept.height(); ++y)
        std::memcpy(at + std::size_t(y) * std::size_t(kept.width()),
                    reinterpret_cast<const QRgb*>(page.constScanLine(kept.top() + y)) + kept.left(),
                    std::size_t(kept.width()) * sizeof(QRgb));
    for (int index = first; index < first + count; ++index) {
        m_tiles.push_back({index, at + (tileRect(index).left() - kept.left()), kept.width(), 0});
        m_saved[std::size_t(index)] = true;
    }
}

void PageSnapshot::saveFormatBefore(formats::BmpFormat&& old) {
    if (m_holdsPage && !m_replaced && !m_formatBefore)
        m_formatBefore = std::move(old);
}

void PageSnapshot::keepReplaced(Bitmap&& old) {
    if (!m_holdsPage || m_replaced)
        return;
    m_replaced = true;
    m_replacedBitmap = std::move(old);
    // Its pixels are kept already, as they were before the drawing over the whole page.
    if (!m_wholePage.isNull())
        m_replacedBitmap.image = {};
}

QRect PageSnapshot::restoreInto(Bitmap& page) {
    if (!m_holdsPage)
        return {};
    const bool whole = m_replaced || !m_wholePage.isNull();
    if (m_replaced)
        page = std::move(m_replacedBitmap);
    if (!m_wholePage.isNull())
        page.image = std::move(m_wholePage);
    QRect changed = whole ? page.image.rect() : QRect();
    std::array<QRgb, tileSize> plainRow; // a row of a tile of one colour, copied as a saved row is
    for (const SavedTile& saved : m_tiles) {
        const QRect tile = tileRect(saved.index);
        changed |= tile;
        const QRgb* from = saved.pixels;
        std::size_t stride = std::size_t(saved.stride);
        if (!from) {
            plainRow.fill(saved.colour);
            from = plainRow.data();
            stride = 0;
        }
        for (int y = 0; y < tile.height(); ++y)
            std::memcpy(reinterpret_cast<QRgb*>(page.image.scanLine(tile.top() + y)) + tile.left(),
                        from + std::size_t(y) * stride, std::size_t(tile.width()) * sizeof(QRgb));
    }
    if (m_formatBefore)
        page.format = std::move(*m_formatBefore);
    forgetChanges();
    return changed;
}
