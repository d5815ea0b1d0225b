#include "page/PageImage.h"

#include <cstdint>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

void adviseHugePages(uchar* bits, qsizetype bytes) {
#if defined(MADV_HUGEPAGE)
    // Only whole huge pages inside the block, and only where they can pay off; advice the kernel does not
    // take changes nothing.
    constexpr std::uintptr_t hugePage = std::uintptr_t(2) << 20;
    if (bytes < qsizetype(4 * hugePage))
        return;
    const auto start = (reinterpret_cast<std::uintptr_t>(bits) + hugePage - 1) & ~(hugePage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(bits) + std::uintptr_t(bytes)) & ~(hugePage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)bits, (void)bytes;
#endif
}

} // namespace

QImage newPageImage(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    if (!image.isNull())
        adviseHugePages(image.bits(), image.sizeInBytes());
    return image;
}

QImage copyOfPage(const QImage& page) {
    QImage copy = newPageImage(page.size());
    if (!copy.isNull())
        std::memcpy(copy.bits(), page.constBits(), std::size_t(page.sizeInBytes()));
    return copy;
}
