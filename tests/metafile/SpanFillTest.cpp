// Filling span by span: the pixels that Qt's own aliased fill takes, under both fill rules, however many
// edges cross a row, and for points far outside the area filled. Qt works out where an edge crosses a
// row in fixed point, which may put the crossing of a slanted edge one pixel to either side; upright
// sides on pixel centres or between them are exact. Qt works out where an edge crosses a
// row in fixed point, which may put the crossing of a slanted edge one pixel to either side; sides that
// lie on pixel centres or edges are exact.
#include "metafile/SpanFill.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

namespace {

QPolygonF star(int points, double centre, double radius) {
    QPolygonF star;
    const int step = points / 2;
    for (int i = 0; i < points; ++i) {
        const double angle = 2 * std::numbers::pi * ((i * step) % points) / points + 0.1;
        star << QPointF(centre + radius * std::cos(angle), centre + radius * std::sin(angle));
    }
    return star;
}

// A zig-zag of `points` points from the top of `side` rows to the bottom and back, left to right.
QPolygonF zigZag(int points, int side) {
    QPolygonF zigZag;
    for (int i = 0; i < points; ++i)
        zigZag << QPointF(double(side) * i / (points - 1) + 0.3, i % 2 ? side - 0.2 : 0.4);
    return zigZag;
}

QImage white(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(SpanFill, FillsThePixelsThatQtsAliasedFillTakes) {
    constexpr int side = 96;
    struct Row {
        const char* name;
        std::vector<QPolygonF> polygons;
        bool upright; // all sides upright: no pixel may differ
    } const rows[] = {
        {"a triangle", {QPolygonF({{3.2, 5.7}, {90.4, 20.1}, {40.6, 88.9}})}, false},
        {"a rectangle on pixel edges", {QPolygonF(QRectF(10, 20, 30, 40))}, true},
        {"a self-crossing star of 11 points", {star(11, 48, 45)}, false},
        {"a zig-zag of 120 points", {zigZag(120, side)}, false},
        {"two overlapping squares on centres and quarters",
         {QPolygonF(QRectF(5.5, 5.5, 50, 50)), QPolygonF(QRectF(30.25, 30.25, 60, 60))},
         true},
        {"a triangle reaching far out", {QPolygonF({{-1e6, 40}, {50, -3e5}, {60, 2e6}})}, false},
    };
    const QRect clip(0, 0, side, side);
    for (const Row& row : rows) {
        for (const Qt::FillRule rule : {Qt::OddEvenFill, Qt::WindingFill}) {
            QImage qt = white(side);
            {
                QPainterPath path;
                for (const QPolygonF& polygon : row.polygons) {
                    path.addPolygon(polygon);
                    path.closeSubpath();
                }
                path.setFillRule(rule);
                QPainter painter(&qt);
                painter.fillPath(path, Qt::red);
            }
            // Written into the picture's rows, through the painter as under a clip, and as a region.
            QImage spans = white(side);
            QImage clipped = white(side);
            for (QImage* image : {&spans, &clipped}) {
                QPainter painter(image);
                painter.setRenderHint(QPainter::Antialiasing); // turned off for the spans
                if (image == &clipped)
                    painter.setClipRect(clip);
                SpanFill::fill(painter, row.polygons, rule, QBrush(Qt::red), clip);
            }
            EXPECT_EQ(clipped, spans) << row.name;
            QImage region = white(side);
            {
                QPainter painter(&region);
                painter.setClipRegion(SpanFill::region(row.polygons, rule, clip));
                painter.fillRect(clip, Qt::red);
            }
            EXPECT_EQ(region, spans) << row.name;
            const char* ruleName = rule == Qt::OddEvenFill ? ", odd-even" : ", winding";
            int differing = 0;
            for (int y = 0; y < side; ++y) {
                int inRow = 0;
                for (int x = 0; x < side; ++x)
                    inRow += spans.pixel(x, y) != qt.pixel(x, y);
                differing += inRow;
                EXPECT_LE(inRow, 2) << row.name << ruleName << ", row " << y; // one a side at most
            }
            if (row.upright) {
                EXPECT_EQ(differing, 0) << row.name << ruleName;
            }
            EXPECT_LE(differing, side) << row.name << ruleName;
        }
    }
}

TEST(SpanFill, CountsTheEdgesCrossingTheRows) {
    // 9 points, 8 edges from top to bottom over 64 rows, and a flat one back along the top.
    std::vector<QPolygonF> zigZag(1);
    for (int i = 0; i < 9; ++i)
        zigZag[0] << QPointF(8 * i, i % 2 ? 64 : 0);
    const SpanFill::Crossings all = SpanFill::crossings(zigZag, QRect(0, 0, 64, 64));
    EXPECT_EQ(all.most, 8);
    EXPECT_EQ(all.total, 8 * 64);
    // Only the rows of the area count.
    const SpanFill::Crossings band = SpanFill::crossings(zigZag, QRect(0, 10, 64, 4));
    EXPECT_EQ(band.most, 8);
    EXPECT_EQ(band.total, 8 * 4);
    EXPECT_EQ(SpanFill::crossings(zigZag, QRect(0, 100, 64, 4)).most, 0);
}

} // namespace
