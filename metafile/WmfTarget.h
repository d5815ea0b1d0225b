#pragma once

#include "formats/WmfWriter.h"
#include "metafile/MetafileTarget.h"
#include "metafile/WmfClip.h"
#include "metafile/WmfClipShapes.h"

#include <QRect>
#include <QSize>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// Writes what a metafile player draws as Windows-metafile records, for EmfToWmf. Output pixels become
// record units through a fixed scale; the objects the records need (pen, brush, font) are made when a
// drawing needs them and deleted when replaced, so that at most a few slots are ever in use.
class WmfTarget : public MetafileTarget {
public:
    // `shadedTriangles`: how many the picture draws, which share out its shading pieces.
    WmfTarget(formats::WmfWriter& writer, QSize picture, double unitsPerPixel, std::size_t shadedTriangles);
    // Ends what is open (a clip) and deletes the objects still alive.
    void finish();
    // The object slots the records use: what the metafile header announces.
    std::uint16_t objectCount() const { return static_cast<std::uint16_t>(m_slots.size()); }

    void setClip(const std::optional<QPainterPath>& clip) override;
    void drawPath(const QPainterPath& path, const MetafileStyle& style) override;
    // As the record of its kind (META_ELLIPSE, META_ARC, META_CHORD, META_PIE) where it is not to be cut
    // to the clip nor dashed as shapes; else as its path.
    void drawEllipse(const MetafileEllipse& ellipse, const QPainterPath& path,
                     const MetafileStyle& style) override;
    double drawText(const MetafileText& text) override;
    void drawImage(const MetafileImage& image) override;
    void drawGradient(const QRectF& rect, const QTransform& toOutput, bool vertical, const QColor& from,
                      const QColor& to) override;
    // As flat pieces (ShadingPieces), those of one colour in one record with one brush. Each triangle
    // may take the pieces left over the triangles left, so that the picture's are shared out evenly.
    void drawShadedTriangle(const MetafileTriangle& triangle) override;

private:
    enum Kind { Pen, Brush, Font };
    // What a drawing within some bounds needs of the clip: nothing (it lies within), nothing drawn at
    // all (it lies outside), or clip records.
    enum class ClipNeed { None, Hidden, Records };
    // What the Windows-metafile context has at a moment; unset fields are not known yet.
    struct State {
        std::array<int, 3> slot{-1, -1, -1};
        std::array<std::vector<std::uint8_t>, 3> key;
        std::optional<std::uint32_t> textColor, bkColor;
        std::optional<int> bkMode, textAlign, polyFillMode, rop2;
    };

    // A 16-bit record value, rounded and held to the range. A degenerate transform in the file (a
    // coordinate that is not a number) gives 0 rather than an out-of-range conversion.
    static int toWord(double value);
    int unit(double pixels) const;
    ClipNeed clipNeed(const QRectF& unitBounds) const;
    // Puts the clip's records for a drawing `within` some bounds (record units) in force (SaveDC, then
    // the rectangles), or none (RestoreDC) without bounds.
    void writeClip(const std::optional<QRectF>& within);
    // The strokes of `pen` along `path` (output pixels) as polygons in record units to fill with the
    // winding rule; nullopt when the pen's dashes would be too many to write one by one.
    std::optional<QList<QPolygonF>> penOutline(const QPainterPath& path, const QPen& pen) const;
    // How far the style's pen reaches past a shape's outline, in record units.
    double penReach(const MetafileStyle& style) const;
    // Selects the style's pen and brush and sets its modes for a shape filled with `rule`.
    void useStyle(const MetafileStyle& style, Qt::FillRule rule);
    // Polygons (record units) filled with the style's brush and outlined with its pen, or polylines
    // along them when it has no brush.
    void writeShape(const QList<QPolygonF>& polygons, Qt::FillRule rule, const MetafileStyle& style);
    void use(Kind kind, std::uint16_t function, const std::vector<std::uint8_t>& body);
    void usePen(const MetafileStyle& style);
    void useBrush(const QBrush& brush);
    void setValue(std::optional<int>& known, int value, std::uint16_t function);
    void setColor(std::optional<std::uint32_t>& known, const QColor& color, std::uint16_t function);
    void deleteSlot(int slot);
    void stretchDib(const QImage& image, const QRectF& destination, std::uint32_t rop);
    void useFont(const MetafileText& text, std::uint8_t charSet);
    void writeRun(const MetafileText& text, const struct WmfTextRun& run, QPointF origin,
                  const std::vector<double>& advances);
    void stretchDib(const std::vector<std::uint8_t>& dib, QSize size, const QRectF& destination,
                    std::uint32_t rop);
    // What has no Windows-metafile form, drawn by `paint` onto a painter in output pixels within
    // `bounds`, as a bitmap of that part of the picture (a mask and its colours where it does not cover
    // it all), of `largest` pixels at most. The bitmaps of one picture cover its frame once at most:
    // past that, or past `largest`, they are made coarser, so that the file grows with the drawing, not
    // with the frame.
    void drawRaster(const QRectF& bounds, double largest, const std::function<void(QPainter&)>& paint);
    void drawImageAsShapes(const MetafileImage& image);

    formats::WmfWriter& m_writer;
    QSize m_picture;
    double m_scale;
    State m_state;
    State m_saved; // the state at the SaveDC that opened the current clip
    bool m_clipped = false;
    std::optional<WmfClip> m_clipRecords; // the open clip as written
    std::optional<QPainterPath> m_clipGiven;
    std::optional<QPainterPath> m_clip;                    // unset when it holds the whole picture
    std::optional<WmfClipShapes> m_clipArea;               // unset when too complex to cut shapes to
    std::optional<std::pair<QRect, WmfClip>> m_clipTraced; // its records within the last area needed
    std::vector<bool> m_slots;                             // slots in use
    double m_rasterPixelsLeft;       // what the bitmaps standing for drawings may still cover
    std::size_t m_shadingPiecesLeft; // the pieces that shaded triangles may still be cut into
    std::size_t m_shadedTrianglesLeft;
    qsizetype m_sidesToCutLeft = WmfClipShapes::maxSidesForAPicture; // what cutting shapes may still take
    double m_traceWorkLeft = WmfClip::maxWorkForAPicture;            // what tracing clips may still take
};
