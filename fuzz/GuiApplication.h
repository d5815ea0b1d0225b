#pragma once

#include "metafile/FacelessText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <QtGlobal>

// The application object that Qt's image readers and fonts need, for the targets that use QtGui: on the
// offscreen platform, with Qt's own warnings about broken input (libpng's among them) left unprinted, as
// every other input would print some.
namespace fuzz {

inline void startGuiApplication(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type == QtFatalMsg)
            qt_message_output(type, QMessageLogContext(), message);
    });
    static QGuiApplication application(*argc, *argv);
}

// Loads, once and before any input, the fonts that Qt falls back on for every script, and finds which
// scripts no face has: the first text of a script would otherwise pay for opening its fonts (up to half
// a second for a text of many scripts), which the time-out would count against that one input.
inline void loadFallbackFonts() {
    QString everyScript;
    for (char16_t block = 0x100; block < 0xD800; block += 0x80)
        everyScript += QChar(block + 0x20);
    const QString drawable = FacelessText::drawable(everyScript);
    for (const char* family : {"Arial", "Times New Roman", "Courier New", "Symbol"})
        QFontMetricsF(QFont(QString::fromLatin1(family))).horizontalAdvance(drawable);
}

} // namespace fuzz
