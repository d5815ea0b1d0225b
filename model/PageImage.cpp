#include "model/PageImage.h"

#include "model/HugePages.h"

#include <cstring>

QImage newPageImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    if (!image.isNull())
        adviseHugePages(image.bits(), std::size_t(image.sizeInBytes()));
    return image;
}

QImage copyOfPage(const QImage& page) {
    QImage copy = newPageImage(page.size());
    if (!copy.isNull())
        std::memcpy(copy.bits(), page.constBits(), std::size_t(page.sizeInBytes()));
    return copy;
}
