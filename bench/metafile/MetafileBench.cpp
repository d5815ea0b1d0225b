// Opening (read + render) a metafile of 10,000 records and a 256 x 256 PNG icon, each beside the BMP
// read of the same pixel count, and the translation of that metafile into a Windows metafile. At the end
// the ratios to the BMP read are printed.

#include "EmfBuilder.h"
#include "formats/BmpFormat.h"
#include "formats/BmpReader.h"
#include "formats/BmpWriter.h"
#include "formats/EmfFormat.h"
#include "model/IconFile.h"
#include "model/MetafileFile.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

namespace emr = formats::emr;

constexpr int pictureWidth = 960;
constexpr int pictureHeight = 672;

// A line drawing of 10,000 records: pens made, selected and deleted, polylines, ellipses, rectangles.
std::vector<std::uint8_t> drawing() {
    EmfBuilder b(pictureWidth, pictureHeight);
    b.record(emr::SelectObject, {0x80000005}); // hollow shapes
    for (std::uint32_t i = 0; b.recordCount() + 5 <= 10000; ++i) {
        const std::uint32_t x = (i * 37) % (pictureWidth - 60);
        const std::uint32_t y = (i * 53) % (pictureHeight - 60);
        b.record(emr::CreatePen, {1, 0, 1 + i % 3, 0, 0}).record(emr::SelectObject, {1});
        b.record(emr::Polyline16, {0, 0, 0, 0, 4, x | y << 16, (x + 30) | (y + 15) << 16,
                                   (x + 30) | (y + 50) << 16, (x + 55) | (y + 55) << 16});
        if (i % 2)
            b.record(emr::Ellipse, {x, y, x + 40, y + 30});
        else
            b.record(emr::Rectangle, {x, y, x + 40, y + 30});
        b.record(emr::DeleteObject, {1});
    }
    return b.bytes();
}

std::vector<std::uint8_t> bmpOf(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    formats::BmpFormat format;
    format.bitCount = 32;
    const formats::ConstPixelBuffer pixels{reinterpret_cast<const std::uint32_t*>(image.constBits()), width,
                                           height, image.bytesPerLine()};
    return formats::BmpWriter::write(pixels, format);
}

void readBmp(benchmark::State& state, const std::vector<std::uint8_t>& file) {
    for (auto _ : state) {
        const formats::BmpHeader header = formats::BmpReader::readHeader(file);
        QImage image(header.width(), header.height(), QImage::Format_RGB32);
        formats::BmpReader::decode(header, file,
                                   {reinterpret_cast<std::uint32_t*>(image.bits()), image.width(),
                                    image.height(), image.bytesPerLine()});
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_OpenMetafile10kRecords(benchmark::State& state) {
    const std::vector<std::uint8_t> file = drawing();
    for (auto _ : state) {
        MetafilePicture picture = readMetafile(file);
        benchmark::DoNotOptimize(picture.shown.constBits());
    }
    state.SetLabel(std::to_string(pictureWidth) + "x" + std::to_string(pictureHeight));
}
BENCHMARK(BM_OpenMetafile10kRecords)->Unit(benchmark::kMillisecond);

void BM_SaveMetafile10kRecordsAsWmf(benchmark::State& state) {
    const MetafilePicture picture = readMetafile(drawing());
    for (auto _ : state)
        benchmark::DoNotOptimize(metafileBytes(picture, true).data());
}
BENCHMARK(BM_SaveMetafile10kRecordsAsWmf)->Unit(benchmark::kMillisecond);

void BM_ReadBmpOfTheMetafilesPixels(benchmark::State& state) {
    readBmp(state, bmpOf(pictureWidth, pictureHeight));
}
BENCHMARK(BM_ReadBmpOfTheMetafilesPixels)->Unit(benchmark::kMillisecond);

void BM_OpenIcon256Png(benchmark::State& state) {
    QFile f(QStringLiteral(VALDRINE_TEST_DATA "/ico/big.ico"));
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    const std::vector<std::uint8_t> file(bytes.begin(), bytes.end());
    for (auto _ : state) {
        IconPicture picture = readIcon(file);
        benchmark::DoNotOptimize(picture.shown.constBits());
    }
}
BENCHMARK(BM_OpenIcon256Png)->Unit(benchmark::kMicrosecond);

void BM_ReadBmpOfTheIconsPixels(benchmark::State& state) {
    readBmp(state, bmpOf(256, 256));
}
BENCHMARK(BM_ReadBmpOfTheIconsPixels)->Unit(benchmark::kMicrosecond);

// Keeps each run's time per iteration, to print the ratios once all have run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            m_seconds[run.benchmark_name()] =
                run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatio(const char* what, const std::string& ours, const std::string& bmp) const {
        const auto a = m_seconds.find(ours);
        const auto b = m_seconds.find(bmp);
        if (a != m_seconds.end() && b != m_seconds.end() && b->second > 0)
            std::printf("%s: %.1f times the BMP read of the same pixels\n", what, a->second / b->second);
    }

private:
    std::map<std::string, double> m_seconds;
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("Metafile of 10,000 records", "BM_OpenMetafile10kRecords",
                        "BM_ReadBmpOfTheMetafilesPixels");
    reporter.printRatio("Saving it as a Windows metafile", "BM_SaveMetafile10kRecordsAsWmf",
                        "BM_ReadBmpOfTheMetafilesPixels");
    reporter.printRatio("256 x 256 PNG icon", "BM_OpenIcon256Png", "BM_ReadBmpOfTheIconsPixels");
    benchmark::Shutdown();
    return 0;
}
