// Small crafted files, one for each kind of cost that once froze or exhausted the program, opened,
// previewed and saved in their own kind, as ".wmf" and as PNG pixels: each gives its outcome and an
// output that grows with what it draws. How long each takes and how much memory it needs is measured by
// bench/metafile (the tests time nothing).
#include "metafile/CostlyFiles.h"

#include "app/files/PicturePreview.h"
#include "formats/EmfFormat.h"
#include "metafile/EmfBuilder.h"
#include "metafile/ShadingPieces.h"
#include "model/FileFixtures.h"
#include "model/PictureFile.h"
#include "support/PreviewRead.h"
#include "support/ScriptedDesktop.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLabel>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace FileFixtures;

struct CostCase {
    const char* row;
    const char* name; // the file's name: its extension gives its kind
    CostlyFiles::Bytes content;
    qsizetype largestWmf; // bytes saved as ".wmf" at most
};

QByteArray asBytes(const CostlyFiles::Bytes& bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return png;
}

// The frame of the files below.
constexpr int side = 1024;

// Opens, previews and saves `c`: the picture of its frame, the same in the preview, its own kind saved
// as it was read, a Windows metafile of at most c.largestWmf bytes that reads back, a PNG of its pixels.
void opensPreviewsAndSaves(const CostCase& c) {
    QTemporaryDir folder;
    ScriptedDesktop desktop;
    PicturePreview preview(desktop, nullptr);
    const QString file = folder.filePath(QString::fromLatin1(c.name));
    writeContent(file, asBytes(c.content));

    // Opening: the picture of the frame, drawn in full.
    const Picture picture = PictureFile::read(file);
    const auto* metafile = std::get_if<MetafilePicture>(&picture);
    ASSERT_NE(metafile, nullptr) << c.row;
    EXPECT_EQ(metafile->shown.size(), QSize(side, side)) << c.row;
    EXPECT_TRUE(metafile->complete) << c.row;

    // Previewing: the same picture and its size.
    showRead(preview, file);
    EXPECT_EQ(preview.captionLine()->text(), QStringLiteral(" (1024x1024)")) << c.row;
    ASSERT_TRUE(preview.picture().has_value()) << c.row;
    EXPECT_EQ(*preview.picture(), metafile->shown) << c.row;

    // Saving in its own kind: an enhanced metafile as it was read, a Windows metafile with its
    // header made anew (22 bytes, as before).
    EXPECT_EQ(PictureFile::bytes(picture, folder.filePath(QStringLiteral("copie.emf"))).size(),
              qsizetype(c.content.size()))
        << c.row;

    // As ".wmf", and as the PNG that picture-convert writes: both read back at the frame's size.
    const QByteArray wmf = PictureFile::bytes(picture, folder.filePath(QStringLiteral("copie.wmf")));
    EXPECT_LE(wmf.size(), c.largestWmf) << c.row;
    writeContent(folder.filePath(QStringLiteral("copie.wmf")), wmf);
    const Picture again = PictureFile::read(folder.filePath(QStringLiteral("copie.wmf")));
    EXPECT_EQ(std::get<MetafilePicture>(again).shown.size(), QSize(side, side)) << c.row;
    const QByteArray png = pngOf(metafile->shown);
    EXPECT_LE(png.size(), 256 * 1024) << c.row;
    EXPECT_EQ(QImage::fromData(png).size(), QSize(side, side)) << c.row;
}

TEST(CostlyFiles, EachOpensPreviewsAndSavesInProportionToWhatItDraws) {
    const CostCase cases[] = {
        {"self-crossing star of 51 points", "etoile.emf", CostlyFiles::selfCrossingStar(side, 51), 4096},
        {"zig-zag of 120 points with a wide pen", "zigzag.wmf", CostlyFiles::wideZigZag(side, 120, 500),
         4096},
        {"100 glyphs of the frame's height at one place", "lettres.emf",
         CostlyFiles::stackedGlyphs(side, 100), 4096},
        // Shaded triangles become flat pieces of 64 bytes at most: 256 a triangle, 4096 a picture.
        {"3 gradient triangles", "degrade3.emf", CostlyFiles::gradientTriangles(side, 3),
         3 * 64 * ShadingPieces::maxAcross * ShadingPieces::maxAcross + 4096},
        {"60 gradient triangles", "degrade60.emf", CostlyFiles::gradientTriangles(side, 60),
         64 * ShadingPieces::maxForAPicture + 4096},
        {"a gradient rectangle", "bandes.emf", CostlyFiles::gradientRectangle(side), 32768},
        {"5 one-pixel bitmaps turned over the frame", "tourne.emf", CostlyFiles::rotatedStretches(side, 5),
         4096},
        {"a frame with no records", "vide.emf", CostlyFiles::emptyFrame(side), 1024},
        {"10 run-length pattern brushes without data", "motifs.emf",
         CostlyFiles::runLengthBrushesWithoutData(side, 10), 4096},
    };
    for (const CostCase& c : cases) {
        ASSERT_LT(c.content.size(), 1024u) << c.row;
        opensPreviewsAndSaves(c);
    }
}

// The files of a few kilobytes whose records each cover the frame, or cross it hundreds of times.
TEST(CostlyFiles, EachOfAFewKilobytesOpensInFullPreviewsAndSaves) {
    const CostCase cases[] = {
        {"50 one-pixel bitmaps stretched over the frame", "points.wmf",
         CostlyFiles::stretchedPixelsWmf(side, 50), 4096},
        {"30 one-pixel bitmaps stretched over the frame", "points.emf",
         CostlyFiles::stretchedPixels(side, 30), 4096},
        {"a zig-zag polygon of 900 points", "zigzag.emf", CostlyFiles::zigZagPolygon(side, 900), 4096},
        {"a zig-zag polygon of 900 points", "zigzag.wmf", CostlyFiles::zigZagPolygonWmf(side, 900), 4096},
        {"100 rectangles over the frame in turns of two brushes", "cadres.emf",
         CostlyFiles::frameRectangles(side, 100), 8192},
        {"40 regions over the frame", "regions.emf", CostlyFiles::fillRegions(side, 40), 8192},
        // Saved as ".wmf", its dashes are written as shapes.
        {"a zig-zag of 450 points in a wide dashed pen", "tirets.emf",
         CostlyFiles::wideDashedZigZag(side, 450, 50), 1 << 20},
        {"100 lines in a dashed pen", "lignes.emf", CostlyFiles::dashedLines(side, 100), 4096},
        {"a star-shaped clip", "etoile.emf", CostlyFiles::starClip(side, 51), 4096},
    };
    for (const CostCase& c : cases) {
        ASSERT_LE(c.content.size(), 4096u) << c.row;
        opensPreviewsAndSaves(c);
    }
}

// The preview gives up, at once, a picture whose drawing would cover more than about a second's worth of
// pixels (16 frames of 8192 pixels): 20 rectangles over that frame show "Image :" and no picture, while
// fewer of them, or the same over a smaller frame, preview as usual.
TEST(CostlyFiles, APreviewPastItsWorkShowsNoPicture) {
    const auto rectangles = [](int frame, int count) {
        EmfBuilder b(frame, frame);
        for (int i = 0; i < count; ++i)
            b.record(formats::emr::Rectangle, {0, 0, std::uint32_t(frame), std::uint32_t(frame)});
        return asBytes(b.bytes());
    };
    struct Row {
        const char* row;
        QByteArray content;
        const char* caption;
    } const rows[] = {
        {"20 rectangles over 8192 pixels", rectangles(8192, 20), "Image :"},
        {"10 rectangles over 8192 pixels", rectangles(8192, 10), " (8192x8192)"},
        {"20 rectangles over 1024 pixels", rectangles(1024, 20), " (1024x1024)"},
    };
    QTemporaryDir folder;
    ScriptedDesktop desktop;
    PicturePreview preview(desktop, nullptr);
    for (const Row& row : rows) {
        const QString file = folder.filePath(QStringLiteral("cadres.emf"));
        writeContent(file, row.content);
        showRead(preview, file);
        EXPECT_EQ(preview.captionLine()->text(), QString::fromLatin1(row.caption)) << row.row;
        EXPECT_EQ(preview.picture().has_value(), row.caption[0] == ' ') << row.row;
    }
}

} // namespace
