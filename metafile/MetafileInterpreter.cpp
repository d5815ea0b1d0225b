#include "metafile/MetafileInterpreter.h"

#include "metafile/MetafileStyles.h"
#include "metafile/MonochromePattern.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

QPainterPath rectPath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect.normalized());
    return path;
}

// Parametric angle on the ellipse inscribed in `box` of the ray from its centre through `p`, in degrees,
// counter-clockwise on a y-down page, as QPainterPath::arcTo takes it.
double ellipseAngle(const QRectF& box, QPointF p) {
    const QPointF c = box.center();
    const double a = std::max(std::abs(box.width()) / 2, 1e-9);
    const double b = std::max(std::abs(box.height()) / 2, 1e-9);
    return std::atan2(-(p.y() - c.y()) / b, (p.x() - c.x()) / a) * degreesPerRadian;
}

// Extents and transforms that a record would make infinite or not a number are refused, the record then
// changing nothing: every coordinate mapped through them would be lost, and Qt's path clipping does not
// survive such coordinates.
bool finite(const QSizeF& size) {
    return std::isfinite(size.width()) && std::isfinite(size.height());
}

bool finite(const QTransform& t) {
    for (double v : {t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy()})
        if (!std::isfinite(v))
            return false;
    return true;
}

QSizeF scaled(const QSizeF& ext, double xNum, double xDenom, double yNum, double yDenom) {
    if (xDenom == 0 || yDenom == 0)
        return ext;
    const QSizeF result(ext.width() * xNum / xDenom, ext.height() * yNum / yDenom);
    return finite(result) ? result : ext;
}

} // namespace

MetafileInterpreter::MetafileInterpreter(MetafileTarget& target, const QTransform& deviceToOutput,
                                         const QRectF& output, QPointF devicePixelsPerMm)
    : m_target(target)
    , m_deviceToOutput(deviceToOutput)
    , m_output(output)
    , m_devicePixelsPerMm(devicePixelsPerMm) {}

QTransform MetafileInterpreter::pageTransform() const {
    double sx = 1;
    double sy = 1;
    const double mmX = m_devicePixelsPerMm.x();
    const double mmY = m_devicePixelsPerMm.y();
    switch (m_dc.mapMode) {
    case metafile::MmLoMetric:
        sx = mmX * 0.1, sy = -mmY * 0.1;
        break;
    case metafile::MmHiMetric:
        sx = mmX * 0.01, sy = -mmY * 0.01;
        break;
    case metafile::MmLoEnglish:
        sx = mmX * 0.254, sy = -mmY * 0.254;
        break;
    case metafile::MmHiEnglish:
        sx = mmX * 0.0254, sy = -mmY * 0.0254;
        break;
    case metafile::MmTwips:
        sx = mmX * 25.4 / 1440, sy = -mmY * 25.4 / 1440;
        break;
    case metafile::MmIsotropic:
    case metafile::MmAnisotropic: {
        const QSizeF w = m_dc.windowExt;
        const QSizeF v = m_dc.viewportExt;
        sx = w.width() != 0 ? v.width() / w.width() : 1;
        sy = w.height() != 0 ? v.height() / w.height() : 1;
        if (m_dc.mapMode == metafile::MmIsotropic) {
            // Both axes take the smaller scale, each keeping its own direction.
            const double s = std::min(std::abs(sx), std::abs(sy));
            sx = std::copysign(s, sx);
            sy = std::copysign(s, sy);
        }
        break;
    }
    default:
        break;
    }
    const QPointF wo = m_dc.windowOrg;
    const QPointF vo = m_dc.viewportOrg;
    return QTransform(sx, 0, 0, sy, vo.x() - wo.x() * sx, vo.y() - wo.y() * sy);
}

void MetafileInterpreter::scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom) {
    m_dc.windowExt = scaled(m_dc.windowExt, xNum, xDenom, yNum, yDenom);
}

void MetafileInterpreter::scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom) {
    m_dc.viewportExt = scaled(m_dc.viewportExt, xNum, xDenom, yNum, yDenom);
}

void MetafileInterpreter::modifyWorldTransform(const QTransform& xform, std::uint32_t mode) {
    QTransform world = m_dc.world;
    switch (mode) {
    case 1: // MWT_IDENTITY
        world = QTransform();
        break;
    case 2: // MWT_LEFTMULTIPLY: the new transform applies first
        world = xform * m_dc.world;
        break;
    case 3: // MWT_RIGHTMULTIPLY
        world = m_dc.world * xform;
        break;
    case 4: // MWT_SET
        world = xform;
        break;
    default:
        break;
    }
    if (finite(world))
        m_dc.world = world;
}

void MetafileInterpreter::selectObject(const MetafileObject& object) {
    if (const auto* pen = std::get_if<MetafilePen>(&object))
        m_dc.pen = *pen;
    else if (const auto* brush = std::get_if<MetafileBrush>(&object))
        m_dc.brush = *brush;
    else if (const auto* font = std::get_if<MetafileFont>(&object))
        m_dc.font = *font;
}

void MetafileInterpreter::saveDc() {
    if (m_saved.size() < maxSavedStates)
        m_saved.push_back(m_dc);
}

void MetafileInterpreter::restoreDc(int which) {
    // Negative: that many states back; positive: the state of that number, counting from 1.
    std::size_t keep = 0;
    if (which < 0) {
        const auto back = static_cast<std::size_t>(-static_cast<long long>(which));
        if (back > m_saved.size())
            return;
        keep = m_saved.size() - back;
    } else {
        if (which == 0 || static_cast<std::size_t>(which) > m_saved.size())
            return;
        keep = static_cast<std::size_t>(which) - 1;
    }
    m_dc = m_saved[keep];
    m_saved.resize(keep);
    m_target.setClip(m_dc.clip);
}

double MetafileInterpreter::outputScale() const {
    const QTransform t = toOutput();
    return std::sqrt(std::abs(t.m11() * t.m22() - t.m12() * t.m21()));
}

QPen MetafileInterpreter::outputPen() const {
    // A stroke wider than the picture draws the same as one as wide: keep the stroker's work bounded.
    const double limit = 2 * std::hypot(m_output.width(), m_output.height()) + 2;
    QPen pen = MetafileStyles::pen(m_dc.pen, outputScale(), limit, m_dc.miterLimit);
    if (m_dc.pen.brush && pen.style() != Qt::NoPen)
        pen.setBrush(outputBrush(*m_dc.pen.brush));
    return pen;
}

QBrush MetafileInterpreter::outputBrush(const MetafileBrush& brush) const {
    if (brush.monochrome)
        return QBrush(MonochromePattern::coloured(brush.pattern, m_dc.textColor, m_dc.bkColor));
    // The hatches that are no pattern: solid in the text colour (HS_SOLIDTEXTCLR, HS_DITHEREDTEXTCLR) or
    // the background colour (HS_SOLIDBKCLR, HS_DITHEREDBKCLR) at the time of drawing. A true-colour
    // device has no need to dither them.
    if (brush.style == 2 && (brush.hatch == 8 || brush.hatch == 9))
        return QBrush(m_dc.textColor);
    if (brush.style == 2 && (brush.hatch == 10 || brush.hatch == 11))
        return QBrush(m_dc.bkColor);
    return MetafileStyles::brush(brush);
}

MetafileStyle MetafileInterpreter::style(bool fill, bool stroke) const {
    MetafileStyle s;
    if (stroke) {
        s.pen = outputPen();
        s.penStyle = m_dc.pen.style;
    }
    if (fill)
        s.brush = outputBrush(m_dc.brush);
    s.opaque = m_dc.bkMode == metafile::Opaque;
    s.background = m_dc.bkColor;
    s.rop2 = m_dc.rop2;
    return s;
}

void MetafileInterpreter::draw(const QPainterPath& logical, bool fill, bool stroke) {
    if (m_pathOpen) {
        addToPath(logical);
        return;
    }
    QPainterPath out = toOutput().map(logical);
    out.setFillRule(m_dc.polyFillMode == metafile::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    m_target.drawPath(out, style(fill, stroke));
}

void MetafileInterpreter::addToPath(const QPainterPath& logical) {
    if (m_path.elementCount() + logical.elementCount() > maxPathElements)
        return;
    m_path.addPath(toOutput().map(logical));
    m_figureOpen = false;
}

void MetafileInterpreter::startFigureIfNeeded() {
    if (!m_figureOpen) {
        m_path.moveTo(map(m_dc.position));
        m_figureOpen = true;
    }
}

void MetafileInterpreter::moveTo(QPointF p) {
    m_dc.position = p;
    if (m_pathOpen)
        m_figureOpen = false;
}

void MetafileInterpreter::lineTo(QPointF p) {
    polylineTo(QPolygonF{p});
}

void MetafileInterpreter::polylineTo(const QPolygonF& points) {
    if (points.isEmpty())
        return;
    if (m_pathOpen) {
        if (m_path.elementCount() + points.size() > maxPathElements)
            return;
        startFigureIfNeeded();
        for (QPointF p : points)
            m_path.lineTo(map(p));
    } else {
        QPainterPath path(m_dc.position);
        for (QPointF p : points)
            path.lineTo(p);
        draw(path, false, true);
    }
    m_dc.position = points.back();
}

void MetafileInterpreter::polyline(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    draw(path, false, true);
}

void MetafileInterpreter::polyBezier(const QPolygonF& points, bool fromCurrent) {
    const qsizetype first = fromCurrent ? 0 : 1;
    if (points.size() < first + 3)
        return;
    QPainterPath path(fromCurrent ? m_dc.position : points[0]);
    for (qsizetype i = first; i + 2 < points.size(); i += 3)
        path.cubicTo(points[i], points[i + 1], points[i + 2]);
    if (fromCurrent && m_pathOpen) {
        if (m_path.elementCount() + points.size() > maxPathElements)
            return;
        startFigureIfNeeded();
        const QPainterPath out = toOutput().map(path);
        m_path.connectPath(out);
    } else {
        draw(path, false, true);
    }
    if (fromCurrent)
        m_dc.position = path.currentPosition();
}

void MetafileInterpreter::polygon(const QPolygonF& points) {
    if (points.size() < 2)
        return;
    QPainterPath path;
    path.addPolygon(points);
    path.closeSubpath();
    draw(path, true, true);
}

void MetafileInterpreter::polyPolygon(const std::vector<QPolygonF>& polygons) {
    QPainterPath path;
    for (const QPolygonF& p : polygons) {
        if (p.size() < 2)
            continue;
        path.addPolygon(p);
        path.closeSubpath();
    }
    draw(path, true, true);
}

void MetafileInterpreter::polyPolyline(const std::vector<QPolygonF>& polylines) {
    QPainterPath path;
    for (const QPolygonF& p : polylines)
        if (p.size() >= 2)
            path.addPolygon(p);
    draw(path, false, true);
}

void MetafileInterpreter::polyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types) {
    QPainterPath path(m_dc.position);
    const qsizetype n = std::min<qsizetype>(points.size(), static_cast<qsizetype>(types.size()));
    for (qsizetype i = 0; i < n; ++i) {
        const std::uint8_t type = types[static_cast<std::size_t>(i)] & ~1u;
        if (type == 6) {
            path.moveTo(points[i]);
        } else if (type == 2) {
            path.lineTo(points[i]);
        } else if (type == 4 && i + 2 < n) {
            path.cubicTo(points[i], points[i + 1], points[i + 2]);
            i += 2;
        }
        if (types[static_cast<std::size_t>(i)] & 1)
            path.closeSubpath();
    }
    if (n > 0)
        m_dc.position = points[n - 1];
    draw(path, false, true);
}

void MetafileInterpreter::rectangle(const QRectF& box) {
    const QTransform t = toOutput();
    const bool outlined = (m_dc.pen.style & 0x0F) != 5; // not PS_NULL
    if (m_pathOpen || !outlined || t.m12() != 0 || t.m21() != 0 || !t.isInvertible()) {
        draw(rectPath(box), true, true);
        return;
    }
    // An outlined rectangle of GDI covers the device pixels from its left to its right less one, and
    // from its top to its bottom less one, whichever way the mapping turns it: its outline runs through
    // the centres of the first and the last, and a border on the frame's edges shows all four sides. A
    // little short of the centres, so that a drawing on whole pixels rounds them onto those pixels.
    constexpr double toCentre = 0.5 - 1.0 / 64;
    const QRectF pixels = t.mapRect(box.normalized());
    if (pixels.width() < 1 || pixels.height() < 1) {
        draw(rectPath(box), true, true);
        return;
    }
    const QRectF centres = pixels.adjusted(toCentre, toCentre, -1 + toCentre, -1 + toCentre);
    draw(rectPath(t.inverted().mapRect(centres)), true, true);
}

void MetafileInterpreter::roundRect(const QRectF& box, QSizeF corner) {
    QPainterPath path;
    path.addRoundedRect(box.normalized(), std::abs(corner.width()) / 2, std::abs(corner.height()) / 2);
    draw(path, true, true);
}

void MetafileInterpreter::ellipse(const QRectF& box) {
    QPainterPath path;
    path.addEllipse(box.normalized());
    drawEllipse(path, MetafileEllipse::Whole, box.normalized(), 0, 360);
}

void MetafileInterpreter::drawEllipse(const QPainterPath& logical, MetafileEllipse::Kind kind,
                                      const QRectF& box, double from, double sweep) {
    const QTransform t = toOutput();
    if (m_pathOpen || t.type() > QTransform::TxScale || box.isEmpty()) {
        draw(logical, kind != MetafileEllipse::Arc, true);
        return;
    }
    QPainterPath out = t.map(logical);
    out.setFillRule(m_dc.polyFillMode == metafile::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    auto at = [&](double degrees) {
        const double radians = qDegreesToRadians(degrees);
        return t.map(box.center() +
                     QPointF(box.width() / 2 * std::cos(radians), -box.height() / 2 * std::sin(radians)));
    };
    MetafileEllipse ellipse{kind, t.mapRect(box), at(from), at(from + sweep)};
    // Mirrored, the arc turns the other way on the output.
    if ((sweep < 0) != (t.m11() * t.m22() < 0))
        std::swap(ellipse.from, ellipse.to);
    m_target.drawEllipse(ellipse, out, style(kind != MetafileEllipse::Arc, true));
}

std::pair<double, double> MetafileInterpreter::arcAngles(const QRectF& box, QPointF start,
                                                         QPointF end) const {
    const double a0 = ellipseAngle(box, start);
    const double a1 = ellipseAngle(box, end);
    double sweep = m_dc.clockwiseArcs ? a0 - a1 : a1 - a0;
    while (sweep <= 0)
        sweep += 360;
    while (sweep > 360)
        sweep -= 360;
    if (m_dc.clockwiseArcs)
        sweep = -sweep;
    return {a0, sweep};
}

QPainterPath MetafileInterpreter::arcPath(const QRectF& rawBox, QPointF start, QPointF end,
                                          ArcKind kind) const {
    const QRectF box = rawBox.normalized();
    const auto [a0, sweep] = arcAngles(box, start, end);
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(box.center());
        path.arcTo(box, a0, sweep);
        path.closeSubpath();
    } else {
        path.arcMoveTo(box, a0);
        path.arcTo(box, a0, sweep);
        if (kind == ArcKind::Chord)
            path.closeSubpath();
    }
    return path;
}

void MetafileInterpreter::arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind) {
    QPainterPath path = arcPath(box, start, end, kind);
    if (kind == ArcKind::ArcTo) {
        // A line from the current position to the arc's start (connectPath alone would not draw one from
        // a path that is only its starting point).
        if (path.elementCount() == 0) // the arc of an empty box is its centre
            path.moveTo(box.normalized().center());
        QPainterPath joined(m_dc.position);
        joined.lineTo(path.elementAt(0));
        joined.connectPath(path);
        m_dc.position = path.currentPosition();
        if (m_pathOpen) {
            startFigureIfNeeded();
            m_path.connectPath(toOutput().map(joined));
            return;
        }
        draw(joined, false, true);
        return;
    }
    const auto [from, sweep] = arcAngles(box.normalized(), start, end);
    const MetafileEllipse::Kind shape = kind == ArcKind::Chord ? MetafileEllipse::Chord
                                        : kind == ArcKind::Pie ? MetafileEllipse::Pie
                                                               : MetafileEllipse::Arc;
    drawEllipse(path, shape, box.normalized(), from, sweep);
}

void MetafileInterpreter::angleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees) {
    const QRectF box(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
    QPainterPath path(m_dc.position);
    path.arcTo(box, startDegrees, sweepDegrees);
    m_dc.position = path.currentPosition();
    draw(path, false, true);
}

void MetafileInterpreter::setPixel(QPointF p, const QColor& color) {
    const QPointF o = map(p);
    QPainterPath path;
    path.addRect(QRectF(std::floor(o.x()), std::floor(o.y()), 1, 1));
    MetafileStyle s;
    s.brush = QBrush(color);
    s.rop2 = m_dc.rop2;
    m_target.drawPath(path, s);
}

void MetafileInterpreter::beginPath() {
    m_path = QPainterPath();
    m_pathOpen = true;
    m_figureOpen = false;
}

void MetafileInterpreter::abortPath() {
    m_path = QPainterPath();
    m_pathOpen = false;
}

void MetafileInterpreter::closeFigure() {
    if (m_pathOpen) {
        m_path.closeSubpath();
        m_figureOpen = false;
    }
}

void MetafileInterpreter::fillPath(bool fill, bool stroke) {
    QPainterPath path = m_path;
    if (fill) {
        // Filling closes every open figure.
        QPainterPath closed;
        for (const QPolygonF& polygon : path.toSubpathPolygons()) {
            closed.addPolygon(polygon);
            closed.closeSubpath();
        }
        path = closed;
    }
    path.setFillRule(m_dc.polyFillMode == metafile::Winding ? Qt::WindingFill : Qt::OddEvenFill);
    // The path is in output pixels: the pen width is scaled as for any other shape.
    m_target.drawPath(path, style(fill, stroke));
    abortPath();
}

void MetafileInterpreter::flattenPath() {
    QPainterPath flat;
    for (const QPolygonF& polygon : m_path.toSubpathPolygons())
        flat.addPolygon(polygon);
    m_path = flat;
}

void MetafileInterpreter::widenPath() {
    QPainterPathStroker stroker(outputPen());
    stroker.setWidth(std::max(1.0, outputPen().widthF()));
    m_path = stroker.createStroke(m_path);
}

void MetafileInterpreter::selectClipPath(int mode) {
    const Qt::FillRule rule = m_dc.polyFillMode == metafile::Winding ? Qt::WindingFill : Qt::OddEvenFill;
    combineClip(simplified(m_path.toSubpathPolygons(), rule), mode);
    abortPath();
}

QPainterPath MetafileInterpreter::simplified(const QList<QPolygonF>& polygons, Qt::FillRule rule) {
    QPainterPath area;
    area.setFillRule(rule);
    for (const QPolygonF& p : polygons) {
        area.addPolygon(p);
        area.closeSubpath();
    }
    // Drawn through or filled, the path as it stands covers the same pixels: only the clipper's
    // combinations need it simplified.
    return m_clipper.take(polygons) ? area.simplified() : area;
}

void MetafileInterpreter::combineClip(const QPainterPath& area, int mode) {
    const QPainterPath current = m_dc.clip ? *m_dc.clip : rectPath(m_output);
    // Areas whose sides cross too often for the clipper to combine them in a few milliseconds leave the
    // clip as it is, but for a new one.
    if (mode >= 1 && mode <= 4 && !m_clipper.take(current.toSubpathPolygons() + area.toSubpathPolygons()))
        return;
    switch (mode) {
    case 1:
        m_dc.clip = current.intersected(area);
        break;
    case 2:
        m_dc.clip = current.united(area);
        break;
    case 3:
        m_dc.clip = current.united(area).subtracted(current.intersected(area));
        break;
    case 4:
        m_dc.clip = current.subtracted(area);
        break;
    case 5:
        m_dc.clip = area;
        break;
    default:
        return;
    }
    m_target.setClip(m_dc.clip);
}

void MetafileInterpreter::intersectClipRect(const QRectF& logical) {
    combineClip(toOutput().map(rectPath(logical)), 1);
}

void MetafileInterpreter::excludeClipRect(const QRectF& logical) {
    combineClip(toOutput().map(rectPath(logical)), 4);
}

void MetafileInterpreter::offsetClip(QPointF logicalOffset) {
    if (!m_dc.clip)
        return;
    const QPointF shift = map(logicalOffset) - map(QPointF(0, 0));
    m_dc.clip = m_dc.clip->translated(shift);
    m_target.setClip(m_dc.clip);
}

void MetafileInterpreter::selectClipRects(const std::vector<QRectF>& deviceRects, int mode) {
    if (deviceRects.empty() && mode == 5) {
        m_dc.clip.reset();
        m_target.setClip(m_dc.clip);
        return;
    }
    // Rectangles all turn one way: as they stand, filled winding, they cover their union.
    QList<QPolygonF> rects;
    for (const QRectF& r : deviceRects)
        rects.push_back(QPolygonF(m_deviceToOutput.mapRect(r.normalized())));
    combineClip(simplified(rects, Qt::WindingFill), mode);
}

void MetafileInterpreter::fillRegion(const std::vector<QRectF>& logicalRects, const MetafileBrush& brush) {
    QList<QPolygonF> rects;
    for (const QRectF& r : logicalRects)
        rects.push_back(toOutput().map(QPolygonF(r.normalized())));
    const MetafileBrush kept = m_dc.brush;
    m_dc.brush = brush;
    MetafileStyle s = style(true, false);
    m_dc.brush = kept;
    m_target.drawPath(simplified(rects, Qt::WindingFill), s);
}

void MetafileInterpreter::patBlt(const QRectF& destination, std::uint32_t rop) {
    // The raster operations that use no source, as the line modes that do the same to the pixels.
    int rop2 = 13;
    switch (rop) {
    case 0x00000042: // BLACKNESS
        rop2 = 1;
        break;
    case 0x00FF0062: // WHITENESS
        rop2 = 16;
        break;
    case 0x00550009: // DSTINVERT
        rop2 = 6;
        break;
    case 0x005A0049: // PATINVERT
        rop2 = 7;
        break;
    case 0x00AA0029: // nothing
        return;
    default:
        break;
    }
    QPainterPath out = toOutput().map(rectPath(destination));
    MetafileStyle s = style(true, false);
    s.rop2 = rop2;
    m_target.drawPath(out, s);
}
