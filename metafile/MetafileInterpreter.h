#pragma once

#include "metafile/MetafileDc.h"
#include "metafile/MetafileTarget.h"
#include "metafile/SideCrossings.h"

#include <QImage>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QTransform>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// What the enhanced and the Windows metafile players share: the device context (mapping, objects,
// colours, modes, clipping, the path bracket, saved states) and the drawing operations in logical units,
// which it maps to output pixels and hands to a MetafileTarget. The players decode records into calls of
// these functions.
class MetafileInterpreter {
public:
    // A hostile file must not draw without end: records past this many are not played.
    static constexpr std::size_t maxRecords = std::size_t{1} << 20;
    // Saved states past this depth are not kept (a restore then finds the deepest one kept).
    static constexpr std::size_t maxSavedStates = 1024;
    // Points in one path bracket past this many are dropped.
    static constexpr int maxPathElements = 1 << 20;

protected:
    // `deviceToOutput` maps the metafile's device pixels to output pixels; `output` is the picture in
    // output pixels; `devicePixelsPerMm` serves the fixed mapping modes.
    MetafileInterpreter(MetafileTarget& target, const QTransform& deviceToOutput, const QRectF& output,
                        QPointF devicePixelsPerMm);
    ~MetafileInterpreter() = default;

    enum class ArcKind { Arc, ArcTo, Chord, Pie };

    // Mapping
    QTransform pageTransform() const;
    QTransform toOutput() const { return m_dc.world * pageTransform() * m_deviceToOutput; }
    QPointF map(QPointF logical) const { return toOutput().map(logical); }
    void scaleWindowExt(double xNum, double xDenom, double yNum, double yDenom);
    void scaleViewportExt(double xNum, double xDenom, double yNum, double yDenom);
    void modifyWorldTransform(const QTransform& xform, std::uint32_t mode);

    // Objects: a pen, brush or font becomes the one drawn with; other objects change nothing.
    void selectObject(const MetafileObject& object);

    // States
    void saveDc();
    void restoreDc(int which);

    // Lines and shapes, in logical units
    void moveTo(QPointF p);
    void lineTo(QPointF p);
    void polyline(const QPolygonF& points);
    void polylineTo(const QPolygonF& points);
    void polyBezier(const QPolygonF& points, bool fromCurrent);
    void polygon(const QPolygonF& points);
    void polyPolygon(const std::vector<QPolygonF>& polygons);
    void polyPolyline(const std::vector<QPolygonF>& polylines);
    // PT_* point types: move 6, line 2, bezier 4, close flag 1.
    void polyDraw(const QPolygonF& points, const std::vector<std::uint8_t>& types);
    void rectangle(const QRectF& box);
    void roundRect(const QRectF& box, QSizeF corner);
    void ellipse(const QRectF& box);
    void arc(const QRectF& box, QPointF start, QPointF end, ArcKind kind);
    void angleArc(QPointF centre, double radius, double startDegrees, double sweepDegrees);
    void setPixel(QPointF p, const QColor& color);

    // Path bracket
    void beginPath();
    void endPath() { m_pathOpen = false; }
    void abortPath();
    void closeFigure();
    void fillPath(bool fill, bool stroke);
    void flattenPath();
    void widenPath();
    void selectClipPath(int mode);

    // Clipping (RGN_AND 1, RGN_OR 2, RGN_XOR 3, RGN_DIFF 4, RGN_COPY 5)
    void intersectClipRect(const QRectF& logical);
    void excludeClipRect(const QRectF& logical);
    void offsetClip(QPointF logicalOffset);
    // Rectangles in device pixels; none at all with RGN_COPY resets the clip.
    void selectClipRects(const std::vector<QRectF>& deviceRects, int mode);
    // A region of FILLRGN or PAINTRGN: its rectangles in logical units, as the records give them.
    void fillRegion(const std::vector<QRectF>& logicalRects, const MetafileBrush& brush);

    // Text: `options` are ETO_* (opaque 2, clipped 4, right-to-left reading 0x80); `advances` are logical
    // distances or empty.
    void textOut(QPointF reference, const QString& text, std::uint32_t options, std::optional<QRectF> box,
                 const std::vector<double>& advances);

    // Bitmaps: `image` drawn from `source` into the logical rectangle `destination` (negative sizes
    // mirror); without an image the rectangle is painted by the raster operation alone.
    void bitmap(const QRectF& destination, const QImage& image, const QRect& source, std::uint32_t rop,
                double opacity = 1);
    void patBlt(const QRectF& destination, std::uint32_t rop);
    void gradientRects(const std::vector<std::pair<QRectF, std::pair<QColor, QColor>>>& rects, bool vertical);
    // Triangles with their corners in logical units.
    void gradientTriangles(const std::vector<MetafileTriangle>& triangles);

    // The record budget: false once maxRecords records have been played.
    bool takeRecord() { return ++m_recordsPlayed <= maxRecords; }

    MetafileDc m_dc;
    MetafileTarget& m_target;

private:
    MetafileStyle style(bool fill, bool stroke) const;
    QPen outputPen() const;
    QBrush outputBrush(const MetafileBrush& brush) const;
    double outputScale() const;
    void draw(const QPainterPath& logical, bool fill, bool stroke);
    // An ellipse or a part of one in `box` (logical units), between the angles `from` and `from + sweep`
    // (degrees, as QPainterPath::arcTo takes them): as an ellipse where the mapping keeps axes upright.
    void drawEllipse(const QPainterPath& logical, MetafileEllipse::Kind kind, const QRectF& box, double from,
                     double sweep);
    void addToPath(const QPainterPath& logical);
    void startFigureIfNeeded();
    // An area made of `polygons` (output pixels) as Qt's path clipper simplifies it, or as it stands
    // with `rule` where that would cost too much.
    QPainterPath simplified(const QList<QPolygonF>& polygons, Qt::FillRule rule);
    void combineClip(const QPainterPath& area, int mode);
    // The angles of the arc from `start` to `end`: where it starts and how far it turns.
    std::pair<double, double> arcAngles(const QRectF& box, QPointF start, QPointF end) const;
    QPainterPath arcPath(const QRectF& box, QPointF start, QPointF end, ArcKind kind) const;

    QTransform m_deviceToOutput;
    QRectF m_output;
    QPointF m_devicePixelsPerMm;
    std::vector<MetafileDc> m_saved;
    bool m_pathOpen = false;
    bool m_figureOpen = false;
    QPainterPath m_path; // output pixels
    std::size_t m_recordsPlayed = 0;
    ClipperAllowance m_clipper;
};
