#include "metafile/WmfPlayer.h"

#include "formats/PictureLimits.h"
#include "formats/WmfFormat.h"
#include "metafile/Bitmap16.h"
#include "metafile/BitmapAllowance.h"
#include "metafile/CodePage.h"
#include "metafile/MetafileBitmap.h"
#include "metafile/MonochromePattern.h"
#include "metafile/PainterTarget.h"
#include "metafile/RenderOnWhite.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <utility>

using formats::MetafileRecord;
namespace wmr = formats::wmr;

namespace {

// Pixels of all the bitmaps of one picture together, no more than the largest picture.
constexpr std::uint64_t pixelBudget = formats::maxPicturePixels;
// A file announcing more slots than this still plays; objects past them are not kept.
constexpr std::size_t maxObjects = 65535;

// Windows-metafile parameters run backwards: the last coordinate of a rectangle comes first.
QRectF rect16(const MetafileRecord& r, std::size_t at) {
    const double bottom = r.i16(at);
    const double right = r.i16(at + 2);
    const double top = r.i16(at + 4);
    const double left = r.i16(at + 6);
    return QRectF(left, top, right - left, bottom - top);
}

QPointF pointYX(const MetafileRecord& r, std::size_t at) {
    return QPointF(r.i16(at + 2), r.i16(at));
}

QPolygonF points16(const MetafileRecord& r, std::size_t at, std::size_t count) {
    if (count > r.params.size() / 4 || !r.fits(at, count * 4))
        return {};
    QPolygonF result;
    result.reserve(static_cast<qsizetype>(count));
    for (std::size_t i = 0; i < count; ++i)
        result.append(QPointF(r.i16(at + 4 * i), r.i16(at + 4 * i + 2)));
    return result;
}

} // namespace

QSize WmfPlayer::pictureSize(const formats::WmfPlaceableHeader& p) {
    const double inch = p.unitsPerInch == 0 ? 96 : p.unitsPerInch;
    const double width = std::abs(double(p.right) - p.left) * 96 / inch;
    const double height = std::abs(double(p.bottom) - p.top) * 96 / inch;
    return QSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}

MetafileRender WmfPlayer::render(const formats::WmfReader& wmf, QImage frame) {
    return renderOnWhite<WmfPlayer>(wmf, pictureSize(wmf.placeable()), std::move(frame));
}

WmfPlayer::WmfPlayer(const formats::WmfReader& wmf, MetafileTarget& target, QSize size)
    : MetafileInterpreter(target, QTransform(), QRectF(QPointF(0, 0), QSizeF(size)),
                          QPointF(96 / 25.4, 96 / 25.4))
    , m_wmf(wmf)
    , m_objects(std::min<std::size_t>(wmf.header().objectCount, maxObjects))
    , m_pixelBudget(pixelBudget) {
    const formats::WmfPlaceableHeader& p = wmf.placeable();
    m_dc.mapMode = metafile::MmAnisotropic;
    m_dc.windowOrg = QPointF(p.left, p.top);
    m_dc.windowExt = QSizeF(double(p.right) - p.left, double(p.bottom) - p.top);
    m_dc.viewportExt = QSizeF(size);
}

void WmfPlayer::play() {
    m_wmf.forEachRecord([this](const MetafileRecord& r) {
        if (r.type == wmr::Eof || !takeRecord())
            return false;
        playRecord(r);
        return true;
    });
}

void WmfPlayer::playRecord(const MetafileRecord& r) {
    if (!playState(r) && !playObject(r) && !playShape(r) && !playBitmap(r))
        if (r.type == wmr::TextOut || r.type == wmr::ExtTextOut)
            playText(r);
}

bool WmfPlayer::playState(const MetafileRecord& r) {
    switch (r.type) {
    case wmr::SetWindowOrg:
        m_dc.windowOrg = pointYX(r, 0);
        break;
    case wmr::SetWindowExt:
        m_dc.windowExt = QSizeF(r.i16(2), r.i16(0));
        break;
    case wmr::OffsetWindowOrg:
        m_dc.windowOrg += pointYX(r, 0);
        break;
    case wmr::ScaleWindowExt:
        scaleWindowExt(r.i16(6), r.i16(4), r.i16(2), r.i16(0));
        break;
    case wmr::SetMapMode:
    case wmr::SetViewportOrg:
    case wmr::SetViewportExt:
    case wmr::OffsetViewportOrg:
    case wmr::ScaleViewportExt:
        break; // the placement owns the viewport
    case wmr::SaveDc:
        saveDc();
        break;
    case wmr::RestoreDc:
        restoreDc(r.i16(0));
        break;
    case wmr::SetBkMode:
        m_dc.bkMode = r.u16(0);
        break;
    case wmr::SetPolyFillMode:
        m_dc.polyFillMode = r.u16(0);
        break;
    case wmr::SetRop2:
        m_dc.rop2 = r.u16(0);
        break;
    case wmr::SetTextAlign:
        m_dc.textAlign = r.u16(0);
        break;
    case wmr::SetTextColor:
        m_dc.textColor = metafileColor(r.u32(0));
        break;
    case wmr::SetBkColor:
        m_dc.bkColor = metafileColor(r.u32(0));
        break;
    case wmr::MoveTo:
        moveTo(pointYX(r, 0));
        break;
    case wmr::IntersectClipRect:
        intersectClipRect(rect16(r, 0));
        break;
    case wmr::ExcludeClipRect:
        excludeClipRect(rect16(r, 0));
        break;
    case wmr::OffsetClipRgn:
        offsetClip(pointYX(r, 0));
        break;
    case wmr::SelectClipRegion:
        if (r.u16(0) == 0)
            selectClipRects({}, 5);
        break;
    default:
        return false;
    }
    return true;
}

template <typename Object> void WmfPlayer::addObject(Object object) {
    for (auto& slot : m_objects) {
        if (!slot) {
            slot = std::move(object);
            return;
        }
    }
}

bool WmfPlayer::playObject(const MetafileRecord& r) {
    switch (r.type) {
    case wmr::SelectObject: {
        const std::size_t index = r.u16(0);
        if (index >= m_objects.size() || !m_objects[index])
            break;
        selectObject(*m_objects[index]);
        break;
    }
    case wmr::DeleteObject: {
        const std::size_t index = r.u16(0);
        if (index < m_objects.size())
            m_objects[index].reset();
        break;
    }
    case wmr::CreatePenIndirect: {
        MetafilePen pen;
        pen.style = r.u16(0);
        pen.width = std::abs(r.i16(2));
        pen.cosmetic = pen.width == 0;
        pen.color = metafileColor(r.u32(6));
        addObject(pen);
        break;
    }
    case wmr::CreateBrushIndirect: {
        MetafileBrush brush;
        brush.style = r.u16(0);
        brush.color = metafileColor(r.u32(2));
        brush.hatch = r.u16(6);
        addObject(brush);
        break;
    }
    case wmr::DibCreatePatternBrush: {
        MetafileBrush brush;
        brush.style = 5;
        brush.pattern = BitmapAllowance::decodePacked(
            r.params.subspan(std::min<std::size_t>(4, r.params.size())), m_pixelBudget);
        addObject(brush);
        break;
    }
    case wmr::CreateFontIndirect: {
        MetafileFont font;
        font.height = r.i16(0);
        font.width = r.i16(2);
        font.escapement = r.i16(4);
        font.weight = r.i16(8);
        font.italic = r.u8(10) != 0;
        font.underline = r.u8(11) != 0;
        font.strikeOut = r.u8(12) != 0;
        font.charSet = r.u8(13);
        std::size_t faceLength = 0;
        while (faceLength < 32 && r.u8(18 + faceLength) != 0)
            ++faceLength;
        // The face is written in the font's own character set, as its text is (a symbol font's in ANSI).
        const std::uint8_t faceSet = font.charSet == CodePage::symbol ? CodePage::ansi : font.charSet;
        font.face = CodePage::decode(r.bytes(18, faceLength), faceSet).text;
        addObject(font);
        break;
    }
    case wmr::CreatePatternBrush: {
        // A Bitmap16 header, 18 reserved bytes, then its rows.
        MetafileBrush brush;
        brush.style = 3;
        const Bitmap16::Decoded pattern = Bitmap16::decode(
            r.bytes(0, 10), r.params.subspan(std::min<std::size_t>(32, r.params.size())), m_pixelBudget);
        brush.pattern = pattern.image;
        brush.monochrome = pattern.monochrome;
        addObject(brush);
        break;
    }
    case wmr::CreatePalette:
    case wmr::CreateRegion:
        addObject(MetafileOtherObject{}); // takes its slot, draws nothing here
        break;
    default:
        return false;
    }
    return true;
}

bool WmfPlayer::playShape(const MetafileRecord& r) {
    switch (r.type) {
    case wmr::LineTo:
        lineTo(pointYX(r, 0));
        break;
    case wmr::Polyline:
        polyline(points16(r, 2, r.u16(0)));
        break;
    case wmr::Polygon:
        polygon(points16(r, 2, r.u16(0)));
        break;
    case wmr::PolyPolygon: {
        const std::size_t count = r.u16(0);
        if (!r.fits(2, count * 2))
            break;
        std::vector<QPolygonF> polygons;
        std::size_t at = 2 + count * 2;
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t n = r.u16(2 + 2 * i);
            QPolygonF p = points16(r, at, n);
            if (p.size() != static_cast<qsizetype>(n))
                break;
            polygons.push_back(std::move(p));
            at += n * 4;
        }
        polyPolygon(polygons);
        break;
    }
    case wmr::Rectangle:
        rectangle(rect16(r, 0));
        break;
    case wmr::RoundRect:
        roundRect(rect16(r, 4), QSizeF(r.i16(2), r.i16(0)));
        break;
    case wmr::Ellipse:
        ellipse(rect16(r, 0));
        break;
    case wmr::Arc:
        arc(rect16(r, 8), pointYX(r, 4), pointYX(r, 0), ArcKind::Arc);
        break;
    case wmr::Chord:
        arc(rect16(r, 8), pointYX(r, 4), pointYX(r, 0), ArcKind::Chord);
        break;
    case wmr::Pie:
        arc(rect16(r, 8), pointYX(r, 4), pointYX(r, 0), ArcKind::Pie);
        break;
    case wmr::SetPixel:
        setPixel(pointYX(r, 4), metafileColor(r.u32(0)));
        break;
    case wmr::PatBlt:
        patBlt(QRectF(r.i16(10), r.i16(8), r.i16(6), r.i16(4)), r.u32(0));
        break;
    default:
        return false;
    }
    return true;
}

bool WmfPlayer::playBitmap(const MetafileRecord& r) {
    switch (r.type) {
    case wmr::StretchDib: {
        const QRectF destination(r.i16(20), r.i16(18), r.i16(16), r.i16(14));
        const QImage image = BitmapAllowance::decodePacked(
            r.params.subspan(std::min<std::size_t>(22, r.params.size())), m_pixelBudget);
        const int cySrc = r.i16(6);
        // Rows count from the bottom of the (bottom-up) bitmap.
        const QRect source(r.i16(12), image.height() - r.i16(10) - cySrc, r.i16(8), cySrc);
        bitmap(destination, image, source, r.u32(0));
        break;
    }
    case wmr::DibStretchBlt: {
        // Without a bitmap the record is 2 bytes longer before the destination: a reserved word.
        if (r.params.size() <= 22) {
            patBlt(QRectF(r.i16(18), r.i16(16), r.i16(14), r.i16(12)), r.u32(0));
            break;
        }
        const QRectF destination(r.i16(18), r.i16(16), r.i16(14), r.i16(12));
        const QImage image = BitmapAllowance::decodePacked(r.params.subspan(20), m_pixelBudget);
        const QRect source(r.i16(10), r.i16(8), r.i16(6), r.i16(4));
        bitmap(destination, image, source, r.u32(0));
        break;
    }
    case wmr::StretchBlt:
    case wmr::BitBlt: {
        // The same fields as the DIB forms, with a Bitmap16 in place of the DIB.
        const bool stretch = r.type == wmr::StretchBlt;
        const std::size_t bitmapAt = stretch ? 20 : 16;
        if (r.params.size() <= bitmapAt + 2) {
            patBlt(stretch ? QRectF(r.i16(18), r.i16(16), r.i16(14), r.i16(12))
                           : QRectF(r.i16(16), r.i16(14), r.i16(12), r.i16(10)),
                   r.u32(0));
            break;
        }
        const QRectF destination = stretch ? QRectF(r.i16(18), r.i16(16), r.i16(14), r.i16(12))
                                           : QRectF(r.i16(14), r.i16(12), r.i16(10), r.i16(8));
        const QRect source = stretch ? QRect(r.i16(10), r.i16(8), r.i16(6), r.i16(4))
                                     : QRect(r.i16(6), r.i16(4), r.i16(10), r.i16(8));
        const Bitmap16::Decoded image =
            Bitmap16::decode(r.bytes(bitmapAt, 10), r.params.subspan(bitmapAt + 10), m_pixelBudget);
        // A monochrome bitmap's 0 bits come in the text colour, its 1 bits in the background colour.
        bitmap(destination,
               image.monochrome ? MonochromePattern::coloured(image.image, m_dc.textColor, m_dc.bkColor)
                                : image.image,
               source, r.u32(0));
        break;
    }
    case wmr::DibBitBlt: {
        if (r.params.size() <= 18) {
            patBlt(QRectF(r.i16(16), r.i16(14), r.i16(12), r.i16(10)), r.u32(0));
            break;
        }
        const QRectF destination(r.i16(14), r.i16(12), r.i16(10), r.i16(8));
        const QImage image = BitmapAllowance::decodePacked(r.params.subspan(16), m_pixelBudget);
        const QRect source(r.i16(6), r.i16(4), r.i16(10), r.i16(8));
        bitmap(destination, image, source, r.u32(0));
        break;
    }
    case wmr::SetDibToDev: {
        const QRectF destination(r.i16(16), r.i16(14), r.i16(12), r.i16(10));
        const QImage image = BitmapAllowance::decodePacked(
            r.params.subspan(std::min<std::size_t>(18, r.params.size())), m_pixelBudget);
        const int height = r.i16(10);
        const QRect source(r.i16(8), image.height() - r.i16(6) - height, r.i16(12), height);
        bitmap(destination, image, source, 0x00CC0020);
        break;
    }
    default:
        return false;
    }
    return true;
}

void WmfPlayer::playText(const MetafileRecord& r) {
    QPointF reference;
    std::size_t count = 0;
    std::size_t textAt = 0;
    std::uint32_t options = 0;
    std::optional<QRectF> box;
    if (r.type == wmr::TextOut) {
        count = static_cast<std::uint16_t>(r.i16(0));
        textAt = 2;
        const std::size_t after = 2 + (count + 1) / 2 * 2;
        reference = pointYX(r, after);
    } else {
        reference = pointYX(r, 0);
        count = r.u16(4);
        options = r.u16(6);
        textAt = 8;
        if (options & 0x0006) { // ETO_OPAQUE, ETO_CLIPPED: a rectangle, left top right bottom
            const double left = r.i16(8), top = r.i16(10), right = r.i16(12), bottom = r.i16(14);
            box = QRectF(left, top, right - left, bottom - top);
            textAt = 16;
        }
    }
    if (!r.fits(textAt, count))
        return;
    const CodePage::Decoded text =
        CodePage::decode(r.bytes(textAt, count), CodePage::textCharSet(m_dc.font.charSet, m_dc.font.face));
    std::vector<double> advances;
    const std::size_t dxAt = textAt + (count + 1) / 2 * 2;
    if (r.type == wmr::ExtTextOut && r.fits(dxAt, count * 2)) {
        for (std::size_t i = 0; i < count; ++i)
            advances.push_back(r.i16(dxAt + 2 * i));
    }
    textOut(reference, text.text, options, box, CodePage::unitAdvances(text, advances));
}
