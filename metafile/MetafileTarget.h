#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// How a shape is painted, resolved into output pixels: pen widths already scaled, the fill rule and the
// background chosen.
struct MetafileStyle {
    QPen pen = QPen(Qt::NoPen);
    QBrush brush = QBrush(Qt::NoBrush);
    QColor background = Qt::white; // behind hatches and dashes when `opaque`
    bool opaque = false;
    int rop2 = 13;
    std::uint32_t penStyle = 0; // the PS_* style the pen was made with
};

// A run of text at its reference point, in output pixels.
struct MetafileText {
    // Fonts are drawn no larger, whatever size the file and its transforms ask for.
    static constexpr double largestPixelSize = 4096;

    QPointF origin;
    QString text;
    QFont font;                   // pixel size in output pixels
    double cellHeight = 0;        // > 0: the font was asked for by its cell height (em height + leading)
    double angle = 0;             // degrees, counter-clockwise on the screen
    std::vector<double> advances; // distances from one character to the next, empty if not given
    std::uint32_t align = 0;      // TA_* horizontal and vertical bits
    bool rightToLeft = false;     // TA_RTLREADING or ETO_RTLREADING: read from right to left
    QColor color = Qt::black;
    bool opaque = false; // fill the text's box with `background`
    QColor background = Qt::white;
    std::optional<QRectF> opaqueRect; // ETO_OPAQUE rectangle
    std::optional<QRectF> clipRect;   // ETO_CLIPPED rectangle
};

// A bitmap drawn into a rectangle: `toOutput` maps the rectangle (0, 0)-(source width, source height)
// onto the output, so that any stretch, mirror or rotation of the record is in it.
struct MetafileImage {
    QImage image; // RGB32 or ARGB32_Premultiplied
    QRect source;
    QTransform toOutput;
    std::uint32_t rop = 0x00CC0020; // SRCCOPY
    double opacity = 1;
};

// A triangle in output pixels shaded between its corners: each point takes the corners' colours mixed by
// its barycentric weights, so that each channel is an affine function of the position.
struct MetafileTriangle {
    std::array<QPointF, 3> corners;
    std::array<QColor, 3> colours;
    // For each side (corner i to the next) that another triangle of the same record has too, that
    // triangle's third corner: the flat pieces that stand for the shading in a Windows metafile reach
    // over such a side into it, and stop at the other sides.
    std::array<std::optional<QPointF>, 3> beyond{};
};

// An ellipse, or an arc, chord or pie of one, whose axes stay upright on the output (output pixels): for
// a target that has records of its own for them.
struct MetafileEllipse {
    enum Kind { Whole, Arc, Chord, Pie };
    Kind kind = Whole;
    QRectF box;
    QPointF from, to; // the arc's ends on the ellipse, counter-clockwise on the screen from one to the other
};

// Where a metafile player sends what it draws: onto a painter (the page's picture) or into another
// metafile (an enhanced metafile saved as a Windows metafile). All geometry is in output pixels.
class MetafileTarget {
public:
    virtual ~MetafileTarget() = default;
    virtual void setClip(const std::optional<QPainterPath>& clip) = 0;
    // A shape, filled with the style's brush (not for open subpaths) and outlined with its pen.
    virtual void drawPath(const QPainterPath& path, const MetafileStyle& style) = 0;
    // The same shape as `path`, which `ellipse` describes.
    virtual void drawEllipse(const MetafileEllipse& ellipse, const QPainterPath& path,
                             const MetafileStyle& style) {
        (void)ellipse;
        drawPath(path, style);
    }
    // Returns how far the text advances, in output pixels.
    virtual double drawText(const MetafileText& text) = 0;
    virtual void drawImage(const MetafileImage& image) = 0;
    // The rectangle `rect` (logical units, mapped to output pixels by `toOutput`) shaded from `from` at
    // its left (top when `vertical`) side to `to` at the opposite one.
    virtual void drawGradient(const QRectF& rect, const QTransform& toOutput, bool vertical,
                              const QColor& from, const QColor& to) = 0;
    virtual void drawShadedTriangle(const MetafileTriangle& triangle) = 0;
};
