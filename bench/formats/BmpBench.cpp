// Reading and writing BMP files of every variant at 4000 x 3000 and 481 x 505, beside the bound (a memcpy
// of the file's bytes plus a memset of the page's pixels) and the peers, in one run: stb_image where it
// reads the variant, gdk-pixbuf and ImageMagick where they are installed and, in the full build, Qt's own
// BMP reader and writer. Each benchmark's counter x_bound is its time as a multiple of that bound, both
// timed in every iteration (the bound first), so that a loaded machine slows both alike. At the end a table
// gives, for each variant at 4000 x 3000, x_bound and how many times faster than the fastest peer the codec
// is, each beside its target.
//
// By default the heap is kept warm (freed blocks stay in the process, so the pages are not faulted in
// again); with VALDRINE_BENCH_FRESH=1 every read allocates its page and every write its file from fresh
// memory, as a first open does.
#include "BmpBenchInputs.h"
#include "formats/BmpReader.h"
#include "formats/BmpWriter.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <time.h>
#endif
#ifdef VALDRINE_HAVE_STB
#include <stb_image.h>
#endif
#ifdef VALDRINE_HAVE_GDK_PIXBUF
#include <gdk-pixbuf/gdk-pixbuf.h>
#endif
#ifdef VALDRINE_HAVE_MAGICK
#include <wand/MagickWand.h>
#endif
#ifdef VALDRINE_HAVE_QT
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#endif

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

bool fresh = false;

struct Input {
    Bytes file;
    std::vector<std::uint32_t> pixels; // the decoded page, for the writes
    int width = 0;
    int height = 0;
};

// The bound: touching the file's bytes once and the page's pixels once, at memory speed.
// For a write the file is the one written (a run-length page is written uncompressed).
struct Bound {
    Bound(const Input& in, std::size_t fileBytes)
        : m_from(fileBytes, 1)
        , m_to(fileBytes)
        , m_page(in.pixels.size()) {}
    void operator()() {
        std::memcpy(m_to.data(), m_from.data(), m_from.size());
        std::memset(m_page.data(), 0xFF, m_page.size() * 4);
        benchmark::ClobberMemory();
    }

private:
    Bytes m_from;
    Bytes m_to;
    std::vector<std::uint32_t> m_page;
};

Input& inputFor(const bmpbench::Variant& v, int width, int height) {
    static std::map<std::string, std::unique_ptr<Input>> inputs;
    auto& slot = inputs[v.name + "/" + std::to_string(width)];
    if (!slot) {
        slot = std::make_unique<Input>();
        slot->file = bmpbench::makeFile(v, width, height);
        slot->width = width;
        slot->height = height;
        const auto header = formats::BmpReader::readHeader(slot->file);
        slot->pixels.resize(std::size_t(width) * std::size_t(height));
        formats::BmpReader::decode(header, slot->file, {slot->pixels.data(), width, height, width * 4});
    }
    return *slot;
}

// The thread's CPU time where the system keeps one, so that the time this process waits while others run
// (a loaded machine) is not counted; wall time elsewhere.
double now() {
#if defined(__unix__) && defined(CLOCK_THREAD_CPUTIME_ID)
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
#else
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
#endif
}

// Times `body` per iteration (the reported time, in CPU time: see now()), and the bound right before it in
// the same iteration, so that their ratio, x_bound, is taken under the same machine load.
template <typename Body>
void timed(benchmark::State& state, const Input& in, Body body, std::size_t fileBytes = 0) {
    if (fileBytes == 0)
        fileBytes = in.file.size();
    Bound bound(in, fileBytes);
    bound(); // the bound's buffers faulted in before timing
    double ours = 0;
    double bounds = 0;
    for (auto _ : state) {
        const double t0 = now();
        bound();
        const double t1 = now();
        body();
        const double t2 = now();
        bounds += t1 - t0;
        ours += t2 - t1;
        state.SetIterationTime(t2 - t1);
    }
    state.counters["x_bound"] = ours / bounds;
    state.counters["file_MB"] = double(fileBytes) / 1e6;
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(in.pixels.size() * 4));
}

void readBmp(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    std::unique_ptr<std::uint32_t[]> warm(new std::uint32_t[in.pixels.size()]);
    timed(state, in, [&] {
        // A fresh page is allocated uninitialised, as the page's image is.
        std::unique_ptr<std::uint32_t[]> page(fresh ? new std::uint32_t[in.pixels.size()] : nullptr);
        std::uint32_t* bits = fresh ? page.get() : warm.get();
        const auto header = formats::BmpReader::readHeader(in.file);
        formats::BmpReader::decode(header, in.file,
                                   {bits, header.width(), header.height(), header.width() * 4});
        benchmark::DoNotOptimize(bits);
        benchmark::ClobberMemory();
    });
}

formats::BmpFormat changedFormat(const Input& in) {
    formats::BmpFormat format = formats::BmpReader::readHeader(in.file).dib.format;
    format.original.clear(); // a changed page: the run-length ones are written uncompressed
    return format;
}

void writeBmp(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    const formats::BmpFormat format = changedFormat(in);
    const std::size_t size = formats::BmpWriter::fileSize(width, height, format);
    timed(
        state, in,
        [&] {
            const Bytes bytes =
                formats::BmpWriter::write({in.pixels.data(), width, height, width * 4}, format);
            benchmark::DoNotOptimize(bytes.data());
        },
        size);
}

// Into storage the caller owns and has not initialised (warm here, or fresh with VALDRINE_BENCH_FRESH).
void writeInto(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    const formats::BmpFormat format = changedFormat(in);
    const std::size_t size = formats::BmpWriter::fileSize(width, height, format);
    std::unique_ptr<std::uint8_t[]> warm(new std::uint8_t[size]);
    timed(
        state, in,
        [&] {
            std::unique_ptr<std::uint8_t[]> fresher(fresh ? new std::uint8_t[size] : nullptr);
            std::uint8_t* out = fresh ? fresher.get() : warm.get();
            formats::BmpWriter::writeTo({in.pixels.data(), width, height, width * 4}, format, {out, size});
            benchmark::DoNotOptimize(out);
            benchmark::ClobberMemory();
        },
        size);
}

void bound(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    Bound other(in, in.file.size());
    timed(state, in, [&] { other(); });
}

#ifdef VALDRINE_HAVE_STB
void readStb(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    timed(state, in, [&] {
        int w = 0, h = 0, channels = 0;
        stbi_uc* out = stbi_load_from_memory(in.file.data(), int(in.file.size()), &w, &h, &channels, 4);
        if (!out)
            state.SkipWithError("stb_image refused the file");
        benchmark::DoNotOptimize(out);
        stbi_image_free(out);
    });
}
#endif

#ifdef VALDRINE_HAVE_QT
// Qt's reader into the page's pixels: a palette picture comes as Indexed8 and is converted to RGB32.
void readQt(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    const QByteArray data =
        QByteArray::fromRawData(reinterpret_cast<const char*>(in.file.data()), qsizetype(in.file.size()));
    timed(state, in, [&] {
        QImage image = QImage::fromData(data, "BMP");
        if (image.isNull())
            state.SkipWithError("Qt refused the file");
        if (image.format() != QImage::Format_RGB32)
            image.convertTo(QImage::Format_RGB32);
        benchmark::DoNotOptimize(image.constBits());
    });
}

void writeQt(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    const QImage page(reinterpret_cast<const uchar*>(in.pixels.data()), width, height, width * 4,
                      QImage::Format_RGB32);
    timed(state, in, [&] {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        page.save(&buffer, "BMP");
        benchmark::DoNotOptimize(bytes.constData());
    });
}
#endif

#ifdef VALDRINE_HAVE_GDK_PIXBUF
void readGdkPixbuf(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    timed(state, in, [&] {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("bmp", nullptr);
        const bool read = gdk_pixbuf_loader_write(loader, in.file.data(), in.file.size(), nullptr) &&
                          gdk_pixbuf_loader_close(loader, nullptr) && gdk_pixbuf_loader_get_pixbuf(loader);
        if (!read)
            state.SkipWithError("gdk-pixbuf refused the file");
        else
            benchmark::DoNotOptimize(gdk_pixbuf_read_pixels(gdk_pixbuf_loader_get_pixbuf(loader)));
        g_object_unref(loader);
    });
}

void writeGdkPixbuf(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    GdkPixbuf* page =
        gdk_pixbuf_new_from_data(reinterpret_cast<const guchar*>(in.pixels.data()), GDK_COLORSPACE_RGB, TRUE,
                                 8, width, height, width * 4, nullptr, nullptr);
    timed(state, in, [&] {
        gchar* bytes = nullptr;
        gsize size = 0;
        if (!gdk_pixbuf_save_to_buffer(page, &bytes, &size, "bmp", nullptr, nullptr))
            state.SkipWithError("gdk-pixbuf did not write the file");
        benchmark::DoNotOptimize(bytes);
        g_free(bytes);
    });
    g_object_unref(page);
}
#endif

#ifdef VALDRINE_HAVE_MAGICK
void readMagick(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    std::vector<std::uint32_t> page(in.pixels.size());
    timed(state, in, [&] {
        MagickWand* wand = NewMagickWand();
        if (!MagickReadImageBlob(wand, in.file.data(), in.file.size()) ||
            !MagickExportImagePixels(wand, 0, 0, std::size_t(width), std::size_t(height), "BGRA", CharPixel,
                                     page.data()))
            state.SkipWithError("ImageMagick refused the file");
        benchmark::DoNotOptimize(page.data());
        DestroyMagickWand(wand);
    });
}

void writeMagick(benchmark::State& state, const bmpbench::Variant& v, int width, int height) {
    const Input& in = inputFor(v, width, height);
    timed(state, in, [&] {
        MagickWand* wand = NewMagickWand();
        std::size_t size = 0;
        unsigned char* bytes = nullptr;
        if (MagickConstituteImage(wand, std::size_t(width), std::size_t(height), "BGRA", CharPixel,
                                  in.pixels.data()) &&
            MagickSetImageFormat(wand, "BMP"))
            bytes = MagickGetImageBlob(wand, &size);
        if (!bytes)
            state.SkipWithError("ImageMagick did not write the file");
        benchmark::DoNotOptimize(bytes);
        MagickRelinquishMemory(bytes);
        DestroyMagickWand(wand);
    });
}
#endif

// The targets: reads at most this many times the bound, writes too (a run-length page is written as 24
// bits once changed); reads at least twice as fast as the fastest peer.
struct Targets {
    double read;
    double write;
};
Targets targetsOf(const std::string& variant) {
    if (variant.find("lineart") != std::string::npos)
        return {2.5, 2.0};
    if (variant.find("photo") != std::string::npos)
        return {6.0, 2.0};
    if (variant == "8" || variant == "4" || variant == "1")
        return {2.0, 4.0};
    return {1.6, 2.0};
}
constexpr double peerTarget = 2.0;

// Keeps each benchmark's time and x_bound for the table printed at the end.
class Collector : public benchmark::ConsoleReporter {
public:
    struct Result {
        double ms = 0;
        double xBound = 0;
    };
    std::map<std::string, Result> results; // by name without "/manual_time"

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // With --benchmark_repetitions the median comes after the repetitions and replaces them.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.error_occurred || (run.run_type != Run::RT_Iteration && !median))
                continue;
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/manual_time"));
            const auto xBound = run.counters.find("x_bound");
            results[name] = {run.GetAdjustedRealTime() *
                                 benchmark::GetTimeUnitMultiplier(benchmark::kMillisecond) /
                                 benchmark::GetTimeUnitMultiplier(run.time_unit),
                             xBound == run.counters.end() ? 0.0 : double(xBound->second)};
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // For one direction ("read" or "write"): ours, the fastest peer's time and name. Peers are compared by
    // x_bound, each measured against the same bound in the same iterations as its own time, so that a
    // load that changes between two benchmarks does not change their ratio.
    void line(const std::string& variant, const std::string& size, const char* direction,
              double target) const {
        const auto ours = results.find(std::string(direction) + "/" + variant + size);
        if (ours == results.end())
            return;
        std::string peer = "-";
        Result fastest;
        for (const char* name : {"qt", "stb", "gdk", "magick"}) {
            const auto found = results.find(std::string(name) + "_" + direction + "/" + variant + size);
            if (found != results.end() && (fastest.xBound == 0 || found->second.xBound < fastest.xBound)) {
                fastest = found->second;
                peer = name;
            }
        }
        const double xPeer = fastest.xBound > 0 ? fastest.xBound / ours->second.xBound : 0;
        // Peers are a target for reads (into 32-bit pixels); a peer's write may store another depth.
        const bool reading = std::strcmp(direction, "read") == 0;
        const bool met =
            ours->second.xBound <= target && (!reading || fastest.xBound == 0 || xPeer >= peerTarget);
        std::printf("%-16s %-5s %8.2f ms  x_bound %5.2f (<= %.1f)  %-6s %8.2f ms  x_peer %5.2f %s  %s\n",
                    variant.c_str(), direction, ours->second.ms, ours->second.xBound, target, peer.c_str(),
                    fastest.ms, xPeer, reading ? "(>= 2)" : "      ", met ? "" : "MISSED");
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* freshSetting = std::getenv("VALDRINE_BENCH_FRESH");
    fresh = freshSetting && std::strcmp(freshSetting, "0") != 0;
#ifdef VALDRINE_HAVE_MAGICK
    MagickWandGenesis();
    SetMagickResourceLimit(ThreadResource, 1); // one core, as the others (only this thread is timed)
#endif
#if defined(__GLIBC__)
    if (!fresh) {
        // Keep large blocks in the heap after they are freed instead of returning them to the system.
        mallopt(M_MMAP_THRESHOLD, 1 << 30);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_MMAP_MAX, 0);
    }
#endif
    static const auto variants = bmpbench::variants();
    const std::pair<int, int> sizes[] = {{4000, 3000}, {481, 505}};
    for (const auto& [w, h] : sizes) {
        // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "/" + std::to_string(...).
        std::string size = "/";
        size += std::to_string(w);
        size += 'x';
        size += std::to_string(h);
        const auto unit = w > 1000 ? benchmark::kMillisecond : benchmark::kMicrosecond;
        for (const auto& v : variants) {
            benchmark::RegisterBenchmark(("bound/" + v.name + size).c_str(), bound, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
            benchmark::RegisterBenchmark(("read/" + v.name + size).c_str(), readBmp, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
            benchmark::RegisterBenchmark(("write/" + v.name + size).c_str(), writeBmp, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
            benchmark::RegisterBenchmark(("write_into/" + v.name + size).c_str(), writeInto, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
#ifdef VALDRINE_HAVE_QT
            benchmark::RegisterBenchmark(("qt_read/" + v.name + size).c_str(), readQt, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
            benchmark::RegisterBenchmark(("qt_write/" + v.name + size).c_str(), writeQt, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
#endif
#ifdef VALDRINE_HAVE_GDK_PIXBUF
            benchmark::RegisterBenchmark(("gdk_read/" + v.name + size).c_str(), readGdkPixbuf, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
            benchmark::RegisterBenchmark(("gdk_write/" + v.name + size).c_str(), writeGdkPixbuf, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
#endif
#ifdef VALDRINE_HAVE_MAGICK
            benchmark::RegisterBenchmark(("magick_read/" + v.name + size).c_str(), readMagick, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
            benchmark::RegisterBenchmark(("magick_write/" + v.name + size).c_str(), writeMagick, v, w, h)
                ->Unit(unit)
                ->UseManualTime();
#endif
#ifdef VALDRINE_HAVE_STB
            if (v.stbReads)
                benchmark::RegisterBenchmark(("stb_read/" + v.name + size).c_str(), readStb, v, w, h)
                    ->Unit(unit)
                    ->UseManualTime();
#endif
        }
    }
    benchmark::Initialize(&argc, argv);
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    std::printf(
        "\nBMP at 4000 x 3000, one core: x_bound = time / (memcpy of the file + memset of the pixels), "
        "x_peer = the fastest peer's x_bound / ours (its time / ours, under one load)\n");
    for (const auto& v : variants) {
        const Targets t = targetsOf(v.name);
        collector.line(v.name, "/4000x3000", "read", t.read);
        collector.line(v.name, "/4000x3000", "write", t.write);
    }
#ifdef VALDRINE_HAVE_MAGICK
    MagickWandTerminus();
#endif
    benchmark::Shutdown();
}
