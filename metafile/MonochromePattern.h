#pragma once

#include <QColor>
#include <QImage>
#include <cstdint>
#include <span>

// The bitmap of a monochrome pattern brush (EMR_CREATEMONOBRUSH), whose bits GDI draws in the colours of
// the context at the time of drawing rather than in the bitmap's own: a 0 bit in the text colour, a 1
// bit in the background colour.
class MonochromePattern {
public:
    // Patterns larger than this are drawn in their own colours instead, so that recolouring one for
    // each drawing stays cheap.
    static constexpr int maxSide = 256;

    // The bits of a 1-bit device-independent bitmap (`info`: its header; `bits`: its rows) as an 8-bit
    // image of indices 0 and 1, or a null image for any other bitmap or one whose rows are not all there.
    static QImage bits(std::span<const std::uint8_t> info, std::span<const std::uint8_t> bits);

    // `pattern` (from bits()) in the text colour for its 0 bits and the background colour for its 1 bits.
    static QImage coloured(const QImage& pattern, const QColor& text, const QColor& background);
};
