#include "metafile/EmfPlayer.h"

#include "formats/EmfFormat.h"
#include "formats/PictureLimits.h"
#include "metafile/BitmapAllowance.h"
#include "metafile/EmfFields.h"
#include "metafile/MonochromePattern.h"
#include "metafile/PainterTarget.h"
#include "metafile/RenderOnWhite.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using formats::MetafileRecord;
namespace emr = formats::emr;

namespace {

// Pixels of all the bitmaps of one picture together, no more than the largest picture: a file of many
// huge run-length bitmaps must not decode without end either.
constexpr std::uint64_t pixelBudget = formats::maxPicturePixels;
constexpr double hundredthsMmPerInch = 2540;

// Device pixels per hundredth of a millimetre on the reference device. From its size in whole millimetres,
// as GDI and other players map the frame, even where the micrometres would be more precise: a picture must
// land where they put it. The micrometres serve only when the millimetres are missing.
QPointF devicePerHundredthMm(const formats::EmfHeader& h) {
    auto ratio = [](double pixels, double millimetres, double micrometres) {
        if (pixels > 0 && millimetres > 0)
            return pixels / (millimetres * 100);
        if (pixels > 0 && micrometres > 0)
            return pixels / (micrometres / 10);
        return 96 / hundredthsMmPerInch;
    };
    return QPointF(ratio(h.devicePixelsX, h.deviceMillimetersX, h.deviceMicrometersX),
                   ratio(h.devicePixelsY, h.deviceMillimetersY, h.deviceMicrometersY));
}

// The picture's rectangle in device pixels of the reference device.
QRectF deviceFrame(const formats::EmfHeader& h) {
    const double frameWidth = double(h.frameRight) - h.frameLeft;
    const double frameHeight = double(h.frameBottom) - h.frameTop;
    if (frameWidth > 0 && frameHeight > 0) {
        const QPointF k = devicePerHundredthMm(h);
        return QRectF(h.frameLeft * k.x(), h.frameTop * k.y(), frameWidth * k.x(), frameHeight * k.y());
    }
    return QRectF(h.boundsLeft, h.boundsTop, double(h.boundsRight) - h.boundsLeft,
                  double(h.boundsBottom) - h.boundsTop);
}

QTransform deviceToOutput(const formats::EmfHeader& h, QSize size) {
    const QRectF frame = deviceFrame(h);
    if (frame.width() <= 0 || frame.height() <= 0)
        return QTransform();
    return QTransform::fromTranslate(-frame.x(), -frame.y()) *
           QTransform::fromScale(size.width() / frame.width(), size.height() / frame.height());
}

} // namespace

QSize EmfPlayer::pictureSize(const formats::EmfHeader& h) {
    double width = (double(h.frameRight) - h.frameLeft) * 96 / hundredthsMmPerInch;
    double height = (double(h.frameBottom) - h.frameTop) * 96 / hundredthsMmPerInch;
    if (width <= 0 || height <= 0) {
        const QPointF k = devicePerHundredthMm(h);
        width = (double(h.boundsRight) - h.boundsLeft) / k.x() * 96 / hundredthsMmPerInch;
        height = (double(h.boundsBottom) - h.boundsTop) / k.y() * 96 / hundredthsMmPerInch;
    }
    constexpr double limit = 1 << 20;
    return QSize(static_cast<int>(std::lround(std::clamp(width, 0.0, limit))),
                 static_cast<int>(std::lround(std::clamp(height, 0.0, limit))));
}

MetafileRender EmfPlayer::render(const formats::EmfReader& emf, QImage frame) {
    return renderOnWhite<EmfPlayer>(emf, pictureSize(emf.header()), std::move(frame));
}

EmfPlayer::EmfPlayer(const formats::EmfReader& emf, MetafileTarget& target, QSize size)
    : MetafileInterpreter(target, deviceToOutput(emf.header(), size), QRectF(QPointF(0, 0), QSizeF(size)),
                          devicePerHundredthMm(emf.header()) * 100)
    , m_emf(emf)
    , m_pixelBudget(pixelBudget) {}

void EmfPlayer::play() {
    m_emf.forEachRecord([this](const MetafileRecord& r) {
        if (r.type == emr::Eof || !takeRecord())
            return false;
        playRecord(r);
        return true;
    });
}

void EmfPlayer::playRecord(const MetafileRecord& r) {
    if (!playState(r) && !playObject(r) && !playShape(r) && !playBitmap(r)) {
        switch (r.type) {
        case emr::ExtTextOutA:
        case emr::ExtTextOutW:
            playText(r, 28, r.type == emr::ExtTextOutW);
            break;
        case emr::PolyTextOutA:
        case emr::PolyTextOutW: {
            const std::uint32_t count = r.u32(28);
            for (std::uint32_t i = 0; i < count && r.fits(32 + std::size_t{i} * 40, 40); ++i)
                playText(r, 32 + std::size_t{i} * 40, r.type == emr::PolyTextOutW);
            break;
        }
        case emr::SmallTextOut:
            playSmallText(r);
            break;
        default:
            break; // unknown records, comments (EMF+ among them) and palettes draw nothing here
        }
    }
}

bool EmfPlayer::playState(const MetafileRecord& r) {
    switch (r.type) {
    case emr::SetMapMode:
        m_dc.mapMode = static_cast<int>(r.u32(0));
        break;
    case emr::SetWindowExtEx:
        m_dc.windowExt = QSizeF(r.i32(0), r.i32(4));
        break;
    case emr::SetWindowOrgEx:
        m_dc.windowOrg = EmfFields::point(r, 0);
        break;
    case emr::SetViewportExtEx:
        m_dc.viewportExt = QSizeF(r.i32(0), r.i32(4));
        break;
    case emr::SetViewportOrgEx:
        m_dc.viewportOrg = EmfFields::point(r, 0);
        break;
    case emr::ScaleViewportExtEx:
        scaleViewportExt(r.i32(0), r.i32(4), r.i32(8), r.i32(12));
        break;
    case emr::ScaleWindowExtEx:
        scaleWindowExt(r.i32(0), r.i32(4), r.i32(8), r.i32(12));
        break;
    case emr::SetWorldTransform:
        modifyWorldTransform(EmfFields::xform(r, 0), 4); // as MWT_SET
        break;
    case emr::ModifyWorldTransform:
        modifyWorldTransform(EmfFields::xform(r, 0), r.u32(24));
        break;
    case emr::SaveDc:
        saveDc();
        break;
    case emr::RestoreDc:
        restoreDc(r.i32(0));
        break;
    case emr::SetBkMode:
        m_dc.bkMode = static_cast<int>(r.u32(0));
        break;
    case emr::SetPolyFillMode:
        m_dc.polyFillMode = static_cast<int>(r.u32(0));
        break;
    case emr::SetRop2:
        m_dc.rop2 = static_cast<int>(r.u32(0));
        break;
    case emr::SetTextAlign:
        m_dc.textAlign = r.u32(0);
        break;
    case emr::SetTextColor:
        m_dc.textColor = metafileColor(r.u32(0));
        break;
    case emr::SetBkColor:
        m_dc.bkColor = metafileColor(r.u32(0));
        break;
    case emr::SetArcDirection:
        m_dc.clockwiseArcs = r.u32(0) == 2;
        break;
    case emr::SetMiterLimit:
        m_dc.miterLimit = std::clamp<double>(r.u32(0), 1, 100);
        break;
    case emr::MoveToEx:
        moveTo(EmfFields::point(r, 0));
        break;
    case emr::IntersectClipRect:
        intersectClipRect(EmfFields::rect(r, 0));
        break;
    case emr::ExcludeClipRect:
        excludeClipRect(EmfFields::rect(r, 0));
        break;
    case emr::OffsetClipRgn:
        offsetClip(EmfFields::point(r, 0));
        break;
    case emr::ExtSelectClipRgn: {
        const std::uint32_t size = r.u32(0);
        selectClipRects(EmfFields::regionRects(r, 8, size), static_cast<int>(r.u32(4)));
        break;
    }
    case emr::SelectClipPath:
        selectClipPath(static_cast<int>(r.u32(0)));
        break;
    case emr::BeginPath:
        beginPath();
        break;
    case emr::EndPath:
        endPath();
        break;
    case emr::AbortPath:
        abortPath();
        break;
    case emr::CloseFigure:
        closeFigure();
        break;
    case emr::FillPath:
        fillPath(true, false);
        break;
    case emr::StrokePath:
        fillPath(false, true);
        break;
    case emr::StrokeAndFillPath:
        fillPath(true, true);
        break;
    case emr::FlattenPath:
        flattenPath();
        break;
    case emr::WidenPath:
        widenPath();
        break;
    default:
        return false;
    }
    return true;
}

std::optional<MetafileObject> EmfPlayer::object(std::uint32_t handle) const {
    if (handle & 0x80000000u)
        return EmfFields::stockObject(handle & 0x7FFFFFFFu);
    if (const auto found = m_objects.find(handle); found != m_objects.end())
        return found->second;
    return std::nullopt;
}

void EmfPlayer::select(std::uint32_t handle) {
    if (const std::optional<MetafileObject> found = object(handle))
        selectObject(*found);
}

bool EmfPlayer::playObject(const MetafileRecord& r) {
    const std::uint32_t handle = r.u32(0);
    switch (r.type) {
    case emr::SelectObject:
        select(handle);
        break;
    case emr::DeleteObject:
        m_objects.erase(handle);
        break;
    case emr::CreatePen: {
        MetafilePen pen;
        pen.style = r.u32(4);
        pen.width = std::abs(double(r.i32(8))); // -2^31 too has a size
        pen.cosmetic = pen.width == 0;
        pen.color = metafileColor(r.u32(16));
        m_objects[handle] = pen;
        break;
    }
    case emr::ExtCreatePen: {
        MetafilePen pen;
        pen.style = r.u32(20);
        pen.width = r.u32(24);
        pen.cosmetic = (pen.style & 0x000F0000u) == 0;
        pen.color = metafileColor(r.u32(32));
        const std::uint32_t brushStyle = r.u32(28);
        if (brushStyle == 1) // a pen of the null brush draws nothing
            pen.style = (pen.style & ~0x0Fu) | 5;
        if (brushStyle == 2 || brushStyle == 3 || brushStyle == 5 || brushStyle == 6)
            pen.brush = penBrush(r, brushStyle, pen.color);
        const std::uint32_t entries = r.u32(40);
        if ((pen.style & 0x0F) == 7 && entries <= 16 && r.fits(44, std::size_t{entries} * 4))
            for (std::uint32_t i = 0; i < entries; ++i)
                pen.dashes.push_back(r.u32(44 + std::size_t{i} * 4));
        m_objects[handle] = pen;
        break;
    }
    case emr::CreateBrushIndirect: {
        MetafileBrush brush;
        brush.style = r.u32(4);
        brush.color = metafileColor(r.u32(8));
        brush.hatch = r.u32(12);
        m_objects[handle] = brush;
        break;
    }
    case emr::CreateDibPatternBrushPt:
    case emr::CreateMonoBrush: {
        MetafileBrush brush;
        brush.style = 5;
        if (r.type == emr::CreateMonoBrush) {
            const std::uint32_t infoOffset = r.u32(8);
            const std::uint32_t bitsOffset = r.u32(16);
            if (infoOffset >= 8 && bitsOffset >= 8)
                brush.pattern = MonochromePattern::bits(r.bytes(infoOffset - 8, r.u32(12)),
                                                        r.bytes(bitsOffset - 8, r.u32(20)));
            brush.monochrome = !brush.pattern.isNull();
        }
        if (brush.pattern.isNull())
            brush.pattern = recordImage(r, 8, 16);
        m_objects[handle] = brush;
        break;
    }
    case emr::ExtCreateFontIndirectW:
        m_objects[handle] = EmfFields::logFont(r, 4);
        break;
    case 49:  // EMR_CREATEPALETTE
    case 99:  // EMR_CREATECOLORSPACE
    case 122: // EMR_CREATECOLORSPACEW
        m_objects[handle] = MetafileOtherObject{};
        break;
    default:
        return false;
    }
    return true;
}

bool EmfPlayer::playShape(const MetafileRecord& r) {
    const bool small = r.type >= emr::PolyBezier16 && r.type <= emr::PolyDraw16;
    switch (r.type) {
    case emr::LineTo:
        lineTo(EmfFields::point(r, 0));
        break;
    case emr::Polyline:
    case emr::Polyline16:
        polyline(EmfFields::points(r, 20, r.u32(16), small));
        break;
    case emr::PolylineTo:
    case emr::PolylineTo16:
        polylineTo(EmfFields::points(r, 20, r.u32(16), small));
        break;
    case emr::Polygon:
    case emr::Polygon16:
        polygon(EmfFields::points(r, 20, r.u32(16), small));
        break;
    case emr::PolyBezier:
    case emr::PolyBezier16:
        polyBezier(EmfFields::points(r, 20, r.u32(16), small), false);
        break;
    case emr::PolyBezierTo:
    case emr::PolyBezierTo16:
        polyBezier(EmfFields::points(r, 20, r.u32(16), small), true);
        break;
    case emr::PolyPolygon:
    case emr::PolyPolygon16:
        polyPolygon(EmfFields::polyPolygons(r, small));
        break;
    case emr::PolyPolyline:
    case emr::PolyPolyline16:
        polyPolyline(EmfFields::polyPolygons(r, small));
        break;
    case emr::PolyDraw:
    case emr::PolyDraw16: {
        const std::uint32_t count = r.u32(16);
        const QPolygonF p = EmfFields::points(r, 20, count, small);
        const std::size_t typesAt = 20 + std::size_t{count} * (small ? 4 : 8);
        if (!p.isEmpty() && r.fits(typesAt, count)) {
            const auto types = r.bytes(typesAt, count);
            polyDraw(p, std::vector<std::uint8_t>(types.begin(), types.end()));
        }
        break;
    }
    case emr::Rectangle:
        rectangle(EmfFields::rect(r, 0));
        break;
    case emr::RoundRect:
        roundRect(EmfFields::rect(r, 0), QSizeF(r.i32(16), r.i32(20)));
        break;
    case emr::Ellipse:
        ellipse(EmfFields::rect(r, 0));
        break;
    case emr::Arc:
        arc(EmfFields::rect(r, 0), EmfFields::point(r, 16), EmfFields::point(r, 24), ArcKind::Arc);
        break;
    case emr::ArcTo:
        arc(EmfFields::rect(r, 0), EmfFields::point(r, 16), EmfFields::point(r, 24), ArcKind::ArcTo);
        break;
    case emr::Chord:
        arc(EmfFields::rect(r, 0), EmfFields::point(r, 16), EmfFields::point(r, 24), ArcKind::Chord);
        break;
    case emr::Pie:
        arc(EmfFields::rect(r, 0), EmfFields::point(r, 16), EmfFields::point(r, 24), ArcKind::Pie);
        break;
    case emr::AngleArc:
        angleArc(EmfFields::point(r, 0), r.u32(8), r.f32(12), r.f32(16));
        break;
    case emr::SetPixelV:
        setPixel(EmfFields::point(r, 0), metafileColor(r.u32(8)));
        break;
    case emr::FillRgn: {
        // The brush may be a stock object too.
        const std::optional<MetafileObject> brushObject = object(r.u32(20));
        if (brushObject)
            if (const auto* brush = std::get_if<MetafileBrush>(&*brushObject))
                fillRegion(EmfFields::regionRects(r, 24, r.u32(16)), *brush);
        break;
    }
    case emr::PaintRgn:
        fillRegion(EmfFields::regionRects(r, 20, r.u32(16)), m_dc.brush);
        break;
    case emr::GradientFill: {
        const std::uint32_t vertices = r.u32(16);
        const std::uint32_t shapes = r.u32(20);
        const std::uint32_t mode = r.u32(24);
        const std::size_t shapeSize = mode == 2 ? 12 : 8;
        if (vertices > r.params.size() / 16 || shapes > r.params.size() / shapeSize ||
            !r.fits(28, std::size_t{vertices} * 16 + std::size_t{shapes} * shapeSize))
            break;
        auto vertex = [&](std::uint32_t i) { return EmfFields::point(r, 28 + std::size_t{i} * 16); };
        auto colour = [&](std::uint32_t i) {
            const std::size_t at = 28 + std::size_t{i} * 16 + 8;
            return QColor(r.u16(at) >> 8, r.u16(at + 2) >> 8, r.u16(at + 4) >> 8);
        };
        const std::size_t shapesAt = 28 + std::size_t{vertices} * 16;
        if (mode == 2) {
            std::vector<MetafileTriangle> triangles;
            for (std::uint32_t i = 0; i < shapes; ++i) {
                const std::uint32_t a = r.u32(shapesAt + i * shapeSize);
                const std::uint32_t b = r.u32(shapesAt + i * shapeSize + 4);
                const std::uint32_t c = r.u32(shapesAt + i * shapeSize + 8);
                if (a >= vertices || b >= vertices || c >= vertices)
                    continue;
                triangles.push_back({{vertex(a), vertex(b), vertex(c)}, {colour(a), colour(b), colour(c)}});
            }
            gradientTriangles(triangles);
        } else {
            std::vector<std::pair<QRectF, std::pair<QColor, QColor>>> rects;
            for (std::uint32_t i = 0; i < shapes; ++i) {
                const std::uint32_t a = r.u32(shapesAt + i * shapeSize);
                const std::uint32_t b = r.u32(shapesAt + i * shapeSize + 4);
                if (a >= vertices || b >= vertices)
                    continue;
                rects.emplace_back(QRectF(vertex(a), vertex(b)), std::pair(colour(a), colour(b)));
            }
            gradientRects(rects, mode == 1);
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

MetafileBrush EmfPlayer::penBrush(const MetafileRecord& r, std::uint32_t style, const QColor& color) {
    MetafileBrush brush;
    brush.style = style;
    brush.color = color;
    brush.hatch = r.u32(36);
    if (style == 2)
        return brush;
    // BS_PATTERN's bitmap is monochrome, drawn in the context's colours as a monochrome brush's; a DIB
    // pattern's keeps its own.
    if (style == 3 && r.u32(4) >= 8 && r.u32(12) >= 8)
        brush.pattern =
            MonochromePattern::bits(r.bytes(r.u32(4) - 8, r.u32(8)), r.bytes(r.u32(12) - 8, r.u32(16)));
    brush.monochrome = !brush.pattern.isNull();
    if (brush.pattern.isNull())
        brush.pattern = recordImage(r, 4, 12);
    return brush;
}

QImage EmfPlayer::recordImage(const MetafileRecord& r, std::size_t infoAt, std::size_t bitsAt,
                              bool keepAlpha) {
    // The offsets count from the start of the record, 8 bytes before its parameters.
    const std::uint32_t infoOffset = r.u32(infoAt);
    const std::uint32_t infoSize = r.u32(infoAt + 4);
    const std::uint32_t bitsOffset = r.u32(bitsAt);
    const std::uint32_t bitsSize = r.u32(bitsAt + 4);
    if (infoSize == 0 || infoOffset < 8 || bitsOffset < 8)
        return {};
    const auto info = r.bytes(infoOffset - 8, infoSize);
    const auto bits = r.bytes(bitsOffset - 8, bitsSize);
    if (info.empty())
        return {};
    return BitmapAllowance::decode(info, bits, m_pixelBudget, keepAlpha);
}
