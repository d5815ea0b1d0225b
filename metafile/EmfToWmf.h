#pragma once

#include "formats/EmfReader.h"
#include "metafile/MetafileTarget.h"

#include <QSize>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Turns an enhanced metafile into a placeable Windows metafile that shows the same picture.
class EmfToWmf {
public:
    // The enhanced metafile is played through the same device context as on screen, and what it draws is
    // written as Windows-metafile records in the picture's own pixels: world transforms, mapping modes and
    // paths come out as plain coordinates, curves as polygons, text as ANSI text with its font, gradients
    // as bands and shaded triangles as pieces of one colour each. What else has no Windows-metafile form
    // (alpha blending, rotated bitmaps) is kept as a bitmap of that part: a mask with AND, then the colours
    // with OR, so that the rest of the picture shows around it. The placeable header and the records share
    // one unit, up to 16 per pixel at 96 pixels per inch: the bounds are the picture frame in it, and the
    // records' window is the same rectangle.
    static std::vector<std::uint8_t> translate(const formats::EmfReader& emf);
    // The same writing for a picture of `size` pixels that `play` draws onto the target it is given,
    // with `shadedTriangles` triangles among its records: the Windows-metafile fuzz target's records go
    // through the writer so, as their player hands the target what the enhanced one does.
    static std::vector<std::uint8_t> translate(QSize size, std::size_t shadedTriangles,
                                               const std::function<void(MetafileTarget&)>& play);
};
