#include "app/files/PreviewArea.h"

#include "app/QtText.h"
#include "base/Messages.h"

#include <QMouseEvent>
#include <QPainter>

PreviewArea::PreviewArea(QWidget* parent)
    : QFrame(parent) {
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(1);
}

void PreviewArea::setPicture(std::optional<QImage> picture) {
    m_picture = std::move(picture);
    update();
}

QRect PreviewArea::placement(QSize size, const QRect& area) {
    if (size.width() <= area.width() && size.height() <= area.height())
        return QRect(area.left() + (area.width() - size.width()) / 2,
                     area.top() + (area.height() - size.height()) / 2, size.width(), size.height());
    // The other side may then reach past the area: the frame clips it.
    const auto scaled = [](int side, int along, int across) {
        return int((qint64(side) * across * 2 + along) / (qint64(along) * 2));
    };
    if (size.width() > size.height())
        return QRect(area.topLeft(), QSize(area.width(), scaled(area.width(), size.width(), size.height())));
    return QRect(area.topLeft(), QSize(scaled(area.height(), size.height(), size.width()), area.height()));
}

void PreviewArea::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    painter.fillRect(area, palette().window());
    // An empty bitmap has nothing to show either.
    if (!m_picture || m_picture->isNull()) {
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(area, Qt::AlignCenter, qtText(Messages::previewEmpty));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placement(m_picture->size(), area), *m_picture);
}

void PreviewArea::mouseDoubleClickEvent(QMouseEvent* event) {
    QFrame::mouseDoubleClickEvent(event);
    if (m_doubleClicked && event->button() == Qt::LeftButton)
        m_doubleClicked();
}
