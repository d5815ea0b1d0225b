#pragma once

#include "model/CopyMode.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class Page;

// The drawing surface of a bitmap page, with the page's drawing state. Had through Page::canvas(), which
// makes sure the page can be drawn on; every drawing is one change of the page (Page::Change).
class Canvas {
public:
    explicit Canvas(Page& page)
        : m_page(page) {}

    void setPenColor(const QColor& color);
    void setFontName(const QString& name);
    void setFontSize(int points);
    void setCopyMode(CopyMode mode);

    // Fills x1..x2-1 by y1..y2-1 with the brush, then paints the box's outermost ring with the pen.
    void rectangle(int x1, int y1, int x2, int y2);

    // Combines `picture` with the page by the copy mode, its top-left corner at (x, y), clipped.
    void draw(int x, int y, const QImage& picture);

    // One line of text in the page font, the top-left corner of its character box at (x, y), on a box
    // of its advance width by the line height filled with the brush colour.
    void textOut(int x, int y, const QString& text);

    // A plain copy of the page pixels in `region`; what lies beyond the page is white. Written into
    // `spare` when it has the region's size and format and nothing else shares it: memory already
    // touched costs about half what new memory does.
    QImage copyRegion(const QRect& region, QImage spare = {}) const;

private:
    Page& m_page;
};
