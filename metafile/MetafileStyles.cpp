#include "metafile/MetafileStyles.h"

#include <algorithm>
#include <array>

namespace {

// HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL (falling), HS_BDIAGONAL (rising), HS_CROSS, HS_DIAGCROSS.
constexpr std::array<Qt::BrushStyle, 6> hatches{Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};

} // namespace

QPen MetafileStyles::pen(const MetafilePen& p, double scale, double widest, double miterLimit) {
    const std::uint32_t kind = p.style & 0x0F;
    if (kind == 5) // PS_NULL
        return QPen(Qt::NoPen);
    double width = std::min(p.cosmetic ? 0 : p.width * scale, widest);
    if (width < 1)
        width = 0; // one pixel, as GDI draws a pen narrower than a pixel
    QPen pen(p.color, width);
    switch (p.style & 0x0F00) {
    case 0x0100:
        pen.setCapStyle(Qt::SquareCap);
        break;
    case 0x0200:
        pen.setCapStyle(Qt::FlatCap);
        break;
    default:
        pen.setCapStyle(Qt::RoundCap);
        break;
    }
    switch (p.style & 0xF000) {
    case 0x1000:
        pen.setJoinStyle(Qt::BevelJoin);
        break;
    case 0x2000:
        pen.setJoinStyle(Qt::MiterJoin);
        pen.setMiterLimit(miterLimit);
        break;
    default:
        pen.setJoinStyle(Qt::RoundJoin);
        break;
    }
    // Dash lengths in pen widths (Qt's unit); a pen of one pixel or less takes GDI's pixel lengths.
    const bool thin = width <= 1;
    // A pen made by CreatePen (not geometric) draws its dashes only while it is one pixel wide at most:
    // wider, GDI draws it solid.
    const bool geometric = (p.style & 0x000F0000) == 0x00010000;
    if (!geometric && !thin && kind >= 1 && kind <= 4)
        return pen;
    switch (kind) {
    case 1:
        pen.setDashPattern(thin ? QList<qreal>{18, 6} : QList<qreal>{3, 1});
        break;
    case 2:
    case 8:
        pen.setDashPattern(thin ? QList<qreal>{3, 3} : QList<qreal>{1, 1});
        break;
    case 3:
        pen.setDashPattern(thin ? QList<qreal>{9, 6, 3, 6} : QList<qreal>{3, 1, 1, 1});
        break;
    case 4:
        pen.setDashPattern(thin ? QList<qreal>{9, 3, 3, 3, 3, 3} : QList<qreal>{3, 1, 1, 1, 1, 1});
        break;
    case 7: {
        // A cosmetic pen's lengths are device pixels, a geometric pen's logical units.
        QList<qreal> dashes;
        const double pixelsPerUnit = p.cosmetic ? 1.0 : scale;
        for (double d : p.dashes)
            dashes.push_back(std::max(d * pixelsPerUnit / std::max(width, 1.0), 0.1));
        if (dashes.size() % 2 != 0)
            dashes.push_back(dashes.back());
        if (!dashes.isEmpty() && dashes.size() <= 32)
            pen.setDashPattern(dashes);
        break;
    }
    default:
        break;
    }
    return pen;
}

QBrush MetafileStyles::brush(const MetafileBrush& b) {
    switch (b.style) {
    case 0:
        return QBrush(b.color);
    case 2:
        return QBrush(b.color, b.hatch < hatches.size() ? hatches[b.hatch] : Qt::SolidPattern);
    case 3:
    case 5:
    case 6:
        if (!b.pattern.isNull())
            return QBrush(b.pattern);
        return QBrush(b.color);
    default:
        return QBrush(Qt::NoBrush);
    }
}

int MetafileStyles::hatchIndex(Qt::BrushStyle style) {
    const auto found = std::find(hatches.begin(), hatches.end(), style);
    return found == hatches.end() ? -1 : static_cast<int>(found - hatches.begin());
}
