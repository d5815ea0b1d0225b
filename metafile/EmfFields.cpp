#include "metafile/EmfFields.h"

using formats::MetafileRecord;

QPointF EmfFields::point(const MetafileRecord& r, std::size_t at) {
    return QPointF(r.i32(at), r.i32(at + 4));
}

QRectF EmfFields::rect(const MetafileRecord& r, std::size_t at) {
    const double left = r.i32(at);
    const double top = r.i32(at + 4);
    return QRectF(left, top, r.i32(at + 8) - left, r.i32(at + 12) - top);
}

QPolygonF EmfFields::points(const MetafileRecord& r, std::size_t at, std::uint64_t count, bool small) {
    const std::size_t size = small ? 4 : 8;
    if (count > r.params.size() / size || !r.fits(at, count * size))
        return {};
    QPolygonF result;
    result.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t p = at + i * size;
        result.append(small ? QPointF(r.i16(p), r.i16(p + 2)) : QPointF(r.i32(p), r.i32(p + 4)));
    }
    return result;
}

std::vector<QPolygonF> EmfFields::polyPolygons(const MetafileRecord& r, bool small) {
    const std::uint32_t polys = r.u32(16);
    const std::uint64_t total = r.u32(20);
    std::vector<QPolygonF> result;
    if (polys > r.params.size() / 4 || !r.fits(24, std::size_t{polys} * 4))
        return result;
    const QPolygonF all = EmfFields::points(r, 24 + std::size_t{polys} * 4, total, small);
    std::uint64_t used = 0;
    for (std::uint32_t i = 0; i < polys; ++i) {
        const std::uint32_t n = r.u32(24 + std::size_t{i} * 4);
        if (n > static_cast<std::uint64_t>(all.size()) - used)
            break;
        result.push_back(all.mid(static_cast<qsizetype>(used), n));
        used += n;
    }
    return result;
}

std::vector<QRectF> EmfFields::regionRects(const MetafileRecord& r, std::size_t at, std::uint32_t dataSize) {
    std::vector<QRectF> rects;
    if (dataSize < 32 || !r.fits(at, dataSize))
        return rects;
    const std::uint32_t count = r.u32(at + 8);
    if (count > (dataSize - 32) / 16)
        return rects;
    rects.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
        rects.push_back(rect(r, at + 32 + std::size_t{i} * 16));
    return rects;
}

QString EmfFields::faceName(const MetafileRecord& r, std::size_t at, bool wide) {
    QString face;
    for (std::size_t i = 0; i < 32; ++i) {
        const char16_t c = wide ? r.u16(at + 2 * i) : r.u8(at + i);
        if (c == 0)
            break;
        face.append(QChar(c));
    }
    return face;
}

MetafileFont EmfFields::logFont(const MetafileRecord& r, std::size_t at) {
    MetafileFont font;
    font.height = r.i32(at);
    font.width = r.i32(at + 4);
    font.escapement = r.i32(at + 8);
    font.weight = r.i32(at + 16);
    font.italic = r.u8(at + 20) != 0;
    font.underline = r.u8(at + 21) != 0;
    font.strikeOut = r.u8(at + 22) != 0;
    font.charSet = r.u8(at + 23);
    font.face = faceName(r, at + 28, true);
    return font;
}

std::optional<MetafileObject> EmfFields::stockObject(std::uint32_t number) {
    auto brush = [](std::uint32_t style, int grey) {
        MetafileBrush b;
        b.style = style;
        b.color = QColor(grey, grey, grey);
        return MetafileObject(b);
    };
    auto pen = [](std::uint32_t style, QColor color) {
        MetafilePen p;
        p.style = style;
        p.color = color;
        return MetafileObject(p);
    };
    switch (number) {
    case 0:
        return brush(0, 255);
    case 1:
        return brush(0, 192);
    case 2:
        return brush(0, 128);
    case 3:
        return brush(0, 64);
    case 4:
        return brush(0, 0);
    case 5:
        return brush(1, 0);
    case 6:
        return pen(0, Qt::white);
    case 7:
        return pen(0, Qt::black);
    case 8:
        return pen(5, Qt::black);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 16:
    case 17: {
        MetafileFont font;
        font.height = number == 17 ? -11 : 16;
        font.face = number == 10 || number == 11 || number == 16 ? QStringLiteral("Courier New")
                                                                 : QStringLiteral("Arial");
        return MetafileObject(font);
    }
    case 18:
        return brush(0, 255);
    case 19:
        return pen(0, Qt::black);
    default:
        return std::nullopt;
    }
}

QTransform EmfFields::xform(const MetafileRecord& r, std::size_t at) {
    return QTransform(r.f32(at), r.f32(at + 4), r.f32(at + 8), r.f32(at + 12), r.f32(at + 16),
                      r.f32(at + 20));
}
