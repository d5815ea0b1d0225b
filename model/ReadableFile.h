#pragma once

#include <QFile>
#include <QString>

// Opens `path` for reading when, after following links, it names a regular file, and fails at once for
// anything else: a named pipe, a device, a folder or a socket is refused before a byte is read, and
// opening never waits for a writer (a pipe is opened without blocking, then checked). True when `file` is
// open for reading.
bool openRegularFile(QFile& file, const QString& path);
