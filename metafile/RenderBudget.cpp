#include "metafile/RenderBudget.h"

#include "metafile/FacelessText.h"

#include <QFontDatabase>
#include <QPainterPathStroker>
#include <QStringList>
#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// Rows are counted in bands of this many: an edge is taken as crossing every row of each band it
// touches, which over-counts only short edges, and keeps the estimate to one pass over the edges and
// one over the bands.
constexpr int bandRows = 8;
// Anti-aliased spans cost about a unit per thousand pixels covered.
constexpr double pixelsPerUnit = 1000;

// The limit of the PixelLimit in scope on this thread; none (infinity) without one.
thread_local double pixelLimitInScope = std::numeric_limits<double>::infinity();

} // namespace

RenderBudget::PixelLimit::PixelLimit(double pixels)
    : m_before(pixelLimitInScope) {
    pixelLimitInScope = pixels;
}

RenderBudget::PixelLimit::~PixelLimit() {
    pixelLimitInScope = m_before;
}

RenderBudget::RenderBudget(double pixels)
    : m_pixelLimit(pixelLimitInScope)
    , m_workLimit(pictureWork(pixels)) {}

double RenderBudget::pictureWork(double pixels) {
    return std::clamp(16 * pixels, double(1 << 27), double(1 << 30));
}

void RenderBudget::cover(double pixels, double units) {
    m_covered += std::max(0.0, pixels);
    if (m_covered > m_pixelLimit)
        throw Exceeded();
    work(std::max(0.0, units));
}

void RenderBudget::work(double units) {
    m_work += units;
    if (!(m_work <= m_workLimit)) // also when not a number
        throw Spent();
}

double RenderBudget::fillCost(const QPainterPath& outline, const QRect& clip) {
    if (clip.isEmpty() || outline.isEmpty())
        return 0;
    const double top = clip.top();
    const double bottom = clip.top() + double(clip.height());
    const auto bands = static_cast<std::size_t>((clip.height() + bandRows - 1) / bandRows);
    std::vector<double> starts(bands + 1, 0); // edges starting in a band, less those ending before it
    double cells = 0;
    for (const QPolygonF& polygon : outline.toSubpathPolygons()) {
        for (qsizetype i = 0; i < polygon.size(); ++i) {
            QPointF a = polygon[i];
            QPointF b = polygon[(i + 1) % polygon.size()]; // filling closes every figure
            if (a.y() > b.y())
                std::swap(a, b);
            const double y0 = std::max(a.y(), top);
            const double y1 = std::min(b.y(), bottom);
            if (!(y1 > y0)) // outside the rows drawn, flat, or not a number
                continue;
            const double slope = (b.x() - a.x()) / (b.y() - a.y());
            // Every cell the edge passes in these rows counts, also those left or right of the clip, and
            // every row it crosses above or below them: the rasterizer walks them all.
            cells += (y1 - y0) * (1 + std::abs(slope)) + (b.y() - a.y()) - (y1 - y0);
            const auto first = static_cast<std::size_t>((y0 - top) / bandRows);
            const auto last = std::min(bands - 1, static_cast<std::size_t>((y1 - top) / bandRows));
            starts[first] += 1;
            starts[last + 1] -= 1;
        }
    }
    double crossings = 0;
    double active = 0;
    for (std::size_t band = 0; band < bands; ++band) {
        active += starts[band];
        crossings += bandRows * active * active;
    }
    const QRectF covered = outline.boundingRect() & QRectF(clip);
    return crossings + cells + covered.width() * covered.height() / pixelsPerUnit;
}

bool RenderBudget::antialias(const QPainterPath& path, bool filled, const QPen& pen, const QRect& clip) {
    double cost = filled ? fillCost(path, clip) : 0;
    // A pen of one pixel is drawn line by line; a wider one fills its outline.
    const auto fits = [&] {
        return std::isfinite(cost) && cost <= shapeShare && m_spent + cost <= pictureShare;
    };
    if (pen.style() != Qt::NoPen && pen.widthF() > 1 && fits()) {
        if (!fewDashes(path, pen))
            return false;
        QPainterPathStroker stroker(pen);
        cost += fillCost(stroker.createStroke(path), clip);
    }
    if (!fits())
        return false;
    m_spent += cost;
    return true;
}

bool RenderBudget::fewDashes(const QPainterPath& path, const QPen& pen) {
    if (pen.style() == Qt::SolidLine)
        return true;
    double period = 0;
    for (const qreal dash : pen.dashPattern())
        period += dash;
    period *= pen.widthF();
    return period > 0 && path.length() / period <= maxDashes;
}

qsizetype RenderBudget::glyphs(qsizetype count, double pixelSize) {
    const double each = std::max(1.0, pixelSize * pixelSize);
    const double left = std::min(recordGlyphPixels, pictureGlyphPixels - m_glyphPixels);
    const auto allowed = std::clamp<qsizetype>(static_cast<qsizetype>(std::max(0.0, left) / each), 0, count);
    m_glyphPixels += double(allowed) * each;
    return allowed;
}

bool RenderBudget::fontLooks(const QFont& font, const QString& text) {
    static const double installedFaces = double(QFontDatabase::families().size());
    // Characters of no script of their own take that of the text around them; every font has a look
    // for them.
    std::bitset<QChar::ScriptCount> scripts;
    scripts.set(QChar::Script_Common);
    for (const char32_t character : text.toUcs4())
        if (const QChar::Script script = QChar::script(character); script != QChar::Script_Inherited)
            scripts.set(script);
    const QString fontKey = font.key();
    QStringList looks;
    double openings = 0;
    for (int script = 0; script < QChar::ScriptCount; ++script) {
        if (!scripts.test(std::size_t(script)))
            continue;
        QString look = fontKey + u'/' + QString::number(script);
        if (m_fontsLookedFor.contains(look))
            continue;
        openings += FacelessText::tablesNeeded(QChar::Script(script)) ? std::max(1.0, installedFaces) : 1;
        looks.push_back(std::move(look));
    }
    if (m_faceOpenings + openings > pictureFaceOpenings)
        return false;
    m_faceOpenings += openings;
    for (QString& look : looks)
        m_fontsLookedFor.insert(std::move(look));
    return true;
}
