#include "metafile/SpanFill.h"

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

// The first row (or column) whose centre, + 0.5, lies at or past `at`, held within `low` and `high` so
// that a coordinate far out still makes an int.
int firstCentreFrom(double at, int low, int high) {
    return int(std::ceil(std::clamp(at, double(low), double(high)) - 0.5));
}

// The edges of `polygons` within the rows of `clip`, by first row.
std::vector<Edge> edgesOf(const std::vector<QPolygonF>& polygons, const QRect& clip) {
    std::vector<Edge> edges;
    for (const QPolygonF& polygon : polygons) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            QPointF a = polygon[i];
            QPointF b = polygon[(i + 1) % polygon.size()];
            int winding = 1;
            if (a.y() > b.y()) {
                std::swap(a, b);
                winding = -1;
            }
            if (!(std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) &&
                  std::isfinite(b.y())))
                continue;
            const int first = std::max(firstCentreFrom(a.y(), clip.top() - 1, clip.bottom() + 2), clip.top());
            const int end =
                std::min(firstCentreFrom(b.y(), clip.top() - 1, clip.bottom() + 2), clip.bottom() + 1);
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

void SpanFill::fill(QPainter& painter, const std::vector<QPolygonF>& polygons, Qt::FillRule rule,
                    const QBrush& brush, const QRect& clip) {
    if (clip.isEmpty())
        return;
    const std::vector<Edge> edges = edgesOf(polygons, clip);
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    // Spans that stay the same from one row to the next make one rectangle.
    std::vector<QRect> rects;
    std::vector<std::pair<int, int>> open; // the spans of the rows since `openRow`
    std::vector<std::pair<int, int>> spans;
    int openRow = 0;
    const auto close = [&](int endRow) {
        for (const auto& [from, to] : open)
            rects.emplace_back(from, openRow, to - from, endRow - openRow);
        open.clear();
        if (rects.size() >= 4096) {
            painter.drawRects(rects.data(), int(rects.size()));
            rects.clear();
        }
    };
    std::vector<Edge> active;
    std::vector<std::pair<double, int>> crossing;
    std::size_t next = 0;
    for (int row = clip.top(); row <= clip.bottom(); ++row) {
        while (next < edges.size() && edges[next].firstRow <= row)
            active.push_back(edges[next++]);
        std::erase_if(active, [row](const Edge& e) { return e.endRow <= row; });
        crossing.clear();
        for (Edge& e : active) {
            crossing.emplace_back(e.x, e.winding);
            e.x += e.slope;
        }
        std::sort(crossing.begin(), crossing.end());
        spans.clear();
        int winding = 0;
        for (std::size_t i = 0; i + 1 < crossing.size(); ++i) {
            winding += rule == Qt::OddEvenFill ? 1 : crossing[i].second;
            const bool inside = rule == Qt::OddEvenFill ? (winding & 1) != 0 : winding != 0;
            if (!inside)
                continue;
            const int from = firstCentreFrom(crossing[i].first, clip.left(), clip.right() + 1);
            const int to = firstCentreFrom(crossing[i + 1].first, clip.left(), clip.right() + 1);
            if (from >= to)
                continue;
            if (!spans.empty() && spans.back().second >= from)
                spans.back().second = std::max(spans.back().second, to);
            else
                spans.emplace_back(from, to);
        }
        if (spans != open) {
            close(row);
            open = spans;
            openRow = row;
        }
    }
    close(clip.bottom() + 1);
    if (!rects.empty())
        painter.drawRects(rects.data(), int(rects.size()));
    painter.restore();
}
