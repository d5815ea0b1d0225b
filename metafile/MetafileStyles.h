#pragma once

#include "metafile/MetafileDc.h"

#include <QBrush>
#include <QPen>

// GDI's pens and brushes as Qt's, and back where a metafile is written.
class MetafileStyles {
public:
    // The pen in output pixels: `scale` maps a logical unit to output pixels, `widest` bounds the width,
    // a width under one pixel is a one-pixel (cosmetic) pen. End caps, joins and dashes follow the style;
    // the dashes of a pen that is not geometric only while it is one pixel wide at most, as GDI draws.
    static QPen pen(const MetafilePen& pen, double scale, double widest, double miterLimit);
    // Solid, hatched (HS_*), pattern and DIB-pattern brushes; the null brush is NoBrush.
    static QBrush brush(const MetafileBrush& brush);
    // The HS_* number of a hatch pattern, -1 for any other brush style.
    static int hatchIndex(Qt::BrushStyle style);
};
