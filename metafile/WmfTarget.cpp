#include "metafile/WmfTarget.h"

#include "formats/WmfFormat.h"
#include "metafile/CodePage.h"
#include "metafile/FacelessText.h"
#include "metafile/MetafileBitmap.h"
#include "metafile/MetafileStyles.h"
#include "metafile/PixelArea.h"
#include "metafile/ShadingPieces.h"
#include "metafile/WmfTextRuns.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <map>
#include <new>
#include <numbers>
#include <numeric>
#include <utility>

namespace wmr = formats::wmr;

namespace {

constexpr std::uint32_t srcCopy = 0x00CC0020;
constexpr std::uint32_t srcAnd = 0x008800C6;
constexpr std::uint32_t srcPaint = 0x00EE0086;
// A turned or see-through bitmap of at most this many pixels is written as shapes, one per run of a
// colour, rather than as a bitmap of the part of the page it covers.
constexpr std::int64_t maxPixelsAsShapes = 64 * 64;
// The bitmap standing for a turned or see-through one has at most this many pixels for each of its own.
constexpr double rasterPixelsPerSourcePixel = 16;

std::uint32_t colorRef(const QColor& c) {
    return static_cast<std::uint32_t>(c.red()) | static_cast<std::uint32_t>(c.green()) << 8 |
           static_cast<std::uint32_t>(c.blue()) << 16;
}

void put16(std::vector<std::uint8_t>& out, int value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    put16(out, static_cast<int>(value & 0xFFFF));
    put16(out, static_cast<int>(value >> 16));
}

// The start of a black-and-white device-independent bitmap of `size`: its information header and its
// colour table (0 black, 1 white), the rows to follow bottom-up at `rowBytes` each, zero for now.
std::vector<std::uint8_t> monochromeDib(QSize size, std::size_t rowBytes) {
    std::vector<std::uint8_t> dib;
    put32(dib, 40);
    put32(dib, static_cast<std::uint32_t>(size.width()));
    put32(dib, static_cast<std::uint32_t>(size.height()));
    put16(dib, 1);
    put16(dib, 1); // bits a pixel
    put32(dib, 0);
    put32(dib, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(size.height())));
    put32(dib, 0);
    put32(dib, 0);
    put32(dib, 2); // colours
    put32(dib, 0);
    put32(dib, 0x000000);
    put32(dib, 0xFFFFFF);
    dib.resize(dib.size() + rowBytes * static_cast<std::size_t>(size.height()), 0);
    return dib;
}

} // namespace

WmfTarget::WmfTarget(formats::WmfWriter& writer, QSize picture, double unitsPerPixel,
                     std::size_t shadedTriangles)
    : m_writer(writer)
    , m_picture(picture)
    , m_scale(unitsPerPixel)
    , m_rasterPixelsLeft(double(picture.width()) * double(picture.height()))
    , m_shadingPiecesLeft(ShadingPieces::maxForAPicture)
    , m_shadedTrianglesLeft(shadedTriangles) {}

int WmfTarget::toWord(double value) {
    if (std::isnan(value))
        return 0;
    return static_cast<int>(std::clamp<double>(std::round(value), -32768, 32767));
}

int WmfTarget::unit(double pixels) const {
    return toWord(pixels * m_scale);
}

void WmfTarget::deleteSlot(int slot) {
    m_writer.begin(wmr::DeleteObject).word(slot).end();
    m_slots[static_cast<std::size_t>(slot)] = false;
}

void WmfTarget::use(Kind kind, std::uint16_t function, const std::vector<std::uint8_t>& body) {
    if (m_state.slot[kind] >= 0 && m_state.key[kind] == body)
        return;
    // A new object takes the lowest free slot, as the player of the records will count.
    const auto free = std::find(m_slots.begin(), m_slots.end(), false);
    const int slot = static_cast<int>(free - m_slots.begin());
    if (free == m_slots.end())
        m_slots.push_back(true);
    else
        *free = true;
    m_writer.begin(function).bytes(body).end();
    m_writer.begin(wmr::SelectObject).word(slot).end();
    const int old = m_state.slot[kind];
    m_state.slot[kind] = slot;
    m_state.key[kind] = body;
    // An object the clip's saved state still holds is deleted only once that state is restored.
    const bool held =
        m_clipped && std::find(m_saved.slot.begin(), m_saved.slot.end(), old) != m_saved.slot.end();
    if (old >= 0 && !held)
        deleteSlot(old);
}

void WmfTarget::usePen(const MetafileStyle& style) {
    std::vector<std::uint8_t> body;
    const QPen& pen = style.pen;
    int penStyle = 5; // PS_NULL
    int width = 0;
    if (pen.style() != Qt::NoPen) {
        penStyle = static_cast<int>(style.penStyle & 0x3F0F);
        const int kind = penStyle & 0x0F;
        if (kind == 7 || kind == 8) // user styles and alternate dots have no 16-bit form
            penStyle = (penStyle & ~0x0F) | (kind == 7 ? 1 : 2);
        // A one-pixel pen as one pixel in record units, not as width 0: other readers take that for a
        // hairline, which may not show at all.
        width = std::max(1, unit(std::max(1.0, pen.widthF())));
    }
    put16(body, penStyle);
    put16(body, width);
    put16(body, 0);
    put32(body, colorRef(pen.color()));
    use(Pen, wmr::CreatePenIndirect, body);
}

void WmfTarget::useBrush(const QBrush& brush) {
    std::vector<std::uint8_t> body;
    switch (brush.style()) {
    case Qt::NoBrush:
        put16(body, 1);
        put32(body, 0);
        put16(body, 0);
        break;
    case Qt::TexturePattern: {
        put16(body, 5); // BS_DIBPATTERN
        put16(body, 0); // DIB_RGB_COLORS
        const std::vector<std::uint8_t> dib = MetafileBitmap::encode(brush.textureImage());
        body.insert(body.end(), dib.begin(), dib.end());
        use(Brush, wmr::DibCreatePatternBrush, body);
        return;
    }
    case Qt::HorPattern:
    case Qt::VerPattern:
    case Qt::FDiagPattern:
    case Qt::BDiagPattern:
    case Qt::CrossPattern:
    case Qt::DiagCrossPattern:
        put16(body, 2);
        put32(body, colorRef(brush.color()));
        put16(body, MetafileStyles::hatchIndex(brush.style()));
        break;
    default:
        put16(body, 0);
        put32(body, colorRef(brush.color()));
        put16(body, 0);
        break;
    }
    use(Brush, wmr::CreateBrushIndirect, body);
}

void WmfTarget::setValue(std::optional<int>& known, int value, std::uint16_t function) {
    if (known == value)
        return;
    m_writer.begin(function).word(value).end();
    known = value;
}

void WmfTarget::setColor(std::optional<std::uint32_t>& known, const QColor& color, std::uint16_t function) {
    const std::uint32_t value = colorRef(color);
    if (known == value)
        return;
    m_writer.begin(function).dword(value).end();
    known = value;
}

void WmfTarget::useFont(const MetafileText& t, std::uint8_t charSet) {
    const QFont& font = t.font;
    std::vector<std::uint8_t> body;
    const int height =
        t.cellHeight > 0 ? std::max(1, unit(t.cellHeight)) : -std::max(1, unit(font.pixelSize()));
    const int escapement = static_cast<int>(std::lround(t.angle * 10)) % 3600;
    put16(body, height);
    put16(body, 0);
    put16(body, escapement);
    put16(body, escapement);
    put16(body, font.weight());
    body.push_back(font.italic() ? 1 : 0);
    body.push_back(font.underline() ? 1 : 0);
    body.push_back(font.strikeOut() ? 1 : 0);
    body.push_back(charSet);
    body.insert(body.end(), {0, 0, 0, 0});
    // The face in the font's own set, where it holds it.
    std::vector<std::uint8_t> face;
    if (charSet == CodePage::symbol)
        face = CodePage::encode(font.family(), CodePage::ansi).value_or(std::vector<std::uint8_t>());
    else
        face = CodePage::encode(font.family(), charSet).value_or(std::vector<std::uint8_t>());
    if (face.empty()) {
        const QByteArray latin = font.family().toLatin1();
        face.assign(latin.begin(), latin.end());
    }
    face.resize(31);
    face.push_back(0);
    body.insert(body.end(), face.begin(), face.end());
    use(Font, wmr::CreateFontIndirect, body);
}

double WmfTarget::drawText(const MetafileText& t) {
    const bool symbolFont = t.font.family().compare(QStringLiteral("Symbol"), Qt::CaseInsensitive) == 0;
    const std::vector<WmfTextRun> runs = WmfTextRuns::split(t.text, symbolFont);
    const qsizetype units = t.text.size();
    const bool placed = t.advances.size() >= static_cast<std::size_t>(units);
    std::vector<double> advances;
    if (placed) {
        advances.assign(t.advances.begin(), t.advances.begin() + units);
    } else if (runs.size() > 1) {
        // Each run starts where the one before it ends on the page.
        const QFontMetricsF metrics(t.font);
        for (QChar c : FacelessText::drawable(t.text))
            advances.push_back(metrics.horizontalAdvance(c));
    }
    const double width = advances.empty()
                             ? QFontMetricsF(t.font).horizontalAdvance(FacelessText::drawable(t.text))
                             : std::accumulate(advances.begin(), advances.end(), 0.0);

    // Clip records only where the text may reach the clip's edge: around its reference point as far as
    // it may run, whichever way it is turned and aligned.
    const double reach = width + 2 * std::max<double>(t.font.pixelSize(), t.cellHeight);
    QRectF around(t.origin - QPointF(reach, reach), QSizeF(2 * reach, 2 * reach));
    for (const std::optional<QRectF>& box : {t.opaqueRect, t.clipRect})
        if (box)
            around |= box->normalized();
    const QRectF aroundUnits = QTransform::fromScale(m_scale, m_scale).mapRect(around);
    const ClipNeed need = clipNeed(aroundUnits);
    if (need == ClipNeed::Hidden)
        return width;
    writeClip(need == ClipNeed::Records ? std::optional(aroundUnits) : std::nullopt);

    setColor(m_state.textColor, t.color, wmr::SetTextColor);
    setValue(m_state.bkMode, t.opaque ? 2 : 1, wmr::SetBkMode);
    if (t.opaque || t.opaqueRect)
        setColor(m_state.bkColor, t.background, wmr::SetBkColor);
    // Runs after the first are placed from the left end of the whole text along its baseline.
    std::uint32_t align = (t.align & 0x1E) | (t.rightToLeft ? std::uint32_t{metafile::TaRtlReading} : 0u);
    QPointF start = t.origin;
    const double radians = t.angle * std::numbers::pi / 180;
    const QPointF along(std::cos(radians), -std::sin(radians));
    if (runs.size() > 1) {
        if ((align & 6) == 6)
            start -= along * (width / 2);
        else if (align & 2)
            start -= along * width;
        align &= ~6u;
    }
    setValue(m_state.textAlign, static_cast<int>(align), wmr::SetTextAlign);
    double offset = 0;
    for (const WmfTextRun& run : runs) {
        double runWidth = 0;
        for (qsizetype i = run.from; i < run.to && !advances.empty(); ++i)
            runWidth += advances[static_cast<std::size_t>(i)];
        useFont(t, run.charSet);
        // A text read from right to left starts at its right end.
        const double at = t.rightToLeft && runs.size() > 1 ? width - offset - runWidth : offset;
        writeRun(t, run, start + along * at, advances);
        offset += runWidth;
    }
    return width;
}

void WmfTarget::writeRun(const MetafileText& t, const WmfTextRun& run, QPointF origin,
                         const std::vector<double>& advances) {
    std::uint16_t options = 0;
    std::optional<QRectF> box = t.opaqueRect ? t.opaqueRect : t.clipRect;
    if (t.opaqueRect)
        options |= 2;
    if (t.clipRect)
        options |= 4;
    m_writer.begin(wmr::ExtTextOut).word(unit(origin.y())).word(unit(origin.x()));
    m_writer.word(static_cast<int>(run.bytes.size())).word(options);
    if (box)
        m_writer.word(unit(box->left()))
            .word(unit(box->top()))
            .word(unit(box->right()))
            .word(unit(box->bottom()));
    m_writer.bytes(run.bytes);
    if (!advances.empty()) {
        // One distance a byte: a character's on its first byte, 0 on the others. Rounded as a running
        // sum, so that the last character lands where it should; each step is a 16-bit distance,
        // whatever the file's advances add up to.
        double exact = 0;
        double written = 0;
        for (qsizetype i = run.from; i < run.to; ++i) {
            const std::size_t bytes = run.bytesPerUnit[static_cast<std::size_t>(i - run.from)];
            if (bytes == 0)
                continue;
            // The character's advance: its unit's, and its second unit's when it has two.
            exact += advances[static_cast<std::size_t>(i)] * m_scale;
            if (i + 1 < run.to && run.bytesPerUnit[static_cast<std::size_t>(i + 1 - run.from)] == 0)
                exact += advances[static_cast<std::size_t>(i + 1)] * m_scale;
            const int step = toWord(std::round(exact) - written);
            m_writer.word(step);
            written += step;
            for (std::size_t b = 1; b < bytes; ++b)
                m_writer.word(0);
        }
    }
    m_writer.end();
}

void WmfTarget::stretchDib(const QImage& image, const QRectF& destination, std::uint32_t rop) {
    stretchDib(MetafileBitmap::encode(image), image.size(), destination, rop);
}

void WmfTarget::stretchDib(const std::vector<std::uint8_t>& dib, QSize size, const QRectF& destination,
                           std::uint32_t rop) {
    if (dib.empty())
        return;
    m_writer.begin(wmr::StretchDib)
        .dword(rop)
        .word(0) // DIB_RGB_COLORS
        .word(size.height())
        .word(size.width())
        .word(0)
        .word(0)
        .word(unit(destination.height()))
        .word(unit(destination.width()))
        .word(unit(destination.y()))
        .word(unit(destination.x()))
        .bytes(dib)
        .end();
}

void WmfTarget::drawImage(const MetafileImage& blit) {
    const QTransform& t = blit.toOutput;
    const bool straight = std::abs(t.m12()) < 1e-9 && std::abs(t.m21()) < 1e-9;
    if (straight && blit.opacity >= 1 && !blit.image.hasAlphaChannel()) {
        const QPointF origin = t.map(QPointF(0, 0));
        const QRectF destination(origin,
                                 QSizeF(blit.source.width() * t.m11(), blit.source.height() * t.m22()));
        const QRectF units = QTransform::fromScale(m_scale, m_scale).mapRect(destination.normalized());
        const ClipNeed need = clipNeed(units);
        if (need == ClipNeed::Hidden)
            return;
        writeClip(need == ClipNeed::Records ? std::optional(units) : std::nullopt);
        stretchDib(blit.image.copy(blit.source), destination, blit.rop);
        return;
    }
    if (std::int64_t{blit.source.width()} * blit.source.height() <= maxPixelsAsShapes) {
        drawImageAsShapes(blit);
        return;
    }
    // A bitmap enlarged needs no finer one than its own pixels, each a few of the bitmap's across.
    const QRectF area = t.mapRect(QRectF(QPointF(0, 0), QSizeF(blit.source.size())));
    const double sourcePixels = double(blit.source.width()) * double(blit.source.height());
    drawRaster(area, rasterPixelsPerSourcePixel * sourcePixels, [&](QPainter& painter) {
        painter.setTransform(t, true);
        painter.setOpacity(blit.opacity);
        painter.drawImage(QPointF(0, 0), blit.image, blit.source);
    });
}

void WmfTarget::drawImageAsShapes(const MetafileImage& blit) {
    // Each run of one colour along a row becomes its parallelogram on the page; pixels drawn less than
    // half opaque are left out, as in a bitmap's mask.
    const QImage image = blit.image.convertToFormat(QImage::Format_ARGB32);
    MetafileStyle style; // no pen
    for (int y = blit.source.top(); y <= blit.source.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = blit.source.left(); x <= blit.source.right();) {
            const QRgb colour = row[x];
            int end = x + 1;
            while (end <= blit.source.right() && row[end] == colour)
                ++end;
            if (qAlpha(colour) * blit.opacity >= 127.5) {
                const QRectF run(x - blit.source.left(), y - blit.source.top(), end - x, 1);
                QPainterPath path;
                path.addPolygon(blit.toOutput.map(QPolygonF(run)));
                path.closeSubpath();
                style.brush = QBrush(QColor(qRed(colour), qGreen(colour), qBlue(colour)));
                drawPath(path, style);
            }
            x = end;
        }
    }
}

void WmfTarget::drawGradient(const QRectF& rect, const QTransform& toOutput, bool vertical,
                             const QColor& from, const QColor& to) {
    // Bands of one colour each: no more than the colour steps between the ends, nor than the pixels
    // across, nor than 256.
    const QPointF across =
        toOutput.map(vertical ? rect.bottomLeft() : rect.topRight()) - toOutput.map(rect.topLeft());
    const int steps = std::max({std::abs(to.red() - from.red()), std::abs(to.green() - from.green()),
                                std::abs(to.blue() - from.blue())}) +
                      1;
    const double pixels = std::ceil(std::hypot(across.x(), across.y()));
    const int bands = static_cast<int>(std::clamp<double>(std::min<double>(steps, pixels), 1, 256));
    MetafileStyle style; // no pen
    for (int i = 0; i < bands; ++i) {
        const double t0 = double(i) / bands;
        const double t1 = double(i + 1) / bands;
        const QRectF band = vertical ? QRectF(rect.left(), rect.top() + rect.height() * t0, rect.width(),
                                              rect.height() * (t1 - t0))
                                     : QRectF(rect.left() + rect.width() * t0, rect.top(),
                                              rect.width() * (t1 - t0), rect.height());
        const double t = (i + 0.5) / bands;
        const auto mix = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
        style.brush = QBrush(
            QColor(mix(from.red(), to.red()), mix(from.green(), to.green()), mix(from.blue(), to.blue())));
        QPainterPath path;
        path.addPolygon(toOutput.map(QPolygonF(band)));
        path.closeSubpath();
        drawPath(path, style);
    }
}

void WmfTarget::drawShadedTriangle(const MetafileTriangle& triangle) {
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(m_picture)).adjusted(-1, -1, 1, 1);
    const std::size_t share = m_shadingPiecesLeft / std::max<std::size_t>(1, m_shadedTrianglesLeft);
    if (m_shadedTrianglesLeft > 0)
        --m_shadedTrianglesLeft;
    const auto pieces = ShadingPieces::cut(
        triangle, frame, static_cast<int>(std::min<std::size_t>(share, ShadingPieces::maxForAPicture)));
    m_shadingPiecesLeft -= std::min(m_shadingPiecesLeft, pieces.size());
    // The pieces of a colour filled together: they all turn the same way, so that where two of them
    // overlap the winding rule fills them once.
    std::map<QRgb, QPainterPath> byColour;
    for (const ShadingPieces::Piece& piece : pieces) {
        QPainterPath& path = byColour[piece.colour.rgb()];
        path.setFillRule(Qt::WindingFill);
        path.addPolygon(piece.polygon);
        path.closeSubpath();
    }
    MetafileStyle style; // no pen
    for (const auto& [colour, path] : byColour) {
        style.brush = QBrush(QColor(colour));
        drawPath(path, style);
    }
}

void WmfTarget::drawRaster(const QRectF& bounds, double largest,
                           const std::function<void(QPainter&)>& paint) {
    QRect area = pixelsWithin(bounds, QRect(QPoint(0, 0), m_picture));
    if (m_clip)
        area = pixelsWithin(m_clip->boundingRect(), area);
    if (area.isEmpty())
        return;
    writeClip(std::nullopt); // the bitmap is drawn clipped
    const double pixels = double(area.width()) * double(area.height());
    const double allowed = std::min(largest, m_rasterPixelsLeft);
    const double scale = pixels <= allowed ? 1 : std::sqrt(std::max(0.0, allowed) / pixels);
    const QSize size(static_cast<int>(area.width() * scale), static_cast<int>(area.height() * scale));
    if (size.isEmpty())
        return;
    m_rasterPixelsLeft -= double(size.width()) * double(size.height());
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    if (drawn.isNull())
        throw std::bad_alloc();
    drawn.fill(Qt::transparent);
    {
        QPainter painter(&drawn);
        painter.scale(double(size.width()) / area.width(), double(size.height()) / area.height());
        painter.translate(-area.topLeft());
        if (m_clip)
            painter.setClipPath(*m_clip);
        paint(painter);
    }
    // A mask with AND clears what is drawn, the colours with OR fill it: the rest of the picture shows
    // where nothing was drawn. Half-transparent pixels count as drawn from half on. The colours are made
    // in place and the mask takes a bit a pixel, so the bitmaps cost little more than the one drawn.
    drawn = std::move(drawn).convertToFormat(QImage::Format_ARGB32);
    const std::size_t maskRowBytes = (static_cast<std::size_t>(size.width()) + 31) / 32 * 4;
    std::vector<std::uint8_t> mask = monochromeDib(size, maskRowBytes);
    const std::size_t maskRows = mask.size() - maskRowBytes * static_cast<std::size_t>(size.height());
    std::size_t covered = 0;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(drawn.scanLine(y));
        std::uint8_t* bits =
            mask.data() + maskRows + static_cast<std::size_t>(size.height() - 1 - y) * maskRowBytes;
        for (int x = 0; x < size.width(); ++x) {
            const bool shown = qAlpha(row[x]) >= 128;
            covered += shown;
            bits[x / 8] |= static_cast<std::uint8_t>(shown ? 0 : 0x80 >> (x % 8));
            row[x] = shown ? (row[x] | 0xFF000000u) : 0xFF000000u;
        }
    }
    if (covered == 0)
        return;
    drawn.reinterpretAsFormat(QImage::Format_RGB32);
    const QRectF destination(area);
    if (covered == static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height())) {
        stretchDib(drawn, destination, srcCopy);
        return;
    }
    stretchDib(mask, size, destination, srcAnd);
    stretchDib(drawn, destination, srcPaint);
}

void WmfTarget::finish() {
    writeClip(std::nullopt);
    for (std::size_t slot = 0; slot < m_slots.size(); ++slot)
        if (m_slots[slot])
            deleteSlot(static_cast<int>(slot));
    m_state = State();
}
