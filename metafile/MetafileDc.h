#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QTransform>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

// The drawing state of a metafile's device context, as GDI keeps it, shared by the enhanced and the
// Windows metafile players.

struct MetafileBrush {
    std::uint32_t style = 0; // BS_SOLID 0, BS_NULL 1, BS_HATCHED 2, pattern 3, DIB pattern 5 and 6
    QColor color = Qt::white;
    std::uint32_t hatch = 0; // HS_* when hatched
    QImage pattern;          // pattern brushes
    bool monochrome = false; // `pattern` holds bits (MonochromePattern), drawn in the context's colours
};

struct MetafilePen {
    std::uint32_t style = 0; // PS_* style, end cap, join and type bits
    double width = 0;        // logical units
    bool cosmetic = true;    // one device pixel wide whatever the mapping
    QColor color = Qt::black;
    std::vector<double> dashes; // PS_USERSTYLE lengths, in logical units
    // What a geometric pen of EXTCREATEPEN paints with when not its solid colour: a hatch or a pattern.
    std::optional<MetafileBrush> brush;
};

struct MetafileFont {
    double height = 0; // logical units: negative is the em height, positive the cell height
    double width = 0;
    double escapement = 0; // tenths of a degree, counter-clockwise
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::uint8_t charSet = 0;
    QString face;
};

// Objects that are selected into the context but that the player does not draw with (palettes, colour
// spaces) still take their handle, so that later handles keep their numbers.
struct MetafileOtherObject {};

using MetafileObject = std::variant<MetafilePen, MetafileBrush, MetafileFont, MetafileOtherObject>;

namespace metafile {
enum MapMode {
    MmText = 1,
    MmLoMetric,
    MmHiMetric,
    MmLoEnglish,
    MmHiEnglish,
    MmTwips,
    MmIsotropic,
    MmAnisotropic
};
enum TextAlign : std::uint32_t {
    TaUpdateCp = 1,
    TaRight = 2,
    TaCenter = 6,
    TaHorizontalMask = 6,
    TaBottom = 8,
    TaBaseline = 24,
    TaVerticalMask = 24,
    TaRtlReading = 256,
};
enum BkMode { Transparent = 1, Opaque = 2 };
enum PolyFillMode { Alternate = 1, Winding = 2 };
} // namespace metafile

// A COLORREF (0x00BBGGRR).
inline QColor metafileColor(std::uint32_t value) {
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

struct MetafileDc {
    int mapMode = metafile::MmText;
    QPointF windowOrg{0, 0};
    QSizeF windowExt{1, 1};
    QPointF viewportOrg{0, 0};
    QSizeF viewportExt{1, 1};
    QTransform world;

    MetafilePen pen;
    MetafileBrush brush;
    MetafileFont font;
    QColor textColor = Qt::black;
    QColor bkColor = Qt::white;
    int bkMode = metafile::Opaque;
    int polyFillMode = metafile::Alternate;
    int rop2 = 13; // R2_COPYPEN
    std::uint32_t textAlign = 0;
    bool clockwiseArcs = false;
    double miterLimit = 10;

    QPointF position; // the current position, logical units
    // The clipping area in output pixels; none means the whole picture.
    std::optional<QPainterPath> clip;
};
