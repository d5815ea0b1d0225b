#include "metafile/SpanFill.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An edge of a polygon over the rows whose pixel centres it crosses, top to bottom.
struct Edge {
    int firstRow;
    int endRow; // past the last
    double x;   // at the first row's centre
    double slope;
    int winding; // +1 downwards, -1 upwards
};

// The first row (or column) whose centre, + 0.5, lies past `at`, held within `low` and `high` so that a
// coordinate far out still makes an int. A shape holds the pixels whose centres lie past its top and
// left sides and up to its bottom and right ones, as Qt's aliased fill takes them.
int firstCentrePast(double at, int low, int high) {
    return int(std::floor(std::clamp(at, double(low), double(high)) + 0.5));
}

// Qt's rasterizer takes the corners in 64ths of a pixel.
double inSixtyFourths(double v) {
    return std::round(v * 64) / 64;
}

// The edges of `polygons` within the rows of `clip`, by first row.
std::vector<Edge> edgesOf(const std::vector<QPolygonF>& polygons, const QRect& clip) {
    std::vector<Edge> edges;
    for (const QPolygonF& polygon : polygons) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            QPointF a(inSixtyFourths(polygon[i].x()), inSixtyFourths(polygon[i].y()));
            const QPointF& next = polygon[(i + 1) % polygon.size()];
            QPointF b(inSixtyFourths(next.x()), inSixtyFourths(next.y()));
            int winding = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                winding = -1;
            }
            if (!(std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) &&
                  std::isfinite(b.y())))
                continue;
            const int first = std::max(firstCentrePast(a.y(), clip.top() - 1, clip.bottom() + 2), clip.top());
            const int end =
                std::min(firstCentrePast(b.y(), clip.top() - 1, clip.bottom() + 2), clip.bottom() + 1);
            if (first >= end)
                continue;
            const double slope = (b.x() - a.x()) / (b.y() - a.y());
            edges.push_back({first, end, a.x() + (first + 0.5 - a.y()) * slope, slope, winding});
        }
    }
    std::sort(edges.begin(), edges.end(),
              [](const Edge& l, const Edge& r) { return l.firstRow < r.firstRow; });
    return edges;
}

} // namespace

SpanFill::Crossings SpanFill::crossings(const std::vector<QPolygonF>& polygons, const QRect& clip) {
    Crossings result;
    if (clip.isEmpty())
        return result;
    std::vector<int> starts(static_cast<std::size_t>(clip.height()) + 1, 0);
    for (const Edge& e : edgesOf(polygons, clip)) {
        starts[static_cast<std::size_t>(e.firstRow - clip.top())] += 1;
        starts[static_cast<std::size_t>(e.endRow - clip.top())] -= 1;
        result.total += e.endRow - e.firstRow;
    }
    int active = 0;
    for (const int change : starts) {
        active += change;
        result.most = std::max(result.most, active);
    }
    return result;
}

namespace {

// Calls `band(top, bottom, spans)` for each band of rows [top, bottom) whose pixels in the polygons are
// the same spans [from, to), top to bottom; spans that stay the same from one row to the next make one band.
template <typename Band>
void forEachBand(const std::vector<QPolygonF>& polygons, Qt::FillRule rule, const QRect& clip, Band band) {
    const std::vector<Edge> edges = edgesOf(polygons, clip);
    std::vector<std::pair<int, int>> open; // the spans of the rows since `openRow`
    std::vector<std::pair<int, int>> spans;
    int openRow = clip.top();
    std::vector<Edge> active;
    std::vector<std::pair<double, int>> crossing;
    std::size_t next = 0;
    for (int row = clip.top(); row <= clip.bottom(); ++row) {
        while (next < edges.size() && edges[next].firstRow <= row)
            active.push_back(edges[next++]);
        std::erase_if(active, [row](const Edge& e) { return e.endRow <= row; });
        // From one row to the next the edges keep their order but where they cross: sorted by insertion,
        // a row costs its edges. Edges that start or cross in numbers (the dashes of a wide pen) are
        // sorted at once instead.
        const std::size_t mostSwaps = 4 * active.size();
        std::size_t swaps = 0;
        for (std::size_t i = 1; i < active.size() && swaps <= mostSwaps; ++i)
            for (std::size_t j = i; j > 0 && active[j].x < active[j - 1].x && swaps <= mostSwaps;
                 --j, ++swaps)
                std::swap(active[j], active[j - 1]);
        if (swaps > mostSwaps)
            std::sort(active.begin(), active.end(), [](const Edge& l, const Edge& r) { return l.x < r.x; });
        crossing.clear();
        for (Edge& e : active) {
            crossing.emplace_back(e.x, e.winding);
            e.x += e.slope;
        }
        spans.clear();
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossing.size(); ++i) {
            winding += rule == Qt::OddEvenFill ? 1 : crossing[i].second;
            const bool inside = rule == Qt::OddEvenFill ? (winding & 1) != 0 : winding != 0;
            if (!inside)
                continue;
            const int from = firstCentrePast(crossing[i].first, clip.left(), clip.right() + 1);
            const int to = firstCentrePast(crossing[i + 1].first, clip.left(), clip.right() + 1);
            if (from >= to)
                continue;
            if (!spans.empty() && spans.back().second >= from)
                spans.back().second = std::max(spans.back().second, to);
            else
                spans.emplace_back(from, to);
        }
        if (spans != open) {
            if (!open.empty())
                band(openRow, row, open);
            open = spans;
            openRow = row;
        }
    }
    if (!open.empty())
        band(openRow, clip.bottom() + 1, open);
}

} // namespace

void SpanFill::fill(QPainter& painter, const std::vector<QPolygonF>& polygons, Qt::FillRule rule,
                    const QBrush& brush, const QRect& clip) {
    if (clip.isEmpty())
        return;
    // An opaque colour over an RGB32 picture without clip, as covers and crowded shapes mostly are, is
    // written into its rows; anything else is drawn through the painter.
    QPaintDevice* device = painter.device();
    QImage* image = device && device->devType() == QInternal::Image ? static_cast<QImage*>(device) : nullptr;
    const bool direct = image && image->format() == QImage::Format_RGB32 && !painter.hasClipping() &&
                        brush.style() == Qt::SolidPattern && brush.color().alpha() == 255 &&
                        painter.compositionMode() == QPainter::CompositionMode_SourceOver &&
                        image->rect().contains(clip);
    if (direct) {
        const QRgb colour = brush.color().rgba();
        forEachBand(polygons, rule, clip,
                    [&](int top, int bottom, const std::vector<std::pair<int, int>>& spans) {
                        for (int y = top; y < bottom; ++y) {
                            auto* line = reinterpret_cast<QRgb*>(image->scanLine(y));
                            for (const auto& [from, to] : spans)
                                std::fill(line + from, line + to, colour);
                        }
                    });
        return;
    }
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    std::vector<QRect> rects;
    forEachBand(polygons, rule, clip,
                [&](int top, int bottom, const std::vector<std::pair<int, int>>& spans) {
                    for (const auto& [from, to] : spans)
                        rects.emplace_back(from, top, to - from, bottom - top);
                    if (rects.size() >= 4096) {
                        painter.drawRects(rects.data(), int(rects.size()));
                        rects.clear();
                    }
                });
    if (!rects.empty())
        painter.drawRects(rects.data(), int(rects.size()));
    painter.restore();
}

QRegion SpanFill::region(const std::vector<QPolygonF>& polygons, Qt::FillRule rule, const QRect& clip) {
    // Bands top to bottom, each of its spans left to right: the order that QRegion keeps.
    std::vector<QRect> rects;
    forEachBand(polygons, rule, clip,
                [&](int top, int bottom, const std::vector<std::pair<int, int>>& spans) {
                    for (const auto& [from, to] : spans)
                        rects.emplace_back(from, top, to - from, bottom - top);
                });
    QRegion region;
    region.setRects(rects.data(), int(rects.size()));
    return region;
}
