#include "metafile/FacelessText.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>
#include <map>
#include <mutex>

namespace {

// Whether Qt finds a face for `character`'s script: laid out alone, in the face that metafiles name by
// default, at one size. Where no face has the script, Qt lays it out in boxes of its own, which come
// from no font and so have no character map.
bool probe(char32_t character) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16);
    QTextLayout layout(QString::fromUcs4(&character, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns())
        if (!run.rawFont().fontTable("cmap").isEmpty())
            return true;
    return false;
}

// Code points that Unicode leaves unassigned, which no face maps, in a script of their own that Qt
// shapes without tables: left to right, right to left, Arabic right to left, and one outside the
// basic plane, for a character written in two units.
constexpr char16_t leftToRight = 0x0378;
constexpr char16_t rightToLeft = 0x05C8;
constexpr char16_t arabicRightToLeft = 0x07B2;
constexpr char32_t twoUnits = 0x2FFFD;

} // namespace

bool FacelessText::tablesNeeded(QChar::Script script) {
    return (script >= QChar::Script_Syriac && script <= QChar::Script_Sinhala) ||
           script == QChar::Script_Khmer || script == QChar::Script_Nko;
}

bool FacelessText::drawn(char32_t character) {
    const QChar::Script script = QChar::script(character);
    if (!tablesNeeded(script))
        return true;
    static std::mutex mutex;
    static std::map<QChar::Script, bool> known;
    const std::lock_guard lock(mutex);
    const auto found = known.find(script);
    if (found != known.end())
        return found->second;
    const bool drawn = probe(character);
    known.emplace(script, drawn);
    return drawn;
}

QString FacelessText::drawable(const QString& text) {
    QString shown = text;
    for (qsizetype at = 0; at < text.size();) {
        const bool pair = text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate();
        const char32_t character = pair ? QChar::surrogateToUcs4(text[at], text[at + 1]) : text[at].unicode();
        if (!drawn(character)) {
            if (pair) {
                shown[at] = QChar::highSurrogate(twoUnits);
                shown[at + 1] = QChar::lowSurrogate(twoUnits);
            } else {
                const QChar::Direction direction = QChar::direction(character);
                shown[at] = direction == QChar::DirR    ? rightToLeft
                            : direction == QChar::DirAL ? arabicRightToLeft
                                                        : leftToRight;
            }
        }
        at += pair ? 2 : 1;
    }
    return shown;
}
