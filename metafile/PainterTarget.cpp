#include "metafile/PainterTarget.h"

#include "metafile/FacelessText.h"
#include "metafile/MetafileStyles.h"
#include "metafile/PixelArea.h"
#include "metafile/ShapedText.h"
#include "metafile/SpanFill.h"
#include "metafile/TriangleShading.h"
#include "metafile/TriangleSpans.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPathStroker>
#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace {

double area(const QRectF& rect) {
    return rect.isEmpty() ? 0 : rect.width() * rect.height();
}

// A path on whole pixels, as GDI rounds every point to its device's pixels before it draws, and as it
// keeps its clipping regions: drawn without anti-aliasing, a shape then covers the pixels that GDI
// covers, so that a fill and the strips combined with it by a raster operation meet exactly.
QPainterPath onWholePixels(const QPainterPath& path) {
    QPainterPath snapped = path;
    for (int i = 0; i < snapped.elementCount(); ++i) {
        const QPainterPath::Element e = snapped.elementAt(i);
        snapped.setElementPositionAt(i, std::round(e.x), std::round(e.y));
    }
    return snapped;
}

// The rectangle that `path` fills when it is one, its sides upright (extra corners along them allowed).
std::optional<QRectF> asRectangle(const QPainterPath& path) {
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    if (polygons.size() != 1 || polygons.front().size() < 4)
        return std::nullopt;
    const QPolygonF& corners = polygons.front();
    const QRectF box = corners.boundingRect();
    double twiceArea = 0;
    for (qsizetype i = 0; i < corners.size(); ++i) {
        const QPointF a = corners[i];
        const QPointF b = corners[(i + 1) % corners.size()];
        const bool onSide =
            a.x() == box.left() || a.x() == box.right() || a.y() == box.top() || a.y() == box.bottom();
        if ((a.x() != b.x() && a.y() != b.y()) || !onSide)
            return std::nullopt;
        twiceArea += a.x() * b.y() - b.x() * a.y();
    }
    if (box.isEmpty() || std::abs(twiceArea) / 2 != box.width() * box.height())
        return std::nullopt;
    return box;
}

std::vector<QPolygonF> shapePolygons(const QPainterPath& path) {
    const QList<QPolygonF> polygons = path.toSubpathPolygons();
    return {polygons.begin(), polygons.end()};
}

// The whole pixels of `rect` when its sides lie on pixel edges, within the sixteenth of a pixel that a
// frame given in hundredths of a millimetre leaves at 8192 pixels: anti-aliased or not, it looks the same.
std::optional<QRect> onPixelEdges(const QRectF& rect) {
    constexpr double slack = 1.0 / 16;
    constexpr double limit = 1 << 30;
    double sides[4] = {rect.left(), rect.top(), rect.right(), rect.bottom()};
    for (double& v : sides) {
        if (!(std::abs(v) < limit) || std::abs(v - std::round(v)) > slack)
            return std::nullopt;
        v = std::round(v);
    }
    return QRect(QPoint(int(sides[0]), int(sides[1])), QPoint(int(sides[2]) - 1, int(sides[3]) - 1));
}

// The work of a pixel drawn with `brush` (its pattern, if any) in `mode`, anti-aliased or not.
double pixelWork(const QBrush& brush, QPainter::CompositionMode mode, bool antialiased) {
    double units =
        brush.style() == Qt::SolidPattern || brush.style() == Qt::NoBrush ? 1 : RenderBudget::patternPixel;
    if (mode != QPainter::CompositionMode_SourceOver)
        units *= RenderBudget::rasterOpPixel;
    return antialiased ? units * RenderBudget::antialiasedPixel : units;
}

// The pixels of one band of a shaded triangle at most: the band's colours are worked out in an image of
// this size, not in one of the triangle.
constexpr int bandPixels = 1 << 16;

} // namespace

PainterTarget::PainterTarget(QPainter& painter, bool aliased)
    : m_painter(painter)
    , m_aliased(aliased)
    , m_budget(painter.device() ? double(painter.device()->width()) * painter.device()->height() : 0) {
    m_painter.setRenderHint(QPainter::Antialiasing, !aliased);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    m_budget.cover(area(drawnArea())); // the white picture under it all
}

PainterTarget::~PainterTarget() {
    drawCover();
}

bool PainterTarget::coverWholly(const QRect& rect, const QColor& colour) {
    const QRect device = drawnArea();
    if (m_clipBounds || m_painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
        colour.alpha() != 255 || !rect.contains(device))
        return false;
    // Only the first of covers that follow one another is drawn, the last one's colour: the work of one.
    if (!m_cover)
        m_budget.work(area(device));
    m_cover = colour;
    return true;
}

void PainterTarget::drawCover() {
    if (!m_cover)
        return;
    m_painter.save();
    m_painter.resetTransform();
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    m_painter.fillRect(drawnArea(), *m_cover);
    m_painter.restore();
    m_cover.reset();
}

void PainterTarget::setClip(const std::optional<QPainterPath>& clip) {
    drawCover();
    m_painter.resetTransform();
    m_clipBounds = clip ? std::optional(clip->boundingRect()) : std::nullopt;
    if (clip) {
        // The painter rasterizes a clip as it fills a shape, and again whenever anti-aliasing is turned
        // on or off: anti-aliased, a star of 51 points over 8192 pixels took 3.6 s each time. So the clip
        // is anti-aliased within the budget alone, and what is drawn through a clip that is not, is not.
        const QPaintDevice* device = m_painter.device();
        const QRect whole = device ? QRect(0, 0, device->width(), device->height()) : QRect();
        m_clipAliased = m_aliased || !m_budget.antialias(*clip, true, QPen(Qt::NoPen), whole);
        m_clipWork = 0; // the clip's first rasterizing is paid for here
        antialias(smooth());
        const QPainterPath area = m_aliased ? onWholePixels(*clip) : *clip;
        // Aliased, a clip whose rows cross many edges costs the square of them (a zig-zag of 900 points
        // over 8192 pixels, 8.6 s), which the picture's work pays. (As a region of spans, it took Qt
        // gigabytes to fill through.)
        if (m_clipAliased) {
            const SpanFill::Crossings crossings = SpanFill::crossings(shapePolygons(area), whole);
            if (crossings.most > SpanFill::crowdedEdges)
                m_budget.work(double(crossings.most) * crossings.total * RenderBudget::clipCrossingWork);
        }
        m_painter.setClipPath(area);
        // Again at each change of anti-aliasing; Qt keeps a rectangle as it is.
        m_clipWork = asRectangle(area) ? 0 : RenderBudget::fillCost(area, whole);
    } else {
        m_clipAliased = false;
        m_clipWork = 0;
        m_painter.setClipping(false);
        antialias(smooth());
    }
}

QRect PainterTarget::drawnArea() const {
    const QPaintDevice* device = m_painter.device();
    const QRect whole = device ? QRect(0, 0, device->width(), device->height()) : QRect();
    return m_clipBounds ? pixelsWithin(*m_clipBounds, whole) : whole;
}

bool PainterTarget::applyRop2(int rop2, QPen& pen, QBrush& brush) {
    auto recolour = [&](const QColor& c) {
        pen.setColor(c);
        if (brush.style() != Qt::NoBrush)
            brush.setColor(c);
    };
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (rop2) {
    case 1: // R2_BLACK
        recolour(Qt::black);
        break;
    case 16: // R2_WHITE
        recolour(Qt::white);
        break;
    case 11: // R2_NOP
        return false;
    case 6: // R2_NOT
        mode = QPainter::RasterOp_NotDestination;
        break;
    case 7: // R2_XORPEN
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 9: // R2_MASKPEN
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 15: // R2_MERGEPEN
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case 4: // R2_NOTCOPYPEN
        mode = QPainter::RasterOp_NotSource;
        break;
    case 2: // R2_NOTMERGEPEN: not (pen or screen)
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    case 3: // R2_MASKNOTPEN: screen and not pen
        mode = QPainter::RasterOp_NotSourceAndDestination;
        break;
    case 5: // R2_MASKPENNOT: pen and not screen
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case 8: // R2_NOTMASKPEN: not (pen and screen)
        mode = QPainter::RasterOp_NotSourceOrNotDestination;
        break;
    case 10: // R2_NOTXORPEN: not (pen xor screen)
        mode = QPainter::RasterOp_NotSourceXorDestination;
        break;
    case 12: // R2_MERGENOTPEN: screen or not pen
        mode = QPainter::RasterOp_NotSourceOrDestination;
        break;
    case 14: // R2_MERGEPENNOT: pen or not screen
        mode = QPainter::RasterOp_SourceOrNotDestination;
        break;
    default:
        break;
    }
    m_painter.setCompositionMode(mode);
    return true;
}

void PainterTarget::drawPath(const QPainterPath& path, const MetafileStyle& style) {
    QPen pen = style.pen;
    QBrush brush = style.brush;
    if (!applyRop2(style.rop2, pen, brush))
        return;
    m_painter.resetTransform();
    const QRect drawn = drawnArea();
    const bool filled = brush.style() != Qt::NoBrush;
    const bool stroked = pen.style() != Qt::NoPen;
    const double penWidth = stroked ? std::max(1.0, pen.widthF()) : 0;
    const double reach =
        area(path.boundingRect().adjusted(-penWidth, -penWidth, penWidth, penWidth) & QRectF(drawn));
    // A rectangle on whole pixels looks the same anti-aliased or not, and is filled rectangle-fast.
    const std::optional<QRectF> rectangle = filled ? asRectangle(path) : std::nullopt;
    const std::optional<QRect> pixels = rectangle ? onPixelEdges(*rectangle) : std::nullopt;
    const bool square = pixels.has_value();
    if (square && !stroked && brush.style() == Qt::SolidPattern && coverWholly(*pixels, brush.color())) {
        m_budget.cover(reach, 0);
        m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        return;
    }
    drawCover();
    // Through a clip, a rectangle on whole pixels is drawn as the clip is: each change of anti-aliasing
    // makes the painter rasterize the clip again.
    const bool antialiased =
        smooth() && (square ? m_clipBounds.has_value() : m_budget.antialias(path, filled, pen, drawn));
    const double perPixel =
        pixelWork(filled ? brush : pen.brush(), m_painter.compositionMode(), antialiased && !square);
    const double strokeWork = stroked ? std::min(reach, path.length() * penWidth) : 0;
    m_budget.cover(reach, ((filled ? reach : 0) + strokeWork) * perPixel);
    antialias(antialiased);
    m_painter.setBackgroundMode(style.opaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter.setBackground(style.background);
    const QPainterPath shape = m_aliased ? onWholePixels(path) : path;
    if (square && brush.style() == Qt::SolidPattern)
        m_painter.fillRect(*pixels, brush.color());
    else if (filled)
        fill(shape, brush, antialiased);
    if (stroked) {
        // A hatched pen shows the background between its lines, as a hatched brush does; the painter's
        // background mode serves fills only.
        if (style.opaque && MetafileStyles::hatchIndex(pen.brush().style()) >= 0) {
            QPen under = pen;
            under.setBrush(style.background);
            stroke(shape, under, antialiased);
        }
        stroke(shape, pen, antialiased);
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    antialias(smooth());
}

void PainterTarget::antialias(bool on) {
    if (m_painter.testRenderHint(QPainter::Antialiasing) == on)
        return;
    m_budget.work(m_clipWork);
    m_painter.setRenderHint(QPainter::Antialiasing, on);
}

void PainterTarget::fill(const QPainterPath& shape, const QBrush& brush, bool antialiased) {
    if (!antialiased) {
        const std::vector<QPolygonF> polygons = shapePolygons(shape);
        const SpanFill::Crossings crossings = SpanFill::crossings(polygons, drawnArea());
        if (crossings.most > SpanFill::crowdedEdges) {
            m_budget.work(crossings.total * RenderBudget::crossingWork);
            SpanFill::fill(m_painter, polygons, shape.fillRule(), brush, drawnArea());
            return;
        }
    }
    m_painter.fillPath(shape, brush);
}

void PainterTarget::stroke(const QPainterPath& shape, const QPen& pen, bool antialiased) {
    // A wide pen's outline is filled as a shape, with the winding rule.
    if (!antialiased && pen.widthF() > 1 && RenderBudget::fewDashes(shape, pen)) {
        QPainterPathStroker stroker(pen);
        const std::vector<QPolygonF> polygons = shapePolygons(stroker.createStroke(shape));
        const SpanFill::Crossings crossings = SpanFill::crossings(polygons, drawnArea());
        if (crossings.most > SpanFill::crowdedEdges) {
            m_budget.work(crossings.total * RenderBudget::crossingWork);
            SpanFill::fill(m_painter, polygons, Qt::WindingFill, pen.brush(), drawnArea());
            return;
        }
    }
    m_painter.strokePath(shape, pen);
}

double PainterTarget::drawText(const MetafileText& t) {
    drawCover();
    const QString text = FacelessText::drawable(t.text);
    // Past the faces the picture's text may open, a text is not drawn; it still advances by its distances.
    const auto notDrawn = [&] {
        return t.advances.size() >= static_cast<std::size_t>(text.size())
                   ? std::accumulate(t.advances.begin(), t.advances.begin() + text.size(), 0.0)
                   : 0.0;
    };
    if (!m_budget.fontLooks(t.font, t.cellHeight > 0 ? QString() : text))
        return notDrawn();
    QFont font = t.font;
    if (t.cellHeight > 0) {
        // Asked for by cell height: the em is what remains once the font's own leading is taken out.
        const QFontMetricsF metrics(font);
        const double cell = metrics.ascent() + metrics.descent();
        if (cell > 0)
            font.setPixelSize(static_cast<int>(std::lround(
                std::clamp(font.pixelSize() * t.cellHeight / cell, 1.0, MetafileText::largestPixelSize))));
        if (!m_budget.fontLooks(font, text))
            return notDrawn();
    }
    const QFontMetricsF metrics(font);
    double width = 0;
    if (t.advances.size() >= static_cast<std::size_t>(text.size()) && !text.isEmpty())
        width = std::accumulate(t.advances.begin(), t.advances.begin() + text.size(), 0.0);
    else
        width = metrics.horizontalAdvance(text);

    m_painter.save();
    m_painter.resetTransform();
    if (t.opaqueRect)
        m_painter.fillRect(*t.opaqueRect, t.background);
    if (t.clipRect)
        m_painter.setClipRect(*t.clipRect, Qt::IntersectClip);
    // The baseline on a whole row of pixels, as GDI puts the reference point on its device's pixels and
    // keeps its fonts' ascent and descent in whole pixels: a copy whose reference point moved by a
    // rounding of its units then draws on the same rows. (Across, the characters' own advances place
    // them between pixels.)
    m_painter.translate(t.origin.x(), std::round(t.origin.y()));
    m_painter.rotate(-t.angle);
    double x = 0;
    switch (t.align & 6) {
    case 2: // TA_RIGHT
        x = -width;
        break;
    case 6: // TA_CENTER
        x = -width / 2;
        break;
    default:
        break;
    }
    double baseline = std::round(metrics.ascent()); // TA_TOP
    if ((t.align & 24) == 24)
        baseline = 0;
    else if (t.align & 8)
        baseline = -std::round(metrics.descent());
    if (t.opaque && !t.opaqueRect)
        m_painter.fillRect(QRectF(x, baseline - metrics.ascent(), width, metrics.height()), t.background);
    m_painter.setFont(font);
    m_painter.setPen(t.color);
    // Each glyph costs its em square: past the record's share the rest of the run is not drawn.
    const qsizetype drawn = m_budget.glyphs(text.size(), font.pixelSize());
    // Their work is the glyphs' own share (RenderBudget::glyphs), not the picture's.
    m_budget.cover(double(drawn) * font.pixelSize() * font.pixelSize(), 0);
    if (ShapedText::needed(text, t.rightToLeft)) {
        const ShapedText shaped(text.left(drawn), font, t.rightToLeft, t.advances);
        // A right-to-left text cut short by the budget keeps its start, at the right.
        const double left = t.rightToLeft ? x + width - shaped.width() : x;
        for (const QGlyphRun& run : shaped.glyphs())
            m_painter.drawGlyphRun(QPointF(left, baseline), run);
    } else if (t.advances.size() >= static_cast<std::size_t>(text.size())) {
        double at = x;
        for (qsizetype i = 0; i < drawn; ++i) {
            m_painter.drawText(QPointF(at, baseline), QString(text[i]));
            at += t.advances[static_cast<std::size_t>(i)];
        }
    } else {
        m_painter.drawText(QPointF(x, baseline), text.left(drawn));
    }
    m_painter.restore();
    return width;
}

void PainterTarget::drawImage(const MetafileImage& image) {
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (image.rop) {
    case 0x008800C6: // SRCAND
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 0x00EE0086: // SRCPAINT
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    case 0x00660046: // SRCINVERT
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 0x00330008: // NOTSRCCOPY
        mode = QPainter::RasterOp_NotSource;
        break;
    case 0x00440328: // SRCERASE
        mode = QPainter::RasterOp_SourceAndNotDestination;
        break;
    case 0x001100A6: // NOTSRCERASE
        mode = QPainter::RasterOp_NotSourceAndNotDestination;
        break;
    default:
        break;
    }
    const QRectF placed = image.toOutput.mapRect(QRectF(QPointF(0, 0), QSizeF(image.source.size())));
    const double covered = area(placed & QRectF(drawnArea()));
    // Stretched upright onto whole pixels, a bitmap looks the same anti-aliased or not; one opaque pixel
    // so copied is a rectangle of its colour.
    const std::optional<QRect> pixels =
        image.toOutput.type() <= QTransform::TxScale ? onPixelEdges(placed) : std::nullopt;
    const bool square = pixels.has_value();
    if (square && mode == QPainter::CompositionMode_SourceOver && image.opacity == 1 &&
        image.source.size() == QSize(1, 1) && image.image.rect().contains(image.source)) {
        const QColor colour = image.image.pixelColor(image.source.topLeft());
        if (colour.alpha() == 255) {
            if (coverWholly(*pixels, colour)) {
                m_budget.cover(covered, 0);
                return;
            }
            drawCover();
            m_budget.cover(covered);
            m_painter.save();
            m_painter.resetTransform();
            m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_painter.fillRect(*pixels, colour);
            m_painter.restore();
            return;
        }
    }
    drawCover();
    // The painter fills the bitmap's outline, as it fills a shape: anti-aliased, it walks every row of
    // the outline's edges, however far a turned bitmap reaches past the picture.
    QPainterPath outline;
    outline.addPolygon(image.toOutput.map(QPolygonF(QRectF(QPointF(0, 0), QSizeF(image.source.size())))));
    outline.closeSubpath();
    const bool antialiased =
        smooth() && !square && m_budget.antialias(outline, true, QPen(Qt::NoPen), drawnArea());
    m_budget.cover(covered, covered * pixelWork(QBrush(Qt::SolidPattern), mode, antialiased) *
                                (image.opacity < 1 ? RenderBudget::rasterOpPixel : 1));
    m_painter.save();
    antialias(antialiased);
    m_painter.setTransform(image.toOutput);
    m_painter.setCompositionMode(mode);
    m_painter.setOpacity(image.opacity);
    m_painter.drawImage(QPointF(0, 0), image.image, image.source);
    m_painter.restore();
}

void PainterTarget::drawGradient(const QRectF& rect, const QTransform& toOutput, bool vertical,
                                 const QColor& from, const QColor& to) {
    drawCover();
    const double covered = area(toOutput.mapRect(rect) & QRectF(drawnArea()));
    m_budget.cover(covered, covered * RenderBudget::antialiasedPixel);
    QLinearGradient gradient(toOutput.map(rect.topLeft()),
                             toOutput.map(vertical ? rect.bottomLeft() : rect.topRight()));
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    m_painter.save();
    m_painter.resetTransform();
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(gradient);
    m_painter.drawPolygon(toOutput.map(QPolygonF(rect)));
    m_painter.restore();
}

void PainterTarget::drawShadedTriangle(const MetafileTriangle& triangle) {
    if (!TriangleShading::placed(triangle))
        return;
    MetafileTriangle t = triangle;
    if (m_aliased)
        for (QPointF& p : t.corners)
            p = QPointF(std::round(p.x()), std::round(p.y()));
    const TriangleSpans spans(t.corners);
    const QRect box = spans.within(drawnArea());
    if (box.isEmpty())
        return;
    drawCover();
    m_budget.cover(double(box.width()) * double(box.height()),
                   double(box.width()) * double(box.height()) * RenderBudget::shadedPixel);
    // Band by band: the colours of the pixels that the triangle holds in each row of the band, in an
    // image that then fills exactly those pixels, through a polygon of whole pixels that steps from row
    // to row (so that the painter's own rounding of a slanted side cannot leave a gap between two
    // triangles). Rows of colours are worked out in blocks of 8 pixels.
    const TriangleShading shading(t);
    const int width = (box.width() + 7) / 8 * 8 + 8;
    const int rows = std::clamp(bandPixels / width, 1, box.height());
    // The brush shares the pixels, which are written through their own pointer: written through the
    // image, they would be copied for each band the brush of the one before still shares.
    std::vector<QRgb> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows));
    const QImage band(reinterpret_cast<const uchar*>(pixels.data()), width, rows, width * 4,
                      QImage::Format_RGB32);
    std::vector<std::pair<int, int>> runs(static_cast<std::size_t>(rows));
    m_painter.save();
    m_painter.resetTransform();
    m_painter.setRenderHint(QPainter::Antialiasing, false);
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int top = box.top(); top <= box.bottom(); top += rows) {
        const int count = std::min(rows, box.bottom() + 1 - top);
        bool any = false;
        for (int i = 0; i < count; ++i) {
            const auto [first, end] = spans.row(top + i, box.left(), box.right() + 1);
            runs[static_cast<std::size_t>(i)] = {first, end};
            if (first == end)
                continue;
            any = true;
            // From a whole block of the band's row, which the vector stores take best.
            const int from = box.left() + (first - box.left()) / 8 * 8;
            shading.fillRow(pixels.data() + static_cast<std::size_t>(i) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(from - box.left()),
                            (end - from + 7) / 8 * 8, QPointF(from + 0.5, top + i + 0.5));
        }
        if (!any)
            continue;
        QPolygonF steps;
        for (int i = 0; i < count; ++i)
            steps << QPointF(runs[static_cast<std::size_t>(i)].first, top + i)
                  << QPointF(runs[static_cast<std::size_t>(i)].first, top + i + 1);
        for (int i = count - 1; i >= 0; --i)
            steps << QPointF(runs[static_cast<std::size_t>(i)].second, top + i + 1)
                  << QPointF(runs[static_cast<std::size_t>(i)].second, top + i);
        QBrush brush(band);
        brush.setTransform(QTransform::fromTranslate(box.left(), top));
        QPainterPath path;
        path.addPolygon(steps);
        path.closeSubpath();
        m_painter.fillPath(path, brush);
    }
    m_painter.restore();
}
