#pragma once

#include <QGuiApplication>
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

} // namespace fuzz
