#pragma once

#include <QFont>
#include <QPainterPath>
#include <QPen>
#include <QRect>
#include <QSet>
#include <QString>
#include <cstdint>

// The work that the anti-aliased drawing of one picture may take. Qt's anti-aliasing rasterizer costs
// far more than the area it covers when many edges cross the same rows (a self-crossing star of 51
// points over an 8192-pixel frame takes 12 s, where the aliased fill takes 0.04 s), and large glyphs cost
// their whole em square each, however many are stacked at one place. So each shape's cost is estimated
// before it is drawn: within its record's share and what the picture has left, it is anti-aliased;
// otherwise it is drawn aliased, which costs what it covers. Glyphs past their share are not drawn.
class RenderBudget {
public:
    // The pixels that the drawing of a picture shown in the picture dialogs' preview may cover in all
    // (the white frame included): about a second of drawing, 16 frames of the largest size.
    static constexpr double previewPixels = double(1 << 30);

    // Thrown by cover() past the limit that a PixelLimit in scope sets.
    struct Exceeded {};
    // Thrown by cover() when a drawing would take the picture past its work (pictureWork): what was drawn
    // before it stays, and nothing more is drawn.
    struct Spent {};

    // The work that drawing a picture of `pixels` pixels may take in all, in units of a pixel of plain
    // fill: 16 frames of its size, within 2^27 (a small picture may still draw a great many small
    // shapes) and 2^30 (16 frames of the largest, about half a second of filling on one core).
    static double pictureWork(double pixels);

    // While it lives, the renders made on this thread give up (throw Exceeded) once their drawing has
    // covered more than `pixels` pixels. Without one, a render draws everything.
    class PixelLimit {
    public:
        explicit PixelLimit(double pixels);
        ~PixelLimit();
        PixelLimit(const PixelLimit&) = delete;
        PixelLimit& operator=(const PixelLimit&) = delete;

    private:
        double m_before;
    };

    // A picture of `pixels` pixels (the device drawn on).
    explicit RenderBudget(double pixels);

    // Estimated work units, about a microsecond each at worst: per shape, and for the whole picture.
    static constexpr double shapeShare = double(1 << 17);
    static constexpr double pictureShare = double(1 << 19);
    // Glyph pixels (em squares) per text record, and for the whole picture.
    static constexpr double recordGlyphPixels = double(1 << 24);
    static constexpr double pictureGlyphPixels = double(1 << 26);

    // The estimated anti-aliasing work of filling `outline` (output pixels) within `clip`: the edges
    // crossing each row, squared, summed over the rows, plus the cells the edges pass through in those
    // rows and the rows they cross beyond them (an edge out to a point far away walks them all), plus a
    // unit per thousand pixels of the area covered.
    static double fillCost(const QPainterPath& outline, const QRect& clip);

    // Whether `path`, filled and outlined with `pen` (Qt::NoPen for none), may be drawn anti-aliased
    // within `clip`; if so its cost is taken from the picture's share.
    bool antialias(const QPainterPath& path, bool filled, const QPen& pen, const QRect& clip);

    // The dashes of a wide pen beyond which its outline is not made to estimate its cost (each dash is a
    // figure of its own: a long curve in short dashes made hundreds of megabytes of outline to estimate).
    static constexpr double maxDashes = 4096;
    // Whether `pen` along `path` makes few enough dashes (a solid pen makes none).
    static bool fewDashes(const QPainterPath& path, const QPen& pen);

    // How many of `count` glyphs of `pixelSize` pixels a text record may draw; they are taken from
    // the picture's share.
    qsizetype glyphs(qsizetype count, double pixelSize);

    // Each script of a text in a font new to the picture (another face, size, weight or slant) is a look
    // for its faces in Qt's font database, which opens about one face (half a millisecond), or for a
    // script whose faces Qt takes only by their shaping tables (FacelessText::tablesNeeded), up to every
    // installed face. The faces that a picture's text may open in all: about half a second.
    static constexpr double pictureFaceOpenings = 1024;
    // Whether `text` in `font` may be drawn within them; if so its looks are counted.
    bool fontLooks(const QFont& font, const QString& text);

    // What a pixel costs beside one of plain fill, as measured on an 8192-pixel frame: a raster
    // operation or anti-aliasing, a shaded triangle's box, a pattern brush.
    static constexpr double rasterOpPixel = 1.5;
    static constexpr double antialiasedPixel = 2;
    static constexpr double shadedPixel = 2;
    static constexpr double patternPixel = 8;
    // What each edge crossing a row costs in a shape filled span by span (SpanFill).
    static constexpr double crossingWork = 24;
    // What each edge crossing a row costs, times the most edges crossing one row, in a clip that Qt
    // rasterizes aliased.
    static constexpr double clipCrossingWork = 3;

    // Counts `pixels` covered by a drawing of `work` units (a plain fill's, one a pixel, without it):
    // throws Exceeded past the limit in scope when the budget was made, Spent past the picture's work.
    void cover(double pixels, double work);
    void cover(double pixels) { cover(pixels, pixels); }
    // Counts work that covers no pixel (the edges of a shape crossed row by row); throws Spent past the
    // picture's work.
    void work(double units);

private:
    double m_pixelLimit;
    double m_workLimit;
    double m_work = 0;
    double m_covered = 0;
    double m_spent = 0;
    double m_glyphPixels = 0;
    QSet<QString> m_fontsLookedFor; // the font's key and the script
    double m_faceOpenings = 0;
};
