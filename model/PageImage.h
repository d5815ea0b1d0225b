#pragma once

#include <QImage>
#include <QSize>

// Page-sized images (RGB32), their pixels left uninitialised for the caller to fill and large ones backed by
// huge pages where the system has them (see adviseHugePages).
QImage newPageImage(QSize size);

// A copy of the RGB32 `page` in a new page image.
QImage copyOfPage(const QImage& page);
