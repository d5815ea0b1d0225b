#pragma once

#include "toolkit/Desktop.h"

class QWidget;

// The desktop through Qt: QMessageBox, modal dialogs, QDesktopServices.
class QtDesktop : public Desktop {
public:
    int messageBox(const QString& text, const QString& caption, unsigned flags) override;
    bool execDialog(QDialog& dialog) override;
    bool openUrl(const QString& address) override;
    void putClipboardImage(const QImage& image) override;
    std::optional<QImage> clipboardImage() override;
    void whenClipboardTaken(QObject* context, std::function<void()> taken) override;
};
