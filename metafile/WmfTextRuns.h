#pragma once

#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

// A piece of a text that one character set holds, as one text record of a Windows metafile writes it.
struct WmfTextRun {
    qsizetype from = 0; // its UTF-16 units in the text: [from, to)
    qsizetype to = 0;
    std::uint8_t charSet = 0;
    std::vector<std::uint8_t> bytes;
    // For each of its units, the bytes that stand for it: all of a character's on its first unit.
    std::vector<std::size_t> bytesPerUnit;
};

// Cuts a text into the fewest runs, from the start, that each fit one character set of Windows
// metafiles (the ANSI set preferred), so that no letter is lost where some set holds it. A character that
// no set holds is written as "?". A symbol font's text keeps its codes in the symbol set.
class WmfTextRuns {
public:
    static std::vector<WmfTextRun> split(const QString& text, bool symbolFont);
};
