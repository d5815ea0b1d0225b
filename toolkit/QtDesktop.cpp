#include "toolkit/QtDesktop.h"

#include "toolkit/MessageBoxFlags.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QUrl>

namespace {

QMessageBox::Icon iconOf(unsigned flags) {
    switch (flags & MessageBoxFlags::iconMask) {
    case MessageBoxFlags::iconStop:
        return QMessageBox::Critical;
    case MessageBoxFlags::iconQuestion:
        return QMessageBox::Question;
    case MessageBoxFlags::iconWarning:
        return QMessageBox::Warning;
    case MessageBoxFlags::iconInformation:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

} // namespace

int QtDesktop::messageBox(const QString& text, const QString& caption, unsigned flags) {
    // Qt's box breaks a text wider than half the screen into lines at its spaces; the platform's box shows
    // each line of its text whole (the about box's notice is one line).
    QString unbroken = text;
    unbroken.replace(u' ', QChar::Nbsp);
    // Owned by the active window and modal to the whole program, as the application's box is.
    QMessageBox box(iconOf(flags), caption, unbroken, QMessageBox::NoButton, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    QPushButton* okButton = box.addButton(QMessageBox::Ok);
    box.setDefaultButton(okButton);
    if ((flags & MessageBoxFlags::buttonMask) == MessageBoxFlags::okCancel) {
        box.setEscapeButton(box.addButton(QMessageBox::Cancel));
        box.exec();
        return box.clickedButton() == okButton ? MessageBoxFlags::answerOk : MessageBoxFlags::answerCancel;
    }
    box.setEscapeButton(okButton);
    box.exec();
    return MessageBoxFlags::answerOk;
}

bool QtDesktop::execDialog(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

bool QtDesktop::openUrl(const QString& address) {
    return QDesktopServices::openUrl(QUrl(address, QUrl::TolerantMode));
}

void QtDesktop::putClipboardImage(const QImage& image) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (image.isNull())
        clipboard->clear();
    else
        clipboard->setImage(image); // offered to other programs in every image format Qt writes
}

void QtDesktop::whenClipboardTaken(QObject* context, std::function<void()> taken) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    QObject::connect(clipboard, &QClipboard::dataChanged, context, [clipboard, taken = std::move(taken)] {
        if (!clipboard->ownsClipboard())
            taken();
    });
}

std::optional<QImage> QtDesktop::clipboardImage() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage())
        return std::nullopt;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull())
        return std::nullopt;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(QImage::Format_RGB32);
    QImage flat(image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, image);
    return flat;
}
