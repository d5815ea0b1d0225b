#pragma once

#include "app/files/PicturePreview.h"
#include "support/Eventually.h"

// Selects `path` in the preview and waits, the event loop running, until its picture has been read.
inline void showRead(PicturePreview& preview, const QString& path) {
    preview.showFile(path);
    eventually([&] { return !preview.isReading(); });
}
