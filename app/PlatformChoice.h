#pragma once

#include <QByteArray>

// The window's placement and its frame without maximise are asked of the window manager, which only an X
// server carries: a Wayland compositor places windows itself and has no such hint. So in a Wayland session
// that also runs Xwayland (both displays named), and unless the user has named a platform, the program runs
// through Xwayland ("xcb"). Otherwise Qt chooses (natively on Wayland when no X display is named); an empty
// result leaves it that choice.
QByteArray platformForSession(const QByteArray& requested, const QByteArray& x11Display,
                              const QByteArray& waylandDisplay);

// Names the platform chosen for this session in QT_QPA_PLATFORM, where the application object about to be
// made reads it, and returns it (empty when Qt chooses).
QByteArray choosePlatform();
