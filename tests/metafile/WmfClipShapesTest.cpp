// Shapes cut to a clipping area before they are written into a Windows metafile: the parts kept, where
// lines are cut, and the inputs too costly to cut, which fall back on clip records.

#include "metafile/WmfClipShapes.h"

#include "EmfBuilder.h"
#include "MetafileTestSupport.h"
#include "formats/EmfFormat.h"
#include "formats/WmfFormat.h"
#include "model/MetafileFile.h"

#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace emr = formats::emr;
namespace wmr = formats::wmr;

namespace {

const QRectF frame(-10, -10, 220, 220);

QPainterPath square(double left, double top, double size) {
    QPainterPath path;
    path.addRect(left, top, size, size);
    return path;
}

// A five-pointed star about (100, 100) drawn in one stroke, whose middle the winding rule fills and the
// odd-even rule leaves empty.
QPainterPath star(Qt::FillRule rule) {
    QPainterPath path;
    path.setFillRule(rule);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 4 * std::numbers::pi / 5;
        const QPointF p(100 + 90 * std::sin(a), 100 - 90 * std::cos(a));
        i == 0 ? path.moveTo(p) : path.lineTo(p);
    }
    path.closeSubpath();
    return path;
}

struct LineCase {
    const char* name;
    QPainterPath clip;
    QPolygonF line;
    std::vector<QPolygonF> pieces;
};

void PrintTo(const LineCase& row, std::ostream* out) {
    *out << row.name;
}

class LinesCut : public testing::TestWithParam<LineCase> {};

TEST_P(LinesCut, KeepTheirPartsWithinTheClip) {
    const LineCase& c = GetParam();
    const std::optional<WmfClipShapes> area = WmfClipShapes::of(c.clip, frame);
    ASSERT_TRUE(area);
    qsizetype left = WmfClipShapes::maxSidesForAPicture;
    const std::optional<QList<QPolygonF>> pieces = area->lines({c.line}, left);
    ASSERT_TRUE(pieces);
    ASSERT_EQ(pieces->size(), static_cast<qsizetype>(c.pieces.size()));
    for (qsizetype i = 0; i < pieces->size(); ++i) {
        const QPolygonF& got = (*pieces)[i];
        const QPolygonF& want = c.pieces[static_cast<std::size_t>(i)];
        ASSERT_EQ(got.size(), want.size()) << "piece " << i;
        for (qsizetype k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x(), want[k].x(), 1e-9) << "piece " << i << " point " << k;
            EXPECT_NEAR(got[k].y(), want[k].y(), 1e-9) << "piece " << i << " point " << k;
        }
    }
}

const LineCase lineCases[] = {
    {"AcrossASquare", square(20, 20, 60), QPolygonF{{0, 50}, {100, 50}}, {QPolygonF{{20, 50}, {80, 50}}}},
    {"BentThroughASquare",
     square(20, 20, 60),
     QPolygonF{{0, 50}, {50, 50}, {50, 100}},
     {QPolygonF{{20, 50}, {50, 50}, {50, 80}}}},
    {"AlongTheTopSide", square(20, 20, 60), QPolygonF{{0, 20}, {100, 20}}, {QPolygonF{{20, 20}, {80, 20}}}},
    {"AlongTheBottomSide", square(20, 20, 60), QPolygonF{{0, 80}, {100, 80}}, {}},
    {"Outside", square(20, 20, 60), QPolygonF{{0, 90}, {100, 95}}, {}},
    {"InTwoSquares",
     square(20, 20, 20).united(square(60, 20, 20)),
     QPolygonF{{0, 30}, {100, 30}},
     {QPolygonF{{20, 30}, {40, 30}}, QPolygonF{{60, 30}, {80, 30}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinesCut, testing::ValuesIn(lineCases),
                         [](const testing::TestParamInfo<LineCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(WmfClipShapes, AFillKeepsTheClipsFillRule) {
    // A square over the star's middle: the winding rule keeps it, the odd-even rule cuts it away.
    const QList<QPolygonF> middle = square(90, 90, 20).toSubpathPolygons();
    for (const Qt::FillRule rule : {Qt::WindingFill, Qt::OddEvenFill}) {
        const std::optional<WmfClipShapes> area = WmfClipShapes::of(star(rule), frame);
        ASSERT_TRUE(area);
        qsizetype left = WmfClipShapes::maxSidesForAPicture;
        const std::optional<QPainterPath> kept = area->fill(middle, Qt::OddEvenFill, left);
        ASSERT_TRUE(kept);
        EXPECT_EQ(kept->contains(QPointF(100, 100)), rule == Qt::WindingFill);
        EXPECT_TRUE(kept->boundingRect().isEmpty() || QRectF(90, 90, 20, 20).contains(kept->boundingRect()));
    }
}

TEST(WmfClipShapes, CostlyShapesAreNotCut) {
    const std::optional<WmfClipShapes> area = WmfClipShapes::of(star(Qt::WindingFill), frame);
    ASSERT_TRUE(area);
    // A shape across the star's edge is cut, at the cost of its sides and the star's.
    qsizetype allowance = WmfClipShapes::maxSidesForAPicture;
    const std::optional<QPainterPath> cut =
        area->fill(square(0, 0, 100).toSubpathPolygons(), Qt::WindingFill, allowance);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->contains(QPointF(90, 90)));
    EXPECT_FALSE(cut->contains(QPointF(20, 20)));
    EXPECT_LT(allowance, WmfClipShapes::maxSidesForAPicture);
    // A zig-zag whose sides cross one another some 2500 times.
    QPolygonF zigzag;
    for (int i = 0; i < 100; ++i)
        zigzag << QPointF(i % 2 ? 0 : 200, i * 2) << QPointF(i * 2, i % 2 ? 0 : 200);
    qsizetype left = WmfClipShapes::maxSidesForAPicture;
    EXPECT_FALSE(area->fill({zigzag}, Qt::WindingFill, left));
    // More sides than are ever cut, and a picture's allowance spent.
    QPolygonF many;
    for (int i = 0; i < WmfClipShapes::maxSides; ++i)
        many << QPointF(100 + 50 * std::cos(i * 0.001), 100 + 50 * std::sin(i * 0.001));
    EXPECT_FALSE(area->fill({many}, Qt::WindingFill, left));
    qsizetype spent = 5;
    EXPECT_FALSE(area->fill(square(0, 0, 200).toSubpathPolygons(), Qt::WindingFill, spent));
    EXPECT_FALSE(area->lines({QPolygonF{{0, 0}, {200, 200}}}, spent));
    QPainterPath ragged;
    for (int i = 0; i <= WmfClipShapes::maxSides; ++i)
        ragged.addRect(i % 64 * 3, i / 64 * 3, 1, 1);
    EXPECT_FALSE(WmfClipShapes::of(ragged, frame));
}

TEST(WmfClipShapes, ACostlyShapeKeepsItsClipAsRecords) {
    // The zig-zag above as an EMR_POLYGON clipped to an ellipse: written whole within clip records,
    // which still keep it within the ellipse.
    EmfBuilder b(192, 192);
    b.record(emr::BeginPath, {}).record(emr::Ellipse, {16, 16, 176, 176}).record(emr::EndPath, {});
    b.record(emr::SelectClipPath, {5}).record(emr::SelectObject, {0x80000004});
    b.record(emr::SetPolyFillMode, {2});
    std::vector<std::uint32_t> params{0, 0, 192, 192, 200};
    for (std::uint32_t i = 0; i < 100; ++i)
        params.insert(params.end(), {i % 2 ? 0u : 192u, i * 2, i * 2, i % 2 ? 0u : 192u});
    std::vector<std::uint8_t> bytes;
    for (std::uint32_t v : params) {
        const std::vector<std::uint8_t> one = EmfBuilder::u32s({v});
        bytes.insert(bytes.end(), one.begin(), one.end());
    }
    b.recordBytes(emr::Polygon, bytes);
    const MetafilePicture picture = readMetafile(b.bytes());
    const std::vector<std::uint8_t> wmf = metafileBytes(picture, true);
    EXPECT_EQ(testsupport::countWmfRecords(wmf, wmr::IntersectClipRect), 1u);
    EXPECT_EQ(testsupport::countWmfRecords(wmf, wmr::Polygon), 1u);
    const QImage again = readMetafile(wmf).shown;
    EXPECT_EQ(testsupport::darkWhereWhite(again, picture.shown, 1), 0);
    EXPECT_GE(testsupport::blackWhiteAgreement(again, picture.shown), 0.98);
}

} // namespace
