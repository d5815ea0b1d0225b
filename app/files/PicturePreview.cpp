#include "app/files/PicturePreview.h"

#include "app/QtText.h"
#include "app/files/PreviewArea.h"
#include "app/files/PreviewWindow.h"
#include "base/Failure.h"
#include "base/Messages.h"
#include "metafile/RenderBudget.h"
#include "model/PictureFile.h"
#include "toolkit/Desktop.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>
#include <new>
#include <variant>

namespace {

// The button's glyph: a magnifying glass over a page with a folded corner.
QIcon magnifierGlyph() {
    QPixmap glyph(16, 16);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath page;
    page.moveTo(1.5, 0.5);
    page.lineTo(8.5, 0.5);
    page.lineTo(11.5, 3.5);
    page.lineTo(11.5, 14.5);
    page.lineTo(1.5, 14.5);
    page.closeSubpath();
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    painter.drawPath(page);
    painter.drawPolyline(QPolygonF({{8.5, 0.5}, {8.5, 3.5}, {11.5, 3.5}}));
    painter.setPen(QPen(QColor(0, 0, 128), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(10.5, 10.5), QPointF(14.5, 14.5));
    painter.setPen(QPen(Qt::black, 1.2));
    painter.setBrush(QColor(170, 210, 255, 200));
    painter.drawEllipse(QPointF(7.5, 7.5), 3.6, 3.6);
    return QIcon(glyph);
}

// The picture that the preview shows for `path`, read on the reading thread. Every failure is caught
// here, the one place where a failure is expected and not reported: a file the preview cannot show
// shows "Image :" and "(vide)", never a message box, and no exception may leave the thread.
std::optional<QImage> previewOf(const QString& path) {
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    // Drawing a metafile for the preview gives up past about a second's work.
    const RenderBudget::PixelLimit limit(RenderBudget::previewPixels);
    try {
        const Picture read = PictureFile::read(path);
        // Nor is a metafile drawn only in part, past the work a picture may take.
        if (const auto* metafile = std::get_if<MetafilePicture>(&read); metafile && !metafile->complete)
            return std::nullopt;
        if (const QImage* shown = shownImage(read))
            return *shown;
    } catch (const Failure&) {
        // A file that is no picture the preview can show.
    } catch (const std::bad_alloc&) {
        // Nor is memory refused to the preview's picture: it would otherwise end the program.
    } catch (const RenderBudget::Exceeded&) {
        // Nor a picture that would take long to draw.
    }
    return std::nullopt;
}

} // namespace

PicturePreview::PicturePreview(Desktop& desktop, QWidget* parent)
    : QWidget(parent)
    , m_desktop(desktop) {
    m_caption = new QLabel(this);
    m_button = new QToolButton(this);
    m_button->setIcon(magnifierGlyph());
    m_button->setIconSize(QSize(16, 16));
    m_button->setToolTip(qtText(Messages::previewTitle));
    m_button->setEnabled(false);
    m_area = new PreviewArea(this);
    m_area->setMinimumSize(120, 120);

    auto* captionRow = new QHBoxLayout;
    captionRow->setContentsMargins(0, 0, 0, 0);
    captionRow->addWidget(m_caption, 1);
    captionRow->addWidget(m_button);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(captionRow);
    column->addWidget(m_area, 1);

    connect(m_button, &QToolButton::clicked, this, [this] { openEnlarged(); });
    m_area->setDoubleClickHandler([this] { openEnlarged(); });
}

PicturePreview::~PicturePreview() {
    if (m_reader)
        m_reader->wait();
}

void PicturePreview::showFile(const QString& path) {
    ++m_selection;
    if (m_reader)
        m_next = path;
    else
        read(path);
}

void PicturePreview::clearPicture() {
    ++m_selection;
    m_next.reset();
    m_area->setPicture(std::nullopt);
}

void PicturePreview::finishReading() {
    clearPicture();
    // Its end is still told to readingEnded(), which shows nothing for a cleared selection.
    if (m_reader) {
        m_reader->wait();
        // The end of its reading is told later, after what the dialog was for (opening the same file):
        // its picture, shown to nobody, is let go now rather than kept beside the page until then.
        m_read->reset();
    }
}

void PicturePreview::read(const QString& path) {
    const quint64 selection = m_selection;
    auto picture = std::make_shared<std::optional<QImage>>();
    m_read = picture;
    m_reader.reset(QThread::create([path, picture] { *picture = previewOf(path); }));
    connect(m_reader.get(), &QThread::finished, this,
            [this, selection, picture] { readingEnded(selection, std::move(*picture)); });
    m_reader->start();
    // A thread the system refuses (no memory for its stack) is a picture that cannot be made.
    if (!m_reader->isRunning() && !m_reader->isFinished()) {
        m_reader.reset();
        show(std::nullopt);
    }
}

void PicturePreview::readingEnded(quint64 selection, std::optional<QImage> picture) {
    m_reader->wait(); // past its last statement already
    m_reader.reset();
    if (selection == m_selection) {
        show(std::move(picture));
        return;
    }
    // The selection moved on while the file was read: its picture is dropped, and the last one read.
    if (std::optional<QString> next = std::exchange(m_next, std::nullopt))
        read(*next);
}

void PicturePreview::show(std::optional<QImage> picture) {
    if (picture)
        m_caption->setText(qtText(Messages::previewSize(picture->width(), picture->height())));
    else
        m_caption->setText(qtText(Messages::previewNone));
    // An empty bitmap keeps its caption, but there is nothing to enlarge.
    m_button->setEnabled(picture && !picture->isNull());
    m_area->setPicture(std::move(picture));
}

void PicturePreview::openEnlarged() {
    // Nothing to enlarge: no picture, or an empty one (its window would be only its margins).
    const std::optional<QImage>& picture = m_area->picture();
    if (!picture || picture->isNull())
        return;
    PreviewWindow window(*picture, this);
    m_desktop.execDialog(window);
}

const std::optional<QImage>& PicturePreview::picture() const {
    return m_area->picture();
}
