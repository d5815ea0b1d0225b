// The shapes of WmfTarget and their clipping: a shape is written already cut to the clip, so that any
// reader draws it clipped; clip records stand only for what has no outline to cut (text, bitmaps), and
// for a shape whose cut would cost more than it shows.

#include "formats/WmfFormat.h"
#include "metafile/WmfTarget.h"

#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace wmr = formats::wmr;

namespace {

// Points of one polygon or polyline record at most: the count is 16 bits.
constexpr qsizetype maxPoints = 32000;
// Points of one PolyPolygon record at most.
constexpr qsizetype maxPolygonPoints = maxPoints * 4;
// Pens at most this wide (output pixels) are written as pens along lines cut at the clip: what reaches
// past the clip's edge is within a pixel. Wider ones are outlined and the outline cut.
constexpr double thinPen = 1.5;
// Dashes of one shape past which a wide dashed pen stays a pen (which other readers draw solid): the
// outline of each dash costs a few dozen points.
constexpr double maxDashes = 2048;

double length(const QList<QPolygonF>& polygons) {
    double total = 0;
    for (const QPolygonF& p : polygons)
        for (qsizetype i = 0; i + 1 < p.size(); ++i)
            total += std::hypot(p[i + 1].x() - p[i].x(), p[i + 1].y() - p[i].y());
    return total;
}

QRectF boundsOf(const QList<QPolygonF>& polygons) {
    QRectF bounds;
    for (const QPolygonF& p : polygons)
        bounds = bounds.isNull() ? p.boundingRect() : bounds.united(p.boundingRect());
    return bounds;
}

} // namespace

void WmfTarget::setClip(const std::optional<QPainterPath>& clip) {
    if (clip == m_clipGiven)
        return;
    m_clipGiven = clip;
    m_clip = clip;
    m_clipArea.reset();
    m_clipTraced.reset();
    if (!clip)
        return;
    const QRectF whole(0, 0, unit(m_picture.width()), unit(m_picture.height()));
    m_clipArea = WmfClipShapes::of(QTransform::fromScale(m_scale, m_scale).map(*clip),
                                   whole.adjusted(-m_scale, -m_scale, m_scale, m_scale));
    if (m_clipArea && m_clipArea->holds(whole.adjusted(1, 1, -1, -1))) {
        m_clip.reset();
        m_clipArea.reset();
    }
}

WmfTarget::ClipNeed WmfTarget::clipNeed(const QRectF& bounds) const {
    if (!m_clip)
        return ClipNeed::None;
    if (!m_clipArea)
        return ClipNeed::Records;
    if (m_clipArea->misses(bounds))
        return ClipNeed::Hidden;
    return m_clipArea->holds(bounds) ? ClipNeed::None : ClipNeed::Records;
}

void WmfTarget::writeClip(const std::optional<QRectF>& within) {
    std::optional<WmfClip> wanted;
    if (within && m_clip) {
        // Followed only where the drawing lies: a small one under a large curved clip takes few
        // rectangles, and those on whole pixels.
        const QRect whole(0, 0, unit(m_picture.width()), unit(m_picture.height()));
        // Within the picture before it is made whole units: a drawing far away would pass their range.
        const QRectF near = within->intersected(QRectF(whole).adjusted(-1, -1, 1, 1));
        const QRect area = near.isValid() ? near.toAlignedRect() & whole : QRect();
        if (!m_clipTraced || m_clipTraced->first != area)
            m_clipTraced = std::pair(area, WmfClip::of(*m_clip, m_scale, area, m_traceWorkLeft));
        const WmfClip& traced = m_clipTraced->second;
        if (!traced.holes.empty() || !traced.bounds.contains(area))
            wanted = traced;
    }
    if (wanted == m_clipRecords)
        return;
    if (m_clipped) {
        m_writer.begin(wmr::RestoreDc).word(-1).end();
        m_state = m_saved;
        m_clipped = false;
        m_clipRecords.reset();
        for (std::size_t slot = 0; slot < m_slots.size(); ++slot) {
            const bool selected =
                std::find(m_state.slot.begin(), m_state.slot.end(), int(slot)) != m_state.slot.end();
            if (m_slots[slot] && !selected)
                deleteSlot(static_cast<int>(slot));
        }
    }
    if (!wanted)
        return;
    m_writer.begin(wmr::SaveDc).end();
    m_saved = m_state;
    m_clipped = true;
    m_clipRecords = wanted;
    // Nothing can show: an empty rectangle clips it all.
    const QRect bounds = wanted->bounds.isEmpty() ? QRect(-1, -1, 0, 0) : wanted->bounds;
    auto write = [&](std::uint16_t function, const QRect& r) {
        m_writer.begin(function)
            .word(r.y() + r.height())
            .word(r.x() + r.width())
            .word(r.y())
            .word(r.x())
            .end();
    };
    write(wmr::IntersectClipRect, bounds);
    for (const QRect& hole : wanted->holes)
        write(wmr::ExcludeClipRect, hole);
}

std::optional<QList<QPolygonF>> WmfTarget::penOutline(const QPainterPath& path, const QPen& pen) const {
    QPen inUnits = pen;
    inUnits.setWidthF(pen.widthF() * m_scale);
    const QPainterPath scaled = QTransform::fromScale(m_scale, m_scale).map(path);
    if (pen.style() != Qt::SolidLine) {
        const QList<qreal> pattern = pen.dashPattern();
        const double period = std::accumulate(pattern.begin(), pattern.end(), 0.0) * inUnits.widthF();
        const double dashes = length(scaled.toSubpathPolygons()) / period;
        if (!(dashes <= maxDashes))
            return std::nullopt;
    }
    return QPainterPathStroker(inUnits).createStroke(scaled).toSubpathPolygons();
}

void WmfTarget::drawPath(const QPainterPath& path, const MetafileStyle& style) {
    if (style.rop2 == 11) // R2_NOP
        return;
    const bool fill = style.brush.style() != Qt::NoBrush;
    const bool stroke = style.pen.style() != Qt::NoPen;
    if (!fill && !stroke)
        return;
    // Flattened in record units, so that curves keep the precision of the finer unit.
    const QList<QPolygonF> polygons = QTransform::fromScale(m_scale, m_scale).map(path).toSubpathPolygons();
    const Qt::FillRule rule = path.fillRule();
    // A pen that paints with a hatch or a pattern has no form in a Windows metafile: its strokes are a
    // shape filled with them, as a wide pen's are.
    const bool painted = stroke && style.pen.widthF() > 0 && style.pen.brush().style() != Qt::SolidPattern;
    const bool wide = stroke && (style.pen.widthF() > thinPen || painted);
    // A filled shape alone, and the pen's strokes as a shape of the pen's colour or pattern.
    MetafileStyle filling = style;
    filling.pen = QPen(Qt::NoPen);
    MetafileStyle inked = filling;
    inked.brush = style.pen.brush();
    const double reach = penReach(style);
    const QRectF reached = boundsOf(polygons).adjusted(-reach, -reach, reach, reach);
    const ClipNeed need = clipNeed(reached);
    if (need == ClipNeed::Hidden)
        return;
    if (need == ClipNeed::None) {
        writeClip(std::nullopt);
        // Other readers draw a wide pen's dashes solid: the dashes are written as shapes.
        const std::optional<QList<QPolygonF>> dashes = wide && (style.pen.style() != Qt::SolidLine || painted)
                                                           ? penOutline(path, style.pen)
                                                           : std::nullopt;
        if (!dashes) {
            writeShape(polygons, rule, style);
            return;
        }
        if (fill)
            writeShape(polygons, rule, filling);
        writeShape(*dashes, Qt::WindingFill, inked);
        return;
    }
    if (!m_clipArea) { // too complex a clip to cut to: its records
        writeClip(reached);
        writeShape(polygons, rule, style);
        return;
    }
    std::optional<QPainterPath> filled =
        fill ? m_clipArea->fill(polygons, rule, m_sidesToCutLeft) : QPainterPath();
    std::optional<QList<QPolygonF>> lines = QList<QPolygonF>();
    std::optional<QPainterPath> outline = QPainterPath();
    if (stroke && !wide) {
        lines = m_clipArea->lines(polygons, m_sidesToCutLeft);
    } else if (stroke) {
        const std::optional<QList<QPolygonF>> strokes = penOutline(path, style.pen);
        outline = strokes ? m_clipArea->fill(*strokes, Qt::WindingFill, m_sidesToCutLeft) : std::nullopt;
    }
    if (!filled || !lines || !outline) { // too costly to cut: the clip as records
        writeClip(reached);
        writeShape(polygons, rule, style);
        return;
    }
    writeClip(std::nullopt);
    writeShape(filled->toSubpathPolygons(), filled->fillRule(), filling);
    MetafileStyle pen = style;
    pen.brush = QBrush(Qt::NoBrush);
    writeShape(*lines, rule, pen);
    writeShape(outline->toSubpathPolygons(), outline->fillRule(), inked);
}

double WmfTarget::penReach(const MetafileStyle& style) const {
    // Its width (twice what it reaches past a side), more at a mitred corner, and a pixel.
    if (style.pen.style() == Qt::NoPen)
        return m_scale;
    const double miter = style.pen.joinStyle() == Qt::MiterJoin ? std::max(1.0, style.pen.miterLimit()) : 1;
    return (std::max(1.0, style.pen.widthF()) * miter + 1) * m_scale;
}

void WmfTarget::useStyle(const MetafileStyle& style, Qt::FillRule rule) {
    usePen(style.pen.style() != Qt::NoPen ? style : MetafileStyle());
    useBrush(style.brush);
    setValue(m_state.rop2, style.rop2, wmr::SetRop2);
    setValue(m_state.bkMode, style.opaque ? 2 : 1, wmr::SetBkMode);
    if (style.opaque)
        setColor(m_state.bkColor, style.background, wmr::SetBkColor);
    setValue(m_state.polyFillMode, rule == Qt::WindingFill ? 2 : 1, wmr::SetPolyFillMode);
}

void WmfTarget::drawEllipse(const MetafileEllipse& ellipse, const QPainterPath& path,
                            const MetafileStyle& style) {
    const bool dashedWide = style.pen.style() != Qt::NoPen &&
                            ((style.pen.style() != Qt::SolidLine && style.pen.widthF() > thinPen) ||
                             (style.pen.widthF() > 0 && style.pen.brush().style() != Qt::SolidPattern));
    const double reach = penReach(style);
    const QRectF box = QTransform::fromScale(m_scale, m_scale).mapRect(ellipse.box);
    // A box past the record's 16-bit coordinates would be held to them, out of shape.
    const bool fits = std::max({std::abs(box.left()), std::abs(box.right()), std::abs(box.top()),
                                std::abs(box.bottom())}) <= 32767;
    if (dashedWide || !fits || style.rop2 == 11 ||
        clipNeed(box.adjusted(-reach, -reach, reach, reach)) != ClipNeed::None) {
        drawPath(path, style);
        return;
    }
    writeClip(std::nullopt);
    MetafileStyle used = style;
    if (ellipse.kind == MetafileEllipse::Arc)
        used.brush = QBrush(Qt::NoBrush);
    useStyle(used, path.fillRule());
    static constexpr std::uint16_t functions[] = {wmr::Ellipse, wmr::Arc, wmr::Chord, wmr::Pie};
    m_writer.begin(functions[ellipse.kind]);
    if (ellipse.kind != MetafileEllipse::Whole)
        m_writer.word(unit(ellipse.to.y()))
            .word(unit(ellipse.to.x()))
            .word(unit(ellipse.from.y()))
            .word(unit(ellipse.from.x()));
    m_writer.word(toWord(box.bottom()))
        .word(toWord(box.right()))
        .word(toWord(box.top()))
        .word(toWord(box.left()));
    m_writer.end();
}

void WmfTarget::writeShape(const QList<QPolygonF>& polygons, Qt::FillRule rule, const MetafileStyle& style) {
    const bool fill = style.brush.style() != Qt::NoBrush;
    if (polygons.isEmpty() || (!fill && style.pen.style() == Qt::NoPen))
        return;
    useStyle(style, rule);

    auto point = [this](QPointF p) { m_writer.word(toWord(p.x())).word(toWord(p.y())); };
    if (fill) {
        std::vector<const QPolygonF*> kept;
        qsizetype total = 0;
        for (const QPolygonF& p : polygons)
            if (p.size() >= 2 && p.size() <= maxPoints && total + p.size() <= maxPolygonPoints) {
                kept.push_back(&p);
                total += p.size();
            }
        if (kept.empty())
            return;
        if (kept.size() == 1) {
            m_writer.begin(wmr::Polygon).word(static_cast<int>(kept[0]->size()));
        } else {
            m_writer.begin(wmr::PolyPolygon).word(static_cast<int>(kept.size()));
            for (const QPolygonF* p : kept)
                m_writer.word(static_cast<int>(p->size()));
        }
        for (const QPolygonF* p : kept)
            for (QPointF q : *p)
                point(q);
        m_writer.end();
        return;
    }
    for (const QPolygonF& p : polygons) {
        for (qsizetype start = 0; start + 1 < p.size(); start += maxPoints - 1) {
            const qsizetype count = std::min(maxPoints, p.size() - start);
            m_writer.begin(wmr::Polyline).word(static_cast<int>(count));
            for (qsizetype i = start; i < start + count; ++i)
                point(p[i]);
            m_writer.end();
        }
    }
}
