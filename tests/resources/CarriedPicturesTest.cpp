// The tool-button glyphs, the logo, the program icon and its larger renderings, and what is embedded.

#include "FragmentCatalogue.h"
#include "PictureFiles.h"

#include <QColor>
#include <QFile>
#include <gtest/gtest.h>
#include <map>
#include <vector>

using PictureFiles::Pixel;
using PictureFiles::PixelSet;

namespace {

constexpr QRgb silver = 0xFFC0C0C0;
constexpr QRgb logoBackground = 0xFFD4D0C8; // 212, 208, 200

// The 8-connected pieces of a set of pixels.
std::vector<PixelSet> pieces(PixelSet pixels) {
    std::vector<PixelSet> result;
    while (!pixels.empty()) {
        PixelSet piece;
        std::vector<Pixel> todo{*pixels.begin()};
        pixels.erase(pixels.begin());
        while (!todo.empty()) {
            const Pixel p = todo.back();
            todo.pop_back();
            piece.insert(p);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const auto it = pixels.find({p.first + dx, p.second + dy});
                    if (it != pixels.end()) {
                        todo.push_back(*it);
                        pixels.erase(it);
                    }
                }
        }
        result.push_back(std::move(piece));
    }
    return result;
}

std::map<QRgb, int> colourCounts(const QImage& picture) {
    std::map<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    return counts;
}

struct BitmapRow {
    const char* file;
    int width;
    int height;
    int bitCount;
    QRgb bottomLeft; // the see-through colour of a glyph, the window's colour for the logo
};

const BitmapRow bitmaps[] = {
    {"glyphs/GOMME.bmp", 22, 20, 4, silver},
    {"glyphs/FE.bmp", 22, 17, 1, PictureFiles::white},
    {"quorvel.bmp", 46, 45, 24, logoBackground},
};

TEST(CarriedBitmaps, AreStoredAtTheirSizeDepthAndColours) {
    for (const BitmapRow& row : bitmaps) {
        SCOPED_TRACE(row.file);
        const QByteArray file = PictureFiles::bytes(row.file);
        const QImage picture = PictureFiles::image(row.file);
        ASSERT_FALSE(picture.isNull());
        EXPECT_EQ(picture.width(), row.width);
        EXPECT_EQ(picture.height(), row.height);
        ASSERT_GE(file.size(), 54);
        EXPECT_EQ(file.left(2), QByteArray("BM"));
        EXPECT_EQ(PictureFiles::le32(file, 14), 40u);
        EXPECT_EQ(PictureFiles::le16(file, 28), row.bitCount);
        EXPECT_EQ(PictureFiles::le32(file, 30), 0u);
        if (row.bitCount == 1) {
            EXPECT_EQ(PictureFiles::le32(file, 54), 0x000000u);
            EXPECT_EQ(PictureFiles::le32(file, 58), 0xFFFFFFu);
        }
        if (row.bitCount == 4) {
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(PictureFiles::le32(file, 54 + 4 * i), PictureFiles::vga16[i]) << "entry " << i;
        }
        EXPECT_EQ(picture.pixel(0, row.height - 1), row.bottomLeft);
    }
}

TEST(EraserGlyph, IsAYellowAndWhiteEraserOnTheButtonFace) {
    const QImage picture = PictureFiles::image("glyphs/GOMME.bmp");
    ASSERT_FALSE(picture.isNull());
    const auto counts = colourCounts(picture);
    EXPECT_GE(counts.count(0xFFFFFF00) ? counts.at(0xFFFFFF00) : 0, 30) << "yellow";
    EXPECT_GE(counts.count(PictureFiles::white) ? counts.at(PictureFiles::white) : 0, 20) << "white";
    EXPECT_GE(counts.count(PictureFiles::black) ? counts.at(PictureFiles::black) : 0, 30) << "outline";
    // The face shows all round the eraser: the whole border is the see-through silver.
    for (int x = 0; x < picture.width(); ++x)
        for (int y : {0, picture.height() - 1})
            EXPECT_EQ(picture.pixel(x, y), silver) << x << "," << y;
    for (int y = 0; y < picture.height(); ++y)
        for (int x : {0, picture.width() - 1})
            EXPECT_EQ(picture.pixel(x, y), silver) << x << "," << y;
}

TEST(TextGlyph, IsTheLettersFeInBlackOnWhite) {
    const QImage picture = PictureFiles::image("glyphs/FE.bmp");
    ASSERT_FALSE(picture.isNull());
    for (const auto& [colour, count] : colourCounts(picture))
        EXPECT_TRUE(colour == PictureFiles::black || colour == PictureFiles::white) << std::hex << colour;
    // Two letters side by side: a capital and a lower-case one standing on the same line, inside the border.
    auto letters = pieces(PictureFiles::blackPixels(picture));
    ASSERT_EQ(letters.size(), 2u);
    std::ranges::sort(letters, {}, [](const PixelSet& p) { return p.begin()->first; });
    const auto bounds = [](const PixelSet& p) {
        QRect r;
        for (const auto& [x, y] : p)
            r |= QRect(x, y, 1, 1);
        return r;
    };
    const QRect f = bounds(letters[0]), e = bounds(letters[1]);
    EXPECT_LT(f.right(), e.left());
    EXPECT_EQ(f.bottom(), e.bottom());
    EXPECT_GT(f.height(), e.height());
    EXPECT_TRUE(QRect(1, 1, picture.width() - 2, picture.height() - 2).contains(f | e));
}

TEST(Logo, IsAShadedSphereWithAWhiteHighlightAndAThreeLineCaption) {
    const QImage picture = PictureFiles::image("quorvel.bmp");
    ASSERT_FALSE(picture.isNull());
    for (const auto& [x, y] : {Pixel{0, 0}, Pixel{45, 0}, Pixel{0, 44}, Pixel{45, 44}})
        EXPECT_EQ(picture.pixel(x, y), logoBackground);
    PixelSet drawn, highlight;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            if (picture.pixel(x, y) != logoBackground)
                drawn.insert({x, y});
            if (picture.pixel(x, y) == PictureFiles::white)
                highlight.insert({x, y});
        }
    // The highlight is pure white and lies inside the sphere, away from the background.
    ASSERT_FALSE(highlight.empty());
    for (const auto& [x, y] : highlight)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                EXPECT_TRUE(drawn.contains({x + dx, y + dy})) << "highlight at " << x << "," << y;
    auto parts = pieces(drawn);
    std::ranges::sort(parts, std::greater{}, &PixelSet::size);
    ASSERT_GE(parts.size(), 2u);
    // The sphere: the largest piece, shaded in many tones, holding the highlight.
    std::set<QRgb> tones;
    for (const auto& [x, y] : parts[0])
        tones.insert(picture.pixel(x, y));
    EXPECT_GE(tones.size(), 20u);
    EXPECT_TRUE(std::ranges::includes(parts[0], highlight));
    // The caption: everything else, in three lines with blank rows between them.
    std::set<int> rows;
    for (std::size_t i = 1; i < parts.size(); ++i)
        for (const auto& p : parts[i])
            rows.insert(p.second);
    int lines = 0;
    for (int y : rows)
        lines += !rows.contains(y - 1);
    EXPECT_EQ(lines, 3);
}

// The icon file: one 16-colour entry of 32 x 32, colour pixels and AND mask.
TEST(ProgramIcon, IsOne16ColourEntryOf32Pixels) {
    const QByteArray file = PictureFiles::bytes("MAINICON.ico");
    ASSERT_GE(file.size(), 22 + 40 + 64 + 32 * 16 + 32 * 4);
    EXPECT_EQ(PictureFiles::le16(file, 0), 0);
    EXPECT_EQ(PictureFiles::le16(file, 2), 1); // an icon
    EXPECT_EQ(PictureFiles::le16(file, 4), 1); // one picture
    EXPECT_EQ(std::uint8_t(file[6]), 32);
    EXPECT_EQ(std::uint8_t(file[7]), 32);
    EXPECT_EQ(std::uint8_t(file[8]), 16);
    EXPECT_EQ(PictureFiles::le16(file, 10), 1);
    EXPECT_EQ(PictureFiles::le16(file, 12), 4);
    EXPECT_EQ(PictureFiles::le32(file, 14), std::uint32_t(file.size() - 22));
    EXPECT_EQ(PictureFiles::le32(file, 18), 22u);
    EXPECT_EQ(PictureFiles::le32(file, 22), 40u);
    EXPECT_EQ(PictureFiles::le32(file, 26), 32u);
    EXPECT_EQ(PictureFiles::le32(file, 30), 64u); // colour rows and mask rows
    EXPECT_EQ(PictureFiles::le16(file, 36), 4);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(PictureFiles::le32(file, 62 + 4 * i), PictureFiles::vga16[i]) << "entry " << i;
}

// What Qt's icon reader makes of it: a red pencil and a blue letter on a clear background.
TEST(ProgramIcon, IsARedPencilAndABlueLetterOnAClearBackground) {
    const QImage icon = PictureFiles::image("MAINICON.ico").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    ASSERT_EQ(icon.size(), QSize(32, 32));
    std::map<QRgb, int> opaque;
    int clear = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb c = icon.pixel(x, y);
            if (qAlpha(c) == 0)
                ++clear;
            else if (qAlpha(c) == 255)
                ++opaque[c & 0xFFFFFF];
            else
                ADD_FAILURE() << "half-clear pixel at " << x << "," << y;
        }
    for (const auto& [x, y] : {Pixel{0, 0}, Pixel{31, 31}, Pixel{0, 31}})
        EXPECT_EQ(qAlpha(icon.pixel(x, y)), 0) << x << "," << y;
    EXPECT_GT(clear, 32 * 32 / 3);
    for (const auto& [colour, count] : opaque)
        EXPECT_NE(std::ranges::find(PictureFiles::vga16, colour), std::end(PictureFiles::vga16))
            << std::hex << colour;
    EXPECT_GE(opaque[0x0000FF], 100) << "blue letter and bond";
    EXPECT_GE(opaque[0xFF0000], 20) << "red pencil";
}

// The menu icons are the same drawing: the 32-pixel one has the icon's pixels, the larger ones its shape.
TEST(MenuIcons, AreTheProgramIconAtEachSize) {
    const QImage icon = PictureFiles::image("MAINICON.ico").convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(icon.isNull());
    for (int size : {32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage png = PictureFiles::image(QStringLiteral("icons/valdrine-%1.png").arg(size))
                               .convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(png.isNull());
        ASSERT_EQ(png.size(), QSize(size, size));
        EXPECT_TRUE(png.hasAlphaChannel());
        int differ = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const QRgb small = icon.pixel(x, y);
                const QRgb large = png.pixel((2 * x + 1) * size / 64, (2 * y + 1) * size / 64);
                if (size == 32)
                    EXPECT_TRUE(qAlpha(small) == 0 ? qAlpha(large) == 0 : small == large) << x << "," << y;
                else if ((qAlpha(small) > 127) != (qAlpha(large) > 127))
                    ++differ;
            }
        EXPECT_LE(differ, 32 * 32 / 20);
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(png.pixel(size - 1, size - 1)), 0);
    }
}

// The embedded pictures are the committed files, byte for byte, under the names the program uses.
TEST(EmbeddedPictures, AreTheCommittedFiles) {
    QStringList files{"glyphs/GOMME.bmp", "glyphs/FE.bmp", "quorvel.bmp", "MAINICON.ico"};
    for (const auto& fragment : FragmentCatalogue::fragments())
        files << QStringLiteral("stamps/%1.bmp").arg(QString::fromStdString(fragment.name));
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        QFile embedded(":/" + file);
        ASSERT_TRUE(embedded.open(QIODevice::ReadOnly));
        const QByteArray committed = PictureFiles::bytes(file);
        EXPECT_FALSE(committed.isEmpty());
        EXPECT_EQ(embedded.readAll(), committed);
    }
}

} // namespace
