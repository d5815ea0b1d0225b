#include "metafile/ShapedText.h"

#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <limits>
#include <numeric>
#include <utility>

namespace {

// One glyph of a layout, where the layout put it.
struct Glyph {
    QRawFont font;
    QGlyphRun::GlyphRunFlags flags;
    quint32 index = 0;
    QPointF position;
    double advance = 0;

    bool operator==(const Glyph& other) const {
        return index == other.index && position == other.position && font == other.font;
    }
};

// The glyphs that some consecutive characters make together (a ligature, a letter and its marks).
struct Cluster {
    qsizetype from = 0; // UTF-16 units [from, to)
    qsizetype to = 0;
    std::vector<Glyph> glyphs;
    bool rightToLeft = false;
    double left = 0; // the cells the layout gave its glyphs
    double right = 0;
};

struct Piece {
    double width = 0;
    QList<QGlyphRun> glyphs; // left end at 0, baseline at 0
};

// Line and paragraph separators would end the line: GDI draws them as any other character.
QString oneLine(QString text) {
    for (QChar& c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == u'\n' || c == u'\r')
            c = u' ';
    return text;
}

// The glyphs of each character of the layout, in logical order, those that share glyphs taken together.
std::vector<Cluster> clusters(const QTextLayout& layout) {
    std::vector<Cluster> found;
    const qsizetype length = layout.text().size();
    for (qsizetype i = 0; i < length; ++i) {
        std::vector<Glyph> glyphs;
        bool rightToLeft = false;
        for (const QGlyphRun& run : layout.glyphRuns(static_cast<int>(i), 1)) {
            const QList<quint32> indexes = run.glyphIndexes();
            const QList<QPointF> positions = run.positions();
            const QList<QPointF> advances = run.rawFont().advancesForGlyphIndexes(indexes);
            rightToLeft = rightToLeft || run.isRightToLeft();
            for (qsizetype g = 0; g < indexes.size() && g < positions.size(); ++g)
                glyphs.push_back({run.rawFont(), run.flags(), indexes[g], positions[g],
                                  g < advances.size() ? advances[g].x() : 0});
        }
        if (!found.empty()) {
            Cluster& last = found.back();
            const auto inLast = [&](const Glyph& glyph) {
                return std::find(last.glyphs.begin(), last.glyphs.end(), glyph) != last.glyphs.end();
            };
            if (std::any_of(glyphs.begin(), glyphs.end(), inLast)) {
                last.to = i + 1;
                for (Glyph& glyph : glyphs)
                    if (!inLast(glyph))
                        last.glyphs.push_back(std::move(glyph));
                continue;
            }
        }
        Cluster cluster;
        cluster.from = i;
        cluster.to = i + 1;
        cluster.glyphs = std::move(glyphs);
        cluster.rightToLeft = rightToLeft;
        found.push_back(std::move(cluster));
    }
    // The cells, from the glyphs that advance (marks lean over their letter); a character without glyphs
    // stands where the one before it ends in its direction.
    double at = 0;
    for (Cluster& cluster : found) {
        double left = std::numeric_limits<double>::max();
        double right = std::numeric_limits<double>::lowest();
        for (const Glyph& glyph : cluster.glyphs)
            if (glyph.advance > 0) {
                left = std::min(left, glyph.position.x());
                right = std::max(right, glyph.position.x() + glyph.advance);
            }
        if (left > right)
            left = right = at;
        cluster.left = left;
        cluster.right = right;
        at = cluster.rightToLeft ? left : right;
    }
    return found;
}

QGlyphRun glyphRun(const std::vector<Glyph>& glyphs, std::size_t from, std::size_t to, double shift) {
    QGlyphRun run;
    run.setRawFont(glyphs[from].font);
    run.setFlags(glyphs[from].flags);
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (std::size_t g = from; g < to; ++g) {
        indexes.push_back(glyphs[g].index);
        positions.push_back(glyphs[g].position + QPointF(shift, 0));
    }
    run.setGlyphIndexes(indexes);
    run.setPositions(positions);
    return run;
}

Piece layOut(const QString& text, const QFont& font, bool rightToLeft, const double* advances) {
    QTextLayout layout(oneLine(text), font);
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<int>::max() / 256.0);
    line.setPosition(QPointF(0, -line.ascent()));
    layout.endLayout();

    Piece piece;
    if (!advances) {
        piece.width = line.naturalTextWidth();
        piece.glyphs = layout.glyphRuns();
        return piece;
    }
    std::vector<Cluster> found = clusters(layout);
    std::stable_sort(found.begin(), found.end(),
                     [](const Cluster& a, const Cluster& b) { return a.left < b.left; });
    for (const Cluster& cluster : found) {
        const double cell = std::accumulate(advances + cluster.from, advances + cluster.to, 0.0);
        const double shift =
            cluster.rightToLeft ? piece.width + cell - cluster.right : piece.width - cluster.left;
        piece.width += cell;
        // One run for each font among the cluster's glyphs.
        for (std::size_t g = 0; g < cluster.glyphs.size();) {
            std::size_t end = g + 1;
            while (end < cluster.glyphs.size() && cluster.glyphs[end].font == cluster.glyphs[g].font)
                ++end;
            piece.glyphs.push_back(glyphRun(cluster.glyphs, g, end, shift));
            g = end;
        }
    }
    return piece;
}

} // namespace

bool ShapedText::needed(const QString& text, bool rightToLeft) {
    return rightToLeft || std::any_of(text.begin(), text.end(), [](QChar c) {
               const QChar::Direction direction = c.direction();
               return direction == QChar::DirR || direction == QChar::DirAL;
           });
}

ShapedText::ShapedText(const QString& text, const QFont& font, bool rightToLeft,
                       const std::vector<double>& advances) {
    const bool given = advances.size() >= static_cast<std::size_t>(text.size());
    std::vector<Piece> pieces;
    for (qsizetype from = 0; from < text.size();) {
        // A piece ends after a space where it can, since letters join within words only; else after a
        // whole character.
        qsizetype length = std::min(pieceLength, text.size() - from);
        if (from + length < text.size()) {
            qsizetype space = length;
            while (space > 0 && !text[from + space - 1].isSpace())
                --space;
            if (space > 0)
                length = space;
            else if (text[from + length - 1].isHighSurrogate())
                ++length;
        }
        pieces.push_back(
            layOut(text.mid(from, length), font, rightToLeft, given ? advances.data() + from : nullptr));
        m_width += pieces.back().width;
        from += length;
    }
    // The first piece at the end the text is read from.
    double left = rightToLeft ? m_width : 0;
    for (Piece& piece : pieces) {
        if (rightToLeft)
            left -= piece.width;
        for (QGlyphRun& run : piece.glyphs) {
            QList<QPointF> positions = run.positions();
            for (QPointF& p : positions)
                p.rx() += left;
            run.setPositions(positions);
            m_glyphs.push_back(std::move(run));
        }
        if (!rightToLeft)
            left += piece.width;
    }
}
