#include "model/Page.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "model/PageImage.h"
#include "model/PageSnapshot.h"
#include "model/PaletteMapping.h"

#include <QPainter>

namespace {

bool isRunLength(const formats::BmpFormat& format) {
    return format.compression == formats::BmpFormat::rle8 || format.compression == formats::BmpFormat::rle4;
}

} // namespace

Page::Page(QSize controlSize)
    : m_controlSize(controlSize) {}

Canvas Page::canvas() {
    drawable();
    return Canvas(*this);
}

Bitmap& Page::drawable() {
    if (std::holds_alternative<std::monostate>(m_picture)) {
        QImage white = newPageImage(m_controlSize);
        white.fill(Qt::white);
        m_picture = Bitmap{std::move(white), {}};
        m_state = {};
    }
    if (!holdsBitmap())
        throw Failure(std::string(Messages::notABitmap));
    return std::get<Bitmap>(m_picture);
}

Bitmap& Page::bitmap() {
    if (std::holds_alternative<std::monostate>(m_picture))
        m_picture = Bitmap{QImage(0, 0, QImage::Format_RGB32), {}};
    else if (!holdsBitmap())
        replace(Bitmap{QImage(0, 0, QImage::Format_RGB32), {}});
    return std::get<Bitmap>(m_picture);
}

void Page::replace(Picture picture) {
    if (m_snapshot && holdsBitmap())
        m_snapshot->keepReplaced(std::move(std::get<Bitmap>(m_picture)));
    m_picture = std::move(picture);
    m_state = {};
    pictureReplaced();
}

void Page::restore(PageSnapshot& snapshot) {
    if (!snapshot.holdsPage())
        return;
    Bitmap& page = bitmap();
    const QRect changed = snapshot.restoreInto(page);
    // Undo repaints what it put back, so that it costs in proportion to the tiles changed; a page of
    // another size takes its own and repaints whole.
    if (page.image.size() != m_controlSize)
        pictureReplaced();
    else if (m_changed && !changed.isEmpty())
        m_changed(changed);
}

void Page::pictureReplaced() {
    const QImage* shown = shownImage(m_picture);
    const QSize size = shown ? shown->size() : QSize();
    const QRect before(QPoint(0, 0), m_controlSize);
    if (size.width() > 0 && size.height() > 0)
        m_controlSize = size;
    if (m_changed)
        m_changed(before.united(QRect(QPoint(0, 0), m_controlSize)));
}

QRect Page::beginChange(const QRect& area) {
    Bitmap& page = std::get<Bitmap>(m_picture);
    const QRect changed = area.intersected(page.image.rect());
    if (changed.isEmpty())
        return changed;
    if (m_snapshot)
        m_snapshot->saveBefore(page.image, changed);
    if (isRunLength(page.format)) {
        // A run-length page is kept compressed only while unchanged; changed, it has the display's depth.
        formats::BmpFormat drawn;
        drawn.xPelsPerMeter = page.format.xPelsPerMeter;
        drawn.yPelsPerMeter = page.format.yPelsPerMeter;
        if (m_snapshot)
            m_snapshot->saveFormatBefore(std::move(page.format));
        page.format = std::move(drawn);
    }
    return changed;
}

void Page::endChange(const QRect& changed) {
    if (changed.isEmpty())
        return;
    Bitmap& page = std::get<Bitmap>(m_picture);
    if (!page.format.colorTable.empty())
        mapToColorTable(page.image, changed, page.format.colorTable);
    if (m_changed)
        m_changed(changed);
}

void Page::paint(QPainter& painter, const QRect& area) const {
    if (const QImage* shown = shownImage(m_picture))
        painter.drawImage(area.topLeft(), *shown, area);
}
