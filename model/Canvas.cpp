#include "model/Canvas.h"

#include "model/Page.h"
#include "model/PageImage.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The layout and the fonts are designed for a screen of 96 dots per inch.
constexpr double designDpi = 96.0;

void fill(QImage& image, const QRect& area, QRgb color) {
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y)) + area.left();
        std::fill_n(row, area.width(), color);
    }
}

QFont pageFont(const DrawingState& state) {
    QFont font(state.fontName);
    // The size is the em height, internal leading excluded; a page stays black and white.
    font.setPixelSize(int(std::lround(state.fontPointSize * designDpi / 72.0)));
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

QColor fontColor() {
    return QGuiApplication::palette().color(QPalette::WindowText);
}

} // namespace

void Canvas::setPenColor(const QColor& color) {
    m_page.state().penColor = color;
}

void Canvas::setFontName(const QString& name) {
    m_page.state().fontName = name;
}

void Canvas::setFontSize(int points) {
    m_page.state().fontPointSize = points;
}

void Canvas::setCopyMode(CopyMode mode) {
    m_page.state().copyMode = mode;
}

void Canvas::rectangle(int x1, int y1, int x2, int y2) {
    const QRect box(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1));
    if (box.isEmpty())
        return;
    Page::Change change(m_page, box);
    const QRect& changed = change.area();
    if (changed.isEmpty())
        return;
    QImage& image = change.pixels();
    const DrawingState& state = m_page.state();
    fill(image, changed, state.brushColor.rgb());
    const QRgb pen = state.penColor.rgb();
    for (const QRect& edge :
         {QRect(box.left(), box.top(), box.width(), 1), QRect(box.left(), box.bottom(), box.width(), 1),
          QRect(box.left(), box.top(), 1, box.height()), QRect(box.right(), box.top(), 1, box.height())})
        fill(image, edge.intersected(changed), pen);
}

void Canvas::draw(int x, int y, const QImage& picture) {
    if (picture.isNull() || picture.width() == 0 || picture.height() == 0)
        return;
    // Converted before the change begins: where memory refuses the copy, Qt gives a null image, and the
    // drawing fails with the page and its undo journal untouched.
    const QImage source =
        picture.format() == QImage::Format_RGB32 ? picture : picture.convertToFormat(QImage::Format_RGB32);
    if (source.isNull())
        throw std::bad_alloc();
    // Drawn a row of tiles at a time: undo's read of what a band covers leaves it in the caches, where
    // the drawing finds it, rather than reading the whole area from memory twice.
    Page::Change change(m_page, QRect(x, y, picture.width(), picture.height()),
                        Page::Change::Journal::inBands);
    const QRect& changed = change.area();
    if (changed.isEmpty())
        return;
    QImage& image = change.pixels();
    const bool andMode = m_page.state().copyMode == CopyMode::And;
    change.drawInBands([&](const QRect& band) {
        const int width = band.width();
        for (int row = band.top(); row <= band.bottom(); ++row) {
            QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(row)) + band.left();
            const QRgb* in = reinterpret_cast<const QRgb*>(source.constScanLine(row - y)) + (band.left() - x);
            if (andMode) {
                for (int i = 0; i < width; ++i)
                    out[i] &= in[i] | 0xFF000000u;
            } else {
                std::copy_n(in, width, out);
            }
        }
    });
}

void Canvas::textOut(int x, int y, const QString& text) {
    if (text.isEmpty())
        return;
    const QFont font = pageFont(m_page.state());
    const QFontMetrics metrics(font);
    const QRect box(x, y, metrics.horizontalAdvance(text), metrics.height());
    // Glyphs may overhang their advance; the change covers them too.
    const QRect ink = metrics.boundingRect(text).translated(x, y + metrics.ascent());
    Page::Change change(m_page, box.united(ink));
    if (change.area().isEmpty())
        return;
    QPainter painter(&change.pixels());
    painter.setClipRect(change.area());
    painter.fillRect(box, m_page.state().brushColor);
    painter.setFont(font);
    painter.setPen(fontColor());
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
}

QImage Canvas::copyRegion(const QRect& region, QImage spare) const {
    // Made as the page is (a selection may be as large), and written once: white only beyond the page.
    QImage copy;
    if (spare.isDetached() && spare.size() == region.size() && spare.format() == QImage::Format_RGB32) {
        copy = std::move(spare);
    } else {
        spare = QImage(); // given back before a new one is made
        copy = newPageImage(region.size());
    }
    if (copy.isNull())
        return copy;
    const QImage& image = std::get<Bitmap>(m_page.picture()).image;
    const QRect inside = region.intersected(image.rect());
    if (inside.isEmpty()) {
        copy.fill(Qt::white);
        return copy;
    }
    const QRgb white = qRgb(255, 255, 255);
    const int before = inside.left() - region.left();
    const int after = region.right() - inside.right();
    for (int y = 0; y < region.height(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(copy.scanLine(y));
        const int from = region.top() + y;
        if (from < inside.top() || from > inside.bottom()) {
            std::fill_n(out, region.width(), white);
            continue;
        }
        std::fill_n(out, before, white);
        std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(from)) + inside.left(), inside.width(),
                    out + before);
        std::fill_n(out + before + inside.width(), after, white);
    }
    return copy;
}
