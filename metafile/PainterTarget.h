#pragma once

#include "metafile/MetafileTarget.h"
#include "metafile/RenderBudget.h"

#include <QColor>
#include <QRect>
#include <QRectF>
#include <optional>

class QPainter;

// Draws a metafile onto a painter: shapes antialiased, as the office and drawing programs that write
// these files show them, within the picture's render budget (past it, aliased), unless `aliased` (a
// picture that combines pixels by raster operations, drawn as GDI draws it); raster operations on the
// pixels' colour bits. The painter's device is best an RGB32 image, where the raster operations leave the
// pixels opaque.
class PainterTarget : public MetafileTarget {
public:
    PainterTarget(QPainter& painter, bool aliased);
    // Draws the last cover still held (see coverWholly).
    ~PainterTarget() override;
    PainterTarget(const PainterTarget&) = delete;
    PainterTarget& operator=(const PainterTarget&) = delete;

    void setClip(const std::optional<QPainterPath>& clip) override;
    void drawPath(const QPainterPath& path, const MetafileStyle& style) override;
    double drawText(const MetafileText& text) override;
    void drawImage(const MetafileImage& image) override;
    void drawGradient(const QRectF& rect, const QTransform& toOutput, bool vertical, const QColor& from,
                      const QColor& to) override;
    // Without anti-aliasing, each pixel whose centre it holds in the colour there, as GDI shades
    // triangles: the triangles of a mesh meet without a seam, where anti-aliased edges would let the
    // background show through every side they share.
    void drawShadedTriangle(const MetafileTriangle& triangle) override;

private:
    // Sets the composition for a line mode (R2_*); false when nothing is to be drawn.
    bool applyRop2(int rop2, QPen& pen, QBrush& brush);

    // The part of the painter's device that drawing can reach: the device within the clip's bounds.
    QRect drawnArea() const;

    // Whether shapes are drawn anti-aliased unless the budget says otherwise.
    bool smooth() const { return !m_aliased && !m_clipAliased; }
    // Turns anti-aliasing on or off, only if it changes: each change rasterizes the clip again.
    void antialias(bool on);

    // A shape of one opaque colour over the whole device, without clip, hides all that was drawn before:
    // it is held rather than drawn, so that covers following one another cost one fill. True when `rect`
    // in `colour` is such a cover, now held.
    bool coverWholly(const QRect& rect, const QColor& colour);
    // Fills the device with the cover held, if any; before anything else is drawn or clipped.
    void drawCover();

    // Without anti-aliasing, a shape whose rows cross many edges is filled by SpanFill, which Qt's
    // rasterizer takes the square of their number over.
    void fill(const QPainterPath& shape, const QBrush& brush, bool antialiased);
    void stroke(const QPainterPath& shape, const QPen& pen, bool antialiased);

    QPainter& m_painter;
    bool m_aliased;
    RenderBudget m_budget;
    std::optional<QRectF> m_clipBounds; // none: no clip
    std::optional<QColor> m_cover;
    bool m_clipAliased = false; // the clip in place is drawn without anti-aliasing
    double m_clipWork = 0;      // what rasterizing the clip in place again costs the picture
};
