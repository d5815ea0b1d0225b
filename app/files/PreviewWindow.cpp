#include "app/files/PreviewWindow.h"

#include "app/QtText.h"
#include "base/Messages.h"

#include <QFrame>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The picture stretched to the widget's size.
class StretchedPicture : public QWidget {
public:
    StretchedPicture(const QImage& picture, QWidget* parent)
        : QWidget(parent)
        , m_picture(picture) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_picture.isNull())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), m_picture);
    }

private:
    QImage m_picture;
};

} // namespace

PreviewWindow::PreviewWindow(const QImage& picture, QWidget* parent)
    : QDialog(parent, Qt::Tool) {
    setWindowTitle(qtText(Messages::previewTitle));
    setModal(true);
    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Window);
    m_picture = new StretchedPicture(picture, panel);
    auto* inner = new QVBoxLayout(panel);
    inner->setContentsMargins(margin, margin, margin, margin);
    inner->addWidget(m_picture);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);
    if (picture.width() > 0) {
        const int around = 2 * (margin + panel->frameWidth());
        resize(picture.width() + around, picture.height() + around);
    }
}

QRect PreviewWindow::pictureRect() const {
    return QRect(m_picture->mapTo(this, QPoint(0, 0)), m_picture->size());
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    const QRect screen = this->screen()->availableGeometry();
    const QSize outer = frameGeometry().size();
    move(screen.left() + (screen.width() - outer.width()) / 2,
         screen.top() + (screen.height() - outer.height()) / 2);
}
