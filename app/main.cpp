#include "app/Application.h"
#include "app/Form1.h"
#include "app/Layout.h"
#include "app/PlatformChoice.h"
#include "app/WholeScaleFactors.h"
#include "toolkit/QtDesktop.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <cstdlib>

int main(int argc, char* argv[]) {
    const QByteArray platform = choosePlatform();
    const WholeScaleFactors scaleFactors;
    QApplication application(argc, argv);
    // Read now: the programs started from here (the browser) choose for themselves.
    if (!platform.isEmpty())
        qunsetenv("QT_QPA_PLATFORM");
    scaleFactors.restoreEnvironment();
    setUpApplication(application);
    QtDesktop desktop;
    auto* form = new TForm1(desktop);

    // Centred on the primary screen by the frame's outer size, never above or left of it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    form->move(screen.left() + std::max(0, (screen.width() - Layout::outerWidth) / 2),
               screen.top() + std::max(0, (screen.height() - Layout::outerHeight) / 2));
    form->show();
    form->activateWindow();
    form->sup->setFocus();
    const int code = QApplication::exec();
    // Qt's Wayland client (6.4) can deadlock at exit while it stops its event threads: the window is gone,
    // the process waits for ever. Nothing is kept at exit, so there the process ends here.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        std::_Exit(code);
    return code;
}
