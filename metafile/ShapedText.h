#pragma once

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QString>
#include <vector>

// A text run laid out as GDI lays out text through its complex-script support: the characters put in
// the order a reader reads them by the Unicode bidirectional algorithm, in a line that reads right to
// left when the record asks so, and shaped (Arabic letters joined). Distances given with the text are
// logical, one per character, as GDI takes them: a cluster of glyphs (a letter with its marks, a
// ligature) gets a cell as wide as its characters' distances add up to, the cells follow one another in
// the order they are seen, and each cluster stands at its cell's leading edge (the right one in a
// right-to-left run).
class ShapedText {
public:
    // Whether `text` needs it: GDI reorders and shapes any text with right-to-left letters, and all text
    // that reads right to left; other text keeps its order and its characters' own shapes.
    static bool needed(const QString& text, bool rightToLeft);

    // Each character's glyphs are looked up in the layout at a cost that grows with the changes of
    // script and direction before it: a longer text is laid out in pieces of at most this many UTF-16
    // units, cut after a space where there is one, placed one after the other in its reading direction.
    static constexpr qsizetype pieceLength = 64;

    // `advances`: a distance for each UTF-16 unit of `text`, or none for the font's own.
    ShapedText(const QString& text, const QFont& font, bool rightToLeft, const std::vector<double>& advances);

    // From the text's left end to its right end.
    double width() const { return m_width; }
    // The glyphs, with the text's left end at x 0 and its baseline at y 0.
    const QList<QGlyphRun>& glyphs() const { return m_glyphs; }

private:
    double m_width = 0;
    QList<QGlyphRun> m_glyphs;
};
