#include "app/PlatformChoice.h"

QByteArray platformForSession(const QByteArray& requested, const QByteArray& x11Display,
                              const QByteArray& waylandDisplay) {
    // Qt takes an empty QT_QPA_PLATFORM as unset, and so do we.
    if (requested.isEmpty() && !x11Display.isEmpty() && !waylandDisplay.isEmpty())
        return QByteArrayLiteral("xcb");
    return {};
}

QByteArray choosePlatform() {
    const QByteArray platform =
        platformForSession(qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY"));
    if (!platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);
    return platform;
}
