// The metafile interpreter's text and bitmaps: a text run laid out in the selected font and handed to the
// target, bitmaps cut to their source and mapped onto their destination, and gradients. Mapping, states,
// lines, shapes, paths and clipping are in MetafileInterpreter.cpp.
#include "metafile/MetafileInterpreter.h"
#include "metafile/SideOrder.h"

#include <QFont>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <utility>

void MetafileInterpreter::textOut(QPointF reference, const QString& text, std::uint32_t options,
                                  std::optional<QRectF> box, const std::vector<double>& advances) {
    const bool updateCp = (m_dc.textAlign & metafile::TaUpdateCp) != 0;
    if (updateCp)
        reference = m_dc.position;
    const QTransform t = toOutput();
    const double xScale = std::hypot(t.m11(), t.m12());
    const double yScale = std::hypot(t.m21(), t.m22());
    const MetafileFont& f = m_dc.font;

    MetafileText run;
    run.origin = t.map(reference);
    run.text = text;
    double height = std::abs(f.height) * yScale;
    if (f.height == 0)
        height = 16; // the system font's height at 96 dpi
    run.cellHeight = f.height > 0 ? height : 0;
    QFont font(f.face.isEmpty() ? QStringLiteral("Arial") : f.face);
    // Held to the sizes before it is rounded: a font scaled past them would not round to a number.
    font.setPixelSize(static_cast<int>(std::lround(std::clamp(height, 1.0, MetafileText::largestPixelSize))));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(f.weight == 0 ? 400 : f.weight, 1, 1000)));
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeOut);
    run.font = font;
    run.angle = f.escapement / 10.0 + qRadiansToDegrees(std::atan2(-t.m12(), t.m11()));
    run.advances.reserve(advances.size());
    for (double d : advances)
        run.advances.push_back(d * xScale);
    run.align = m_dc.textAlign;
    run.rightToLeft = (m_dc.textAlign & metafile::TaRtlReading) || (options & 0x80); // ETO_RTLREADING
    run.color = m_dc.textColor;
    run.opaque = m_dc.bkMode == metafile::Opaque;
    run.background = m_dc.bkColor;
    if (box && (options & 2))
        run.opaqueRect = t.mapRect(box->normalized());
    if (box && (options & 4))
        run.clipRect = t.mapRect(box->normalized());
    const double advance = m_target.drawText(run);
    if (updateCp && xScale > 0)
        m_dc.position.rx() += advance / xScale;
}

void MetafileInterpreter::bitmap(const QRectF& destination, const QImage& image, const QRect& source,
                                 std::uint32_t rop, double opacity) {
    if (image.isNull() || source.isEmpty()) {
        patBlt(destination, rop);
        return;
    }
    // Only the part of the source inside the bitmap is drawn, onto its share of the destination: a
    // record may name a source rectangle of any size, and a target that copies it out would otherwise
    // make an image that large.
    const QRect kept = source & image.rect();
    if (kept.isEmpty())
        return;
    const double sx = destination.width() / source.width();
    const double sy = destination.height() / source.height();
    MetafileImage blit;
    blit.image = image;
    blit.source = kept;
    blit.rop = rop;
    blit.opacity = opacity;
    blit.toOutput = QTransform::fromScale(sx, sy) *
                    QTransform::fromTranslate(destination.x() + (kept.x() - source.x()) * sx,
                                              destination.y() + (kept.y() - source.y()) * sy) *
                    toOutput();
    m_target.drawImage(blit);
}

void MetafileInterpreter::gradientRects(
    const std::vector<std::pair<QRectF, std::pair<QColor, QColor>>>& rects, bool vertical) {
    for (const auto& [rect, colors] : rects)
        m_target.drawGradient(rect.normalized(), toOutput(), vertical, colors.first, colors.second);
}

void MetafileInterpreter::gradientTriangles(const std::vector<MetafileTriangle>& triangles) {
    // A side by its two ends, in one order whichever triangle it belongs to.
    auto side = [](const MetafileTriangle& triangle, std::size_t i) {
        QPointF p = triangle.corners[i];
        QPointF q = triangle.corners[(i + 1) % 3];
        if (SideOrder::before(q, p))
            std::swap(p, q);
        return std::array<double, 4>{p.x(), p.y(), q.x(), q.y()};
    };
    // The third corners of the first two triangles that have each side.
    std::map<std::array<double, 4>, std::vector<QPointF>> thirdCorners;
    for (const MetafileTriangle& triangle : triangles)
        for (std::size_t i = 0; i < 3; ++i) {
            std::vector<QPointF>& corners = thirdCorners[side(triangle, i)];
            if (corners.size() < 2)
                corners.push_back(triangle.corners[(i + 2) % 3]);
        }
    const QTransform t = toOutput();
    for (MetafileTriangle triangle : triangles) {
        for (std::size_t i = 0; i < 3; ++i) {
            const std::vector<QPointF>& corners = thirdCorners[side(triangle, i)];
            const QPointF own = triangle.corners[(i + 2) % 3];
            for (const QPointF& corner : corners)
                if (corner != own)
                    triangle.beyond[i] = t.map(corner);
        }
        for (QPointF& corner : triangle.corners)
            corner = t.map(corner);
        m_target.drawShadedTriangle(triangle);
    }
}
