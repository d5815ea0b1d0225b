#pragma once

#include <QChar>
#include <QString>

// Text as it is handed to Qt to be measured and drawn. Qt takes a face for the scripts that need their
// own shaping rules (Syriac, Thaana, the Indic scripts, Sinhala, Khmer, N'Ko) only if its OpenType
// tables have rules for them; for a character of such a script that no installed face has rules for,
// Qt opens every installed face in turn, again at each new size of the text's font (25 ms with the 45
// faces of a Debian desktop). Such characters are drawn as GDI draws a character that no face has: the
// font's missing glyph, a box. Whether a face has a script is asked of Qt once a process for each of
// these scripts, when it first comes; the answer is kept for every thread.
class FacelessText {
public:
    // `text` with each character of a script that no face has replaced by a character of the same
    // direction that no face has either, so that Qt draws the font's missing glyph without a search: as
    // many UTF-16 units, the text's other characters unchanged.
    static QString drawable(const QString& text);

    // Whether Qt takes a face for `script` only by its OpenType tables.
    static bool tablesNeeded(QChar::Script script);

    // Whether some installed face has Qt's rules for the script of `character`, or it needs none.
    static bool drawn(char32_t character);
};
