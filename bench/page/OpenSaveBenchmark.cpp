// Opening a large bitmap into a page, from its bytes and from its file, and saving it, from fresh memory as a
// first open does (glibc gives blocks this large back to the system when they are freed), and what the page
// image's huge-page advice saves on the first touch of a page of that size.
#include "bench/page/RatioReporter.h"
#include "formats/BmpWriter.h"
#include "model/BitmapFile.h"
#include "model/PageImage.h"
#include "model/PictureFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr QSize bigFile(4000, 3000);

std::vector<std::uint8_t> bigBmp() {
    std::vector<std::uint32_t> pixels(std::size_t(bigFile.width()) * std::size_t(bigFile.height()));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = 0xFF000000u | std::uint32_t(i * 2654435761u >> 8);
    return formats::BmpWriter::write({pixels.data(), bigFile.width(), bigFile.height(), bigFile.width() * 4},
                                     formats::BmpFormat{});
}

void OpenBmp(benchmark::State& state) {
    const std::vector<std::uint8_t> file = bigBmp();
    for (auto _ : state) {
        Bitmap page = readBitmap(file);
        benchmark::DoNotOptimize(page.image.constBits());
    }
    state.SetBytesProcessed(state.iterations() * qsizetype(file.size()));
}

// "Ouvrir" of the same file from the system's temporary folder (in its page cache), as the window opens
// it: the headers read in stages, then the rows a band at a time into the page.
void OpenBmpFile(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = bigBmp();
    QTemporaryDir folder;
    const QString path = folder.filePath("page.bmp");
    PictureFile::writeFile(path, bytes);
    for (auto _ : state) {
        const Picture page = PictureFile::read(path);
        benchmark::DoNotOptimize(shownImage(page)->constBits());
    }
    state.SetBytesProcessed(state.iterations() * qsizetype(bytes.size()));
}

// "Sauver" of the opened page to a file of the system's temporary folder (in its page cache).
void SaveBmp(benchmark::State& state) {
    const Bitmap page = readBitmap(bigBmp());
    QTemporaryDir folder;
    const QString path = folder.filePath("page.bmp");
    for (auto _ : state)
        PictureFile::write(page, path);
    state.SetBytesProcessed(state.iterations() * page.image.width() * page.image.height() * 3);
}

// The first touch of a fresh page-sized image, as a decoder's writes make it.
template <QImage (*make)(QSize)> void FirstTouch(benchmark::State& state) {
    for (auto _ : state) {
        QImage image = make(bigFile);
        image.fill(0xFFFFFFFFu);
        benchmark::DoNotOptimize(image.constBits());
    }
}

QImage plainImage(QSize size) {
    return QImage(size, QImage::Format_RGB32);
}

const bool registered = [] {
    RatioReporter::registerBenchmark("OpenBmp24/4000x3000", OpenBmp)->Unit(benchmark::kMillisecond);
    RatioReporter::registerBenchmark("OpenBmp24File/4000x3000", OpenBmpFile)->Unit(benchmark::kMillisecond);
    RatioReporter::registerBenchmark("SaveBmp24/4000x3000", SaveBmp)->Unit(benchmark::kMillisecond);
    RatioReporter::registerBenchmark("FirstTouchPlainImage/4000x3000", FirstTouch<plainImage>)
        ->Unit(benchmark::kMillisecond);
    RatioReporter::registerBenchmark("FirstTouchPageImage/4000x3000", FirstTouch<newPageImage>)
        ->Unit(benchmark::kMillisecond);
    RatioReporter::add({"opening a 4000 x 3000 BMP from its file / from its bytes in memory",
                        "OpenBmp24File/4000x3000", "OpenBmp24/4000x3000"});
    RatioReporter::add({"first touch of a 4000 x 3000 page image, advised / plain",
                        "FirstTouchPageImage/4000x3000", "FirstTouchPlainImage/4000x3000"});
    return true;
}();

} // namespace
