#pragma once

#include "base/Failure.h"
#include "base/Messages.h"

#include <QDir>
#include <QString>
#include <string>

// The two ways a save fails, as the user reads them.
[[noreturn]] inline void cannotCreate(const QString& path) {
    throw Failure(Messages::cannotCreateFile(QDir::toNativeSeparators(path).toStdString()));
}

[[noreturn]] inline void writeFailed() {
    throw Failure(std::string(Messages::streamWrite));
}
