// Saving an enhanced metafile as a Windows metafile grows with the drawing, not with the frame: gradients
// become bands and flat pieces, a small turned bitmap becomes shapes, the bitmaps that stand for what has no
// Windows form cover the frame once at most, and the writer refuses a file past its limit with the
// French failure instead of taking memory without end.
#include "CostlyFiles.h"
#include "EmfBuilder.h"
#include "base/Failure.h"
#include "formats/EmfFormat.h"
#include "formats/WmfReader.h"
#include "formats/WmfWriter.h"
#include "metafile/ShadingPieces.h"
#include "model/MetafileFile.h"

#include <QColor>
#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t shadingPieceBytes = 64;

// A bottom-up 24-bit bitmap of `side` x `side` pixels in one colour.
Bytes squareDib(int side, std::uint32_t rgb) {
    Bytes dib = EmfBuilder::dib24(1, 1, {rgb});
    dib.resize(40);
    for (int i = 0; i < 4; ++i) {
        dib[4 + i] = static_cast<std::uint8_t>(side >> (8 * i));
        dib[8 + i] = static_cast<std::uint8_t>(side >> (8 * i));
    }
    const std::size_t rowBytes = (std::size_t(side) * 3 + 3) / 4 * 4;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x)
            for (int c = 0; c < 3; ++c)
                dib.push_back(static_cast<std::uint8_t>(rgb >> (8 * c)));
        dib.resize(40 + rowBytes * std::size_t(y + 1), 0);
    }
    return dib;
}

// `count` bitmaps of 100 x 100 pixels stretched over the frame and turned by 30 degrees: they have no
// Windows form and are too large for shapes.
Bytes turnedBitmaps(int side, int count) {
    EmfBuilder b(side, side);
    const float c = 0.8660254f, s = 0.5f, half = float(side) / 2;
    b.record(formats::emr::SetWorldTransform,
             {EmfBuilder::f32(c), EmfBuilder::f32(s), EmfBuilder::f32(-s), EmfBuilder::f32(c),
              EmfBuilder::f32(half - c * half + s * half), EmfBuilder::f32(half - s * half - c * half)});
    const Bytes dib = squareDib(100, 0x3366CC);
    for (int i = 0; i < count; ++i)
        b.recordBytes(formats::emr::StretchDiBits,
                      EmfBuilder::stretchDiBits(0, 0, side, side, 100, 100, dib));
    return b.bytes();
}

TEST(WmfSize, SavingAsWmfGrowsWithTheDrawing) {
    struct Row {
        const char* name;
        Bytes emf;
        std::size_t largest; // bytes
        QPoint probe;        // a point the drawing covers, in the frame's pixels
    };
    const Row rows[] = {
        // Each of these once wrote a 24-bit mask and a 24-bit bitmap of the part of the frame it covered.
        // A shaded triangle becomes flat pieces, each a brush (30 bytes with its selection and deletion)
        // and its share of a polygon record (up to 6 points), 64 bytes at most: 256 pieces a triangle at
        // most, and 4096 for the picture, shared out among its triangles (one each past that).
        {"3 gradient triangles over 2048 pixels",
         CostlyFiles::gradientTriangles(2048, 3),
         3 * shadingPieceBytes * ShadingPieces::maxAcross * ShadingPieces::maxAcross + 4096,
         {100, 100}},
        {"60 gradient triangles over 2048 pixels",
         CostlyFiles::gradientTriangles(2048, 60),
         shadingPieceBytes * ShadingPieces::maxForAPicture + 4096,
         {100, 100}},
        {"a gradient rectangle over 2048 pixels", CostlyFiles::gradientRectangle(2048), 32768, {100, 100}},
        {"5 one-pixel bitmaps turned over 2048 pixels",
         CostlyFiles::rotatedStretches(2048, 5),
         4096,
         {1024, 1024}},
        // Three bitmaps of 100 x 100 pixels turned over the whole frame: each is written as a bitmap of
        // 16 pixels for each of its own at most (a 1-bit mask and 24-bit colours), not one of the frame.
        {"3 bitmaps of 100 pixels turned over 1024 pixels",
         turnedBitmaps(1024, 3),
         3 * 16 * 100 * 100 * 25 / 8 + 4096,
         {512, 512}},
    };
    for (const Row& row : rows) {
        const MetafilePicture picture = readMetafile(row.emf);
        const Bytes wmf = metafileBytes(picture, true);
        EXPECT_LE(wmf.size(), row.largest) << row.name;
        // What was written reads back and shows the drawing where the enhanced metafile showed it.
        const QImage again = readMetafile(wmf).shown;
        ASSERT_EQ(again.size(), picture.shown.size()) << row.name;
        const QColor shown(picture.shown.pixel(row.probe));
        const QColor read(again.pixel(row.probe));
        EXPECT_NE(shown, QColor(Qt::white)) << row.name;
        EXPECT_LE(std::abs(shown.red() - read.red()) + std::abs(shown.green() - read.green()) +
                      std::abs(shown.blue() - read.blue()),
                  24)
            << row.name;
    }
}

TEST(WmfSize, TheWriterRefusesAFileLargerThanItsLimit) {
    const Bytes large(formats::WmfWriter::maxBytes, 0);
    formats::WmfWriter writer;
    writer.begin(formats::wmr::StretchDib).bytes(large);
    try {
        writer.end();
        ADD_FAILURE() << "a record past the limit was written";
    } catch (const Failure& failure) {
        EXPECT_STREQ(failure.what(), "Erreur d'\u00e9criture dans le flux");
    }
    // Just within the limit, the file is written.
    formats::WmfWriter fits;
    fits.begin(formats::wmr::StretchDib).bytes(std::span(large).first(1 << 20)).end();
    EXPECT_GT(fits.finish({}).size(), std::size_t{1} << 20);
}

} // namespace
