#pragma once

#include <QImage>
#include <QSize>

// Page-sized images (RGB32). Their pixels are left uninitialised for the caller to fill; on Linux a large one
// asks for transparent huge pages before its first touch, since faulting in fresh memory 4 KiB at a time
// costs more than decoding a large picture into it.
QImage newPageImage(QSize size);

// A copy of the RGB32 `page` in a new page image.
QImage copyOfPage(const QImage& page);
