// The enhanced-metafile player's bitmap and text records: the bitmap's source cut to what the record can
// name, the text decoded in its character set. States, objects and shapes are in EmfPlayer.cpp.
#include "formats/EmfFormat.h"
#include "metafile/CodePage.h"
#include "metafile/EmfFields.h"
#include "metafile/EmfPlayer.h"

#include <cmath>
#include <cstdint>
#include <optional>

using formats::MetafileRecord;
namespace emr = formats::emr;

namespace {

// The source rectangle of a bitmap record from its 32-bit fields, or none when an edge lies past 2^30
// pixels: no bitmap reaches that far, and a QRect could not even hold the sum.
std::optional<QRect> sourceRect(std::int64_t x, std::int64_t y, std::int64_t width, std::int64_t height) {
    constexpr std::int64_t limit = std::int64_t{1} << 30;
    for (const std::int64_t v : {x, y, width, height, x + width, y + height})
        if (v < -limit || v > limit)
            return std::nullopt;
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width), static_cast<int>(height));
}

// The source rectangle in the bitmap's pixels: the record gives it in the source context's logical
// units, which its xformSrc maps onto the bitmap. A transform that turns, skews, flattens or is not finite
// is left aside, as is a result past 2^30 pixels (sourceRect's limits).
std::optional<QRect> sourceInBitmap(std::optional<QRect> logical, const QTransform& xformSrc) {
    if (!logical || xformSrc.isIdentity())
        return logical;
    for (double v : {xformSrc.m11(), xformSrc.m22(), xformSrc.dx(), xformSrc.dy()})
        if (!std::isfinite(v))
            return logical;
    if (xformSrc.m12() != 0 || xformSrc.m21() != 0 || xformSrc.m11() == 0 || xformSrc.m22() == 0)
        return logical;
    const QRectF mapped = xformSrc.mapRect(QRectF(*logical));
    constexpr double limit = double(1 << 30);
    for (double v : {mapped.left(), mapped.top(), mapped.right(), mapped.bottom()})
        if (std::abs(v) > limit)
            return std::nullopt;
    // The size too within the limit: edges at -2^30 and 2^30 are 2^31 apart.
    const std::int64_t left = std::llround(mapped.left());
    const std::int64_t top = std::llround(mapped.top());
    return sourceRect(left, top, std::llround(mapped.right()) - left, std::llround(mapped.bottom()) - top);
}

} // namespace

bool EmfPlayer::playBitmap(const MetafileRecord& r) {
    switch (r.type) {
    case emr::BitBlt:
    case emr::StretchBlt:
    case emr::AlphaBlend:
    case emr::TransparentBlt: {
        const QRectF destination(r.i32(16), r.i32(20), r.i32(24), r.i32(28));
        const std::uint32_t rop = r.u32(32);
        const bool stretch = r.type != emr::BitBlt;
        const std::optional<QRect> source =
            sourceInBitmap(sourceRect(r.i32(36), r.i32(40), stretch ? r.i32(92) : r.i32(24),
                                      stretch ? r.i32(96) : r.i32(28)),
                           EmfFields::xform(r, 44));
        if (r.u32(80) == 0) {
            if (r.type == emr::BitBlt || r.type == emr::StretchBlt)
                patBlt(destination, rop);
            break;
        }
        const bool alpha = r.type == emr::AlphaBlend && ((rop >> 24) & 1);
        QImage image = recordImage(r, 76, 84, alpha);
        if (image.isNull() || !source)
            break;
        if (r.type == emr::AlphaBlend) {
            bitmap(destination, image, *source, 0x00CC0020, ((rop >> 16) & 0xFF) / 255.0);
        } else if (r.type == emr::TransparentBlt) {
            // The colour given in place of the raster operation shows the page through.
            const QRgb key = metafileColor(rop).rgb();
            image = image.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
                for (int x = 0; x < image.width(); ++x)
                    row[x] = (row[x] & 0xFFFFFF) == (key & 0xFFFFFF) ? 0 : row[x];
            }
            bitmap(destination, image.convertToFormat(QImage::Format_ARGB32_Premultiplied), *source,
                   0x00CC0020);
        } else {
            bitmap(destination, image, *source, rop);
        }
        break;
    }
    case emr::StretchDiBits:
    case emr::SetDiBitsToDevice: {
        const bool stretch = r.type == emr::StretchDiBits;
        const int cxSrc = r.i32(32);
        const int cySrc = r.i32(36);
        const QRectF destination(r.i32(16), r.i32(20), stretch ? r.i32(64) : cxSrc,
                                 stretch ? r.i32(68) : cySrc);
        const std::uint32_t rop = stretch ? r.u32(60) : 0x00CC0020;
        const QImage image = recordImage(r, 40, 48);
        if (image.isNull()) {
            if (stretch && r.u32(44) == 0)
                patBlt(destination, rop);
            break;
        }
        // The source rectangle counts rows from the bottom of a bottom-up bitmap.
        const std::uint32_t infoOffset = r.u32(40);
        const bool topDown = r.u32(44) >= 12 && r.u32(infoOffset - 8) >= 40 && r.i32(infoOffset - 8 + 8) < 0;
        const std::int64_t top = topDown ? r.i32(28) : std::int64_t{image.height()} - r.i32(28) - cySrc;
        if (const std::optional<QRect> source = sourceRect(r.i32(24), top, cxSrc, cySrc))
            bitmap(destination, image, *source, rop);
        break;
    }
    default:
        return false;
    }
    return true;
}

void EmfPlayer::playText(const MetafileRecord& r, std::size_t at, bool wide) {
    const QPointF reference = EmfFields::point(r, at);
    const std::uint32_t count = r.u32(at + 8);
    const std::uint32_t stringOffset = r.u32(at + 12);
    const std::uint32_t options = r.u32(at + 16);
    const QRectF box = EmfFields::rect(r, at + 20);
    const std::uint32_t dxOffset = r.u32(at + 36);
    const std::size_t charSize = wide ? 2 : 1;
    if (stringOffset < 8 || count > r.params.size() ||
        !r.fits(stringOffset - 8, std::size_t{count} * charSize))
        return;
    std::vector<double> advances;
    const std::size_t step = (options & 0x2000) ? 8 : 4; // ETO_PDY: x and y advances
    if (dxOffset >= 8 && r.fits(dxOffset - 8, std::size_t{count} * step)) {
        advances.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            advances.push_back(r.i32(dxOffset - 8 + i * step));
    }
    const bool hasBox = (options & 0x0100) == 0 && box.width() != 0 && box.height() != 0; // not ETO_NO_RECT
    const std::optional<QRectF> kept = hasBox ? std::optional(box) : std::nullopt;
    if (wide) {
        QString text;
        text.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i)
            text.append(QChar(r.u16(stringOffset - 8 + 2 * std::size_t{i})));
        textOut(reference, text, options, kept, advances);
        return;
    }
    // Bytes in the character set of the selected font.
    const CodePage::Decoded text = CodePage::decode(r.bytes(stringOffset - 8, count),
                                                    CodePage::textCharSet(m_dc.font.charSet, m_dc.font.face));
    textOut(reference, text.text, options, kept, CodePage::unitAdvances(text, advances));
}

void EmfPlayer::playSmallText(const MetafileRecord& r) {
    const QPointF reference = EmfFields::point(r, 0);
    const std::uint32_t count = r.u32(8);
    const std::uint32_t options = r.u32(12);
    const bool hasBox = (options & 0x0100) == 0;
    const bool narrow = (options & 0x0200) != 0; // ETO_SMALL_CHARS
    const std::size_t textAt = hasBox ? 44 : 28;
    if (count > r.params.size() || !r.fits(textAt, std::size_t{count} * (narrow ? 1 : 2)))
        return;
    QString text;
    for (std::uint32_t i = 0; i < count; ++i)
        text.append(QChar(narrow ? char16_t(r.u8(textAt + i)) : r.u16(textAt + 2 * std::size_t{i})));
    textOut(reference, text, options, hasBox ? std::optional(EmfFields::rect(r, 28)) : std::nullopt, {});
}
