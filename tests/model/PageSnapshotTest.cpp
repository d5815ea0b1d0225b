#include "model/PageSnapshot.h"

#include "base/Failure.h"
#include "model/Page.h"

#include <QRandomGenerator>
#include <cstring>
#include <gtest/gtest.h>

namespace {

const QImage& pixels(const Page& page) {
    return std::get<Bitmap>(page.picture()).image;
}

QImage noise(QSize size, QRandomGenerator& random) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xFF000000u | random.generate());
    return image;
}

struct Fixture {
    Page page{QSize(300, 200)};
    Fixture() { page.canvas().rectangle(0, 0, 300, 200); }
};

// Drawings of every kind, anywhere, tiles and page edges crossed; then undo must give back exactly what
// a full copy taken with the snapshot holds.
TEST(PageSnapshot, UndoGivesBackExactlyThePageAtTheSnapshot) {
    QRandomGenerator random(20261220);
    for (int round = 0; round < 40; ++round) {
        Fixture f;
        Canvas canvas = f.page.canvas();
        canvas.draw(0, 0, noise({300, 200}, random));
        f.page.takeSnapshot();
        const QImage expected = pixels(f.page).copy();
        const int drawings = int(random.bounded(1, 12));
        for (int i = 0; i < drawings; ++i) {
            const int x = int(random.bounded(-80, 320)), y = int(random.bounded(-80, 220));
            switch (random.bounded(4)) {
            case 0:
                canvas.setCopyMode(random.bounded(2) ? CopyMode::And : CopyMode::SourceCopy);
                canvas.draw(x, y, noise({int(random.bounded(1, 150)), int(random.bounded(1, 150))}, random));
                break;
            case 1:
                canvas.setPenColor(QColor::fromRgb(random.generate()));
                canvas.rectangle(x, y, x + int(random.bounded(1, 200)), y + int(random.bounded(1, 200)));
                break;
            case 2:
                canvas.setFontName(QStringLiteral("Times"));
                canvas.setFontSize(12);
                canvas.textOut(x, y, QStringLiteral("CH3"));
                break;
            default:
                f.page.canvas().rectangle(0, 0, 300, 200);
            }
        }
        f.page.undo();
        ASSERT_EQ(pixels(f.page), expected) << "round " << round;
        // The snapshot goes on holding that page: undo twice is undo once.
        f.page.canvas().rectangle(10, 10, 50, 50);
        f.page.undo();
        ASSERT_EQ(pixels(f.page), expected) << "round " << round << ", second undo";
    }
}

// Rows compared byte for byte: QImage's comparison of RGB32 images ignores the alpha byte.
bool sameBytes(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.format() != b.format())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0)
            return false;
    return true;
}

// A page whose tiles are, at random, of one colour (white, black, white but for its alpha byte) or of one
// colour but for one pixel (its first, its last, the first of its last row), or noise; edge tiles are cut.
QImage tiledPage(QSize size, QRandomGenerator& random) {
    constexpr int tile = PageSnapshot::tileSize;
    const QRgb plain[] = {0xFFFFFFFFu, 0xFF000000u, 0x00FFFFFFu};
    QImage page(size, QImage::Format_RGB32);
    for (int top = 0; top < size.height(); top += tile) {
        for (int left = 0; left < size.width(); left += tile) {
            const QRect area = QRect(left, top, tile, tile) & page.rect();
            const QRgb colour = plain[random.bounded(3)];
            const int kind = int(random.bounded(5));
            for (int y = area.top(); y <= area.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(page.scanLine(y));
                for (int x = area.left(); x <= area.right(); ++x)
                    row[x] = kind == 4 ? 0xFF000000u | random.generate() : colour;
            }
            const QPoint odd[] = {area.topLeft(), area.bottomRight(), area.bottomLeft()};
            if (kind < 3)
                reinterpret_cast<QRgb*>(page.scanLine(odd[kind].y()))[odd[kind].x()] = colour ^ 0x00000100u;
        }
    }
    return page;
}

// Tiles of one colour are kept as that colour: undo must give back every bit of them, alpha byte included,
// and every bit of a tile that differs from one colour in a single pixel anywhere.
TEST(PageSnapshot, UndoGivesBackTilesOfOneColourBitForBit) {
    QRandomGenerator random(20270102);
    for (int round = 0; round < 30; ++round) {
        Page page(QSize(300, 200));
        page.replace(Bitmap{tiledPage({300, 200}, random), {}});
        page.takeSnapshot();
        const QImage expected = pixels(page).copy();
        Canvas canvas = page.canvas();
        for (int i = 0; i < 4; ++i) {
            const int x = int(random.bounded(-80, 300)), y = int(random.bounded(-80, 200));
            canvas.setCopyMode(random.bounded(2) ? CopyMode::And : CopyMode::SourceCopy);
            canvas.draw(x, y, noise({int(random.bounded(1, 250)), int(random.bounded(1, 200))}, random));
        }
        page.undo();
        ASSERT_TRUE(sameBytes(pixels(page), expected)) << "round " << round;
    }
}

struct BandCase {
    const char* name;
    std::vector<QRect> drawn; // in order, each a picture of noise, the last in the AND mode
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const BandCase& row, std::ostream* out) {
    *out << row.name;
}

// Drawings whose edges cut rows of tiles and tiles, on a 330 x 270 page whose edge tiles are cut too.
const BandCase bandCases[] = {
    {"insideOneRowOfTiles", {{5, 1, 200, 62}}},
    {"acrossRowsOfTiles", {{63, 63, 130, 66}}},
    {"oneRowOnATileEdge", {{0, 64, 330, 1}, {0, 127, 330, 1}}},
    {"oneColumn", {{64, 0, 1, 270}, {127, 0, 1, 270}}},
    {"pastThePageCorner", {{300, 250, 100, 100}, {-40, -30, 50, 40}}},
    {"overTilesSavedBefore", {{70, 70, 9, 9}, {30, 100, 60, 3}, {0, 40, 330, 120}, {10, 10, 250, 200}}},
};

class DrawingInBands : public testing::TestWithParam<BandCase> {};

// A picture is drawn a row of tiles at a time, each row's tiles read for undo just before it is drawn:
// every pixel of the picture lands, and undo gives back every bit of the tiles it cut, however their
// rows and columns lay outside it and whatever the drawings before had saved.
TEST_P(DrawingInBands, DrawsEveryRowAndUndoGivesBackTheTilesItCut) {
    const BandCase& row = GetParam();
    QRandomGenerator random(20270103);
    for (int round = 0; round < 20; ++round) {
        Page page(QSize(330, 270));
        page.replace(Bitmap{tiledPage({330, 270}, random), {}});
        page.takeSnapshot();
        const QImage expected = pixels(page).copy();
        Canvas canvas = page.canvas();
        for (std::size_t i = 0; i < row.drawn.size(); ++i) {
            const QRect& area = row.drawn[i];
            const bool last = i + 1 == row.drawn.size();
            canvas.setCopyMode(last ? CopyMode::And : CopyMode::SourceCopy);
            const QImage picture = noise(area.size(), random);
            const QImage under = pixels(page).copy();
            canvas.draw(area.x(), area.y(), picture);
            const QRect inside = area & under.rect();
            for (int y = inside.top(); y <= inside.bottom(); ++y)
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QRgb source = picture.pixel(x - area.x(), y - area.y());
                    const QRgb wanted = last ? under.pixel(x, y) & (source | 0xFF000000u) : source;
                    ASSERT_EQ(pixels(page).pixel(x, y), wanted)
                        << "round " << round << " at " << x << ", " << y;
                }
        }
        page.undo();
        ASSERT_TRUE(sameBytes(pixels(page), expected)) << "round " << round;
    }
}

INSTANTIATE_TEST_SUITE_P(Bands, DrawingInBands, testing::ValuesIn(bandCases),
                         [](const testing::TestParamInfo<BandCase>& row) {
                             return std::string(row.param.name);
                         });

// The journal's memory stays from one snapshot to the next, for the next drawings to write into: undo
// gives back each snapshot's page exactly, whether the memory of the one before is reused, outgrown, or
// let go with a smaller page.
TEST(PageSnapshot, EachSnapshotIsGivenBackExactlyWhenTheJournalReusesItsMemory) {
    QRandomGenerator random(20270104);
    Page page(QSize(300, 200));
    page.replace(Bitmap{noise({300, 200}, random), {}});
    const QRect drawings[] = {{10, 10, 250, 170}, {100, 20, 60, 60}, {0, 0, 299, 199}, {-20, 5, 200, 100}};
    for (int round = 0; round < 8; ++round) {
        if (round == 5)
            page.replace(Bitmap{noise({130, 90}, random), {}});
        page.takeSnapshot();
        const QImage expected = pixels(page).copy();
        for (int i = 0; i <= round % 3; ++i) {
            const QRect& area = drawings[(round + i) % 4];
            page.canvas().draw(area.x(), area.y(), noise(area.size(), random));
        }
        page.undo();
        ASSERT_EQ(pixels(page), expected) << "round " << round;
        // What undo left is the page of the next snapshot, drawn on at once.
        page.canvas().draw(round * 7, round * 5, noise({120, 80}, random));
    }
}

TEST(PageSnapshot, UndoAfterALargerPictureGivesBackTheFormerSizeAndPixels) {
    Fixture f;
    f.page.canvas().rectangle(20, 20, 40, 40);
    f.page.takeSnapshot();
    const QImage expected = pixels(f.page).copy();
    f.page.canvas().rectangle(100, 100, 150, 150); // drawn before the opening
    QImage opened(2000, 1500, QImage::Format_RGB32);
    opened.fill(0xFF808080);
    f.page.replace(Bitmap{opened, {}});
    f.page.canvas().rectangle(0, 0, 10, 10); // and after it
    ASSERT_EQ(f.page.controlSize(), QSize(2000, 1500));
    f.page.undo();
    EXPECT_EQ(f.page.controlSize(), QSize(300, 200));
    EXPECT_EQ(pixels(f.page), expected);
}

TEST(PageSnapshot, UndoTurnsAnIconPageBackIntoTheSnapshot) {
    Fixture f;
    f.page.takeSnapshot();
    const QImage expected = pixels(f.page).copy();
    QImage shown(32, 32, QImage::Format_ARGB32_Premultiplied);
    shown.fill(Qt::transparent);
    f.page.replace(IconPicture{{0, 0, 1, 0}, shown});
    f.page.undo();
    ASSERT_TRUE(f.page.holdsBitmap());
    EXPECT_EQ(pixels(f.page), expected);
}

TEST(PageSnapshot, UndoWithoutASnapshotChangesNothing) {
    Fixture f;
    f.page.canvas().rectangle(5, 5, 30, 30);
    const QImage before = pixels(f.page).copy();
    f.page.undo(); // none taken yet
    EXPECT_EQ(pixels(f.page), before);
    f.page.takeSnapshot();
    f.page.clearSnapshot(); // a pick-up that stopped before its snapshot
    f.page.canvas().rectangle(50, 50, 60, 60);
    const QImage drawn = pixels(f.page).copy();
    f.page.undo();
    EXPECT_EQ(pixels(f.page), drawn);
}

TEST(PageSnapshot, UndoKeepsTheDrawingStateAndRestoresTheStoredFormat) {
    Fixture f;
    formats::BmpFormat palette;
    palette.bitCount = 4;
    palette.colorTable = {0x000000, 0xFFFFFF};
    QImage white(64, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    f.page.replace(Bitmap{white, palette});
    f.page.takeSnapshot();
    f.page.canvas().setPenColor(Qt::white);
    f.page.replace(Bitmap{white, {}});
    f.page.canvas().setCopyMode(CopyMode::And);
    f.page.undo();
    EXPECT_EQ(std::get<Bitmap>(f.page.picture()).format.bitCount, 4);
    EXPECT_EQ(f.page.state().copyMode, CopyMode::And);
}

TEST(PageSnapshot, UndoGivesBackTheCompressedBytesOfARunLengthPage) {
    Fixture f;
    formats::BmpFormat runLength;
    runLength.bitCount = 8;
    runLength.compression = formats::BmpFormat::rle8;
    runLength.colorTable = {0x000000, 0xFFFFFF};
    runLength.original = {'B', 'M', 1, 2, 3};
    QImage white(64, 64, QImage::Format_RGB32);
    white.fill(Qt::white);
    f.page.replace(Bitmap{white, runLength});
    f.page.takeSnapshot();
    f.page.canvas().rectangle(0, 0, 8, 8);
    ASSERT_TRUE(std::get<Bitmap>(f.page.picture()).format.original.empty());
    f.page.undo();
    EXPECT_EQ(std::get<Bitmap>(f.page.picture()).format.original, runLength.original);
    EXPECT_EQ(std::get<Bitmap>(f.page.picture()).format.compression, formats::BmpFormat::rle8);
    f.page.canvas().rectangle(0, 0, 8, 8);
    f.page.undo();
    EXPECT_EQ(std::get<Bitmap>(f.page.picture()).format.original, runLength.original);
}

TEST(PageSnapshot, AfterAWholePageDrawingUndoGivesBackPixelsFormatAndSize) {
    for (bool openedAfter : {false, true}) {
        Fixture f;
        formats::BmpFormat runLength;
        runLength.bitCount = 8;
        runLength.compression = formats::BmpFormat::rle8;
        runLength.colorTable = {0x000000, 0xFFFFFF, 0x808080};
        runLength.original = {'B', 'M', 9, 9};
        QImage grey(200, 130, QImage::Format_RGB32);
        grey.fill(0xFF808080);
        f.page.replace(Bitmap{grey, runLength});
        f.page.takeSnapshot();
        f.page.canvas().rectangle(10, 10, 15, 15);
        f.page.canvas().rectangle(0, 0, 200, 130); // "Effacer"
        if (openedAfter)
            f.page.replace(Bitmap{QImage(50, 40, QImage::Format_RGB32), {}});
        std::vector<QRect> reported;
        f.page.setChangeListener([&](const QRect& changed) { reported.push_back(changed); });
        f.page.undo();
        EXPECT_EQ(pixels(f.page), grey) << openedAfter;
        EXPECT_EQ(std::get<Bitmap>(f.page.picture()).format.original, runLength.original) << openedAfter;
        EXPECT_EQ(f.page.controlSize(), QSize(200, 130));
        ASSERT_EQ(reported.size(), 1u);
        EXPECT_TRUE(reported[0].contains(QRect(0, 0, 200, 130)));
    }
}

TEST(PageSnapshot, UndoOfASmallChangeRepaintsOnlyItsTiles) {
    Fixture f;
    f.page.takeSnapshot();
    f.page.canvas().rectangle(70, 70, 75, 75);
    std::vector<QRect> reported;
    f.page.setChangeListener([&](const QRect& changed) { reported.push_back(changed); });
    f.page.undo();
    EXPECT_EQ(reported, std::vector<QRect>{QRect(64, 64, 64, 64)});
}

enum class Failing { none, inner, outer };

struct ScopeCase {
    const char* name;
    QRect outer, inner; // inner: none when empty
    Failing failing;
    std::vector<QRect> reported;
};

// A row in GoogleTest's listings and failure reports.
void PrintTo(const ScopeCase& row, std::ostream* out) {
    *out << row.name;
}

const ScopeCase scopeCases[] = {
    {"alone", {10, 10, 30, 20}, {}, Failing::none, {{10, 10, 30, 20}}},
    {"clipped", {250, 150, 100, 100}, {}, Failing::none, {{250, 150, 50, 50}}},
    {"failing", {10, 10, 30, 20}, {}, Failing::outer, {}},
    {"nested", {10, 10, 100, 50}, {80, 30, 250, 100}, Failing::none, {{80, 30, 220, 100}, {10, 10, 100, 50}}},
    {"wholeInside", {70, 70, 9, 9}, {0, 0, 300, 200}, Failing::none, {{0, 0, 300, 200}, {70, 70, 9, 9}}},
    {"innerFailing", {10, 10, 100, 50}, {80, 30, 100, 100}, Failing::inner, {{10, 10, 100, 50}}},
    {"outerFailing", {10, 10, 100, 50}, {80, 30, 100, 100}, Failing::outer, {{80, 30, 100, 100}}},
};

class ChangeScope : public testing::TestWithParam<ScopeCase> {};

void blacken(Page::Change& change) {
    for (int y = change.area().top(); y <= change.area().bottom(); ++y)
        for (int x = change.area().left(); x <= change.area().right(); ++x)
            change.pixels().setPixel(x, y, 0xFF000000u);
}

// A change is a scope: it reports its area where it ends, an inner one before its outer one; one that a
// failure leaves reports nothing and keeps what it drew. Whatever the nesting and wherever the failure,
// undo gives back the pixels and the compressed bytes of the page at the snapshot.
TEST_P(ChangeScope, ReportsWhereItEndsAndUndoGivesBackThePage) {
    const ScopeCase& row = GetParam();
    formats::BmpFormat runLength;
    runLength.bitCount = 8;
    runLength.compression = formats::BmpFormat::rle8;
    runLength.colorTable = {0x000000, 0xFFFFFF};
    runLength.original = {'B', 'M', 7};
    QImage white(300, 200, QImage::Format_RGB32);
    white.fill(Qt::white);
    Page page(QSize(300, 200));
    page.replace(Bitmap{white, runLength});
    page.takeSnapshot();
    std::vector<QRect> reported;
    page.setChangeListener([&](const QRect& changed) { reported.push_back(changed); });

    try {
        Page::Change outer(page, row.outer);
        blacken(outer);
        if (!row.inner.isEmpty()) {
            try {
                Page::Change inner(page, row.inner);
                blacken(inner);
                if (row.failing == Failing::inner)
                    throw Failure("inner");
            } catch (const Failure&) {
            }
        }
        if (row.failing == Failing::outer)
            throw Failure("outer");
    } catch (const Failure&) {
    }
    EXPECT_EQ(reported, row.reported);
    const QRect drawn = (row.outer | row.inner) & white.rect();
    EXPECT_EQ(pixels(page).pixel(drawn.topLeft()), 0xFF000000u);
    EXPECT_EQ(pixels(page).pixel(drawn.bottomRight()), 0xFF000000u);

    page.undo();
    EXPECT_EQ(pixels(page), white);
    EXPECT_EQ(std::get<Bitmap>(page.picture()).format.original, runLength.original);
}

INSTANTIATE_TEST_SUITE_P(Scopes, ChangeScope, testing::ValuesIn(scopeCases),
                         [](const testing::TestParamInfo<ScopeCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
