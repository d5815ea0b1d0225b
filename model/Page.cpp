#include "model/Page.h"

#include "base/Failure.h"
#include "base/Messages.h"
#include "model/PageImage.h"
#include "model/PaletteMapping.h"

#include <QPainter>
#include <exception>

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

const Bitmap& Page::bitmap() {
    if (std::holds_alternative<std::monostate>(m_picture))
        m_picture = Bitmap{QImage(0, 0, QImage::Format_RGB32), {}};
    else if (!holdsBitmap())
        replace(Bitmap{QImage(0, 0, QImage::Format_RGB32), {}});
    return std::get<Bitmap>(m_picture);
}

void Page::replace(Picture picture) {
    if (holdsBitmap())
        m_snapshot.keepReplaced(std::move(std::get<Bitmap>(m_picture)));
    m_picture = std::move(picture);
    m_state = {};
    pictureReplaced();
}

void Page::takeSnapshot() {
    m_snapshot.take(bitmap());
}

void Page::clearSnapshot() {
    m_snapshot.clear();
}

void Page::undo() {
    if (!m_snapshot.holdsPage())
        return;
    bitmap();
    Bitmap& page = std::get<Bitmap>(m_picture);
    const QRect changed = m_snapshot.restoreInto(page);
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

Page::Change::Change(Page& page, const QRect& area, Journal journal)
    : m_page(page)
    , m_bitmap(page.drawable())
    , m_area(area.intersected(m_bitmap.image.rect()))
    , m_uncaught(std::uncaught_exceptions()) {
    if (m_area.isEmpty())
        return;
    if (journal == Journal::inBands)
        m_page.m_snapshot.prepareBands(m_bitmap.image, m_area);
    else
        m_page.m_snapshot.saveBefore(m_bitmap.image, m_area);
    formats::BmpFormat& format = m_bitmap.format;
    if (isRunLength(format)) {
        // A run-length page is kept compressed only while unchanged; changed, it has the display's depth.
        formats::BmpFormat drawn;
        drawn.xPelsPerMeter = format.xPelsPerMeter;
        drawn.yPelsPerMeter = format.yPelsPerMeter;
        m_page.m_snapshot.saveFormatBefore(std::move(format));
        format = std::move(drawn);
    }
}

Page::Change::~Change() noexcept(false) {
    if (m_area.isEmpty() || std::uncaught_exceptions() > m_uncaught)
        return;
    if (!m_bitmap.format.colorTable.empty())
        mapToColorTable(m_bitmap.image, m_area, m_bitmap.format.colorTable);
    if (m_page.m_changed)
        m_page.m_changed(m_area);
}

void Page::paint(QPainter& painter, const QRect& area) const {
    if (const QImage* shown = shownImage(m_picture))
        painter.drawImage(area.topLeft(), *shown, area);
}
