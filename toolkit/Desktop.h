#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QObject;

// What the program asks of the desktop: modal boxes and dialogs and the web browser. The program uses
// QtDesktop; tests answer through a scripted one, so no test ever blocks on a modal window.
class Desktop {
public:
    virtual ~Desktop() = default;

    // The application message box with the platform's button and icon flags; returns the number of the
    // button pressed.
    virtual int messageBox(const QString& text, const QString& caption, unsigned flags) = 0;

    // Runs a modal dialog; true when the user confirmed it.
    virtual bool execDialog(QDialog& dialog) = 0;

    // Hands an address to the default web browser without waiting for it; true when accepted.
    virtual bool openUrl(const QString& address) = 0;

    // Empties the system clipboard and puts one picture on it, or leaves it empty for a null image.
    virtual void putClipboardImage(const QImage& image) = 0;

    // The picture on the system clipboard, opaque (transparent parts flattened onto white), or none.
    virtual std::optional<QImage> clipboardImage() = 0;

    // Calls `taken` each time another program takes the clipboard, for as long as `context` lives.
    virtual void whenClipboardTaken(QObject* context, std::function<void()> taken) = 0;
};
