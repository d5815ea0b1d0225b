#include "app/page/PageControl.h"

#include "model/Page.h"

#include <QPaintEvent>
#include <QPainter>

PageControl::PageControl(Page& page, QWidget* parent)
    : QWidget(parent)
    , m_page(page) {
    setAttribute(Qt::WA_StaticContents);
    resize(page.controlSize());
    m_page.setChangeListener([this](const QRect& changed) { pageChanged(changed); });
}

void PageControl::pageChanged(const QRect& changed) {
    // A bitmap covers the control; an icon, a metafile or an empty page lets the window show through.
    setAttribute(Qt::WA_OpaquePaintEvent,
                 m_page.holdsBitmap() &&
                     std::get<Bitmap>(m_page.picture()).image.size() == m_page.controlSize());
    if (size() != m_page.controlSize())
        resize(m_page.controlSize());
    update(changed);
}

void PageControl::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // On a screen scaled above 96 dpi the page stays pixel-crisp.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const QRect& area : event->region())
        m_page.paint(painter, area);
}
