// "Copier" of a 4000 x 3000 selection and "Coller" of it back, through the window's handlers, the
// program's own desktop and Qt's clipboard of the platform the run is on, beside one memcpy of the
// selection's pixels.
#include "app/Form1.h"
#include "bench/page/BenchWindow.h"
#include "bench/page/RatioReporter.h"
#include "bench/page/Timer.h"
#include "page/PageControl.h"
#include "toolkit/ImageControl.h"
#include "toolkit/ShapeControl.h"

#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace {

constexpr QSize selection(4000, 3000);
constexpr QPoint selected(100, 50); // the selection's corner on the page; the paste goes to (0, 0)

const QImage& pageImage(TForm1& form) {
    return std::get<Bitmap>(form.page.picture()).image;
}

void select(TForm1& form) {
    form.rectselect->setLeftEdge(form.pic->x() + selected.x());
    form.rectselect->setTopEdge(form.pic->y() + selected.y());
    form.rectselect->setSignedWidth(selection.width());
    form.rectselect->setSignedHeight(selection.height());
}

// A pick-up without a drop, so that the paste journals the tiles it changes, as after any stamp.
void takeSnapshot(BenchWindow& window) {
    MouseArgs press;
    press.button = Qt::LeftButton;
    press.buttons = Qt::LeftButton;
    window.form().onMouseDown(window.form().mol.at(20), press);
    window.endDrag();
}

void CopyAndPaste(benchmark::State& state) {
    BenchWindow& window = BenchWindow::of(BenchWindow::bigPage);
    TForm1& form = window.form();
    select(form);
    // A black mark in the selection must land, shifted by the selection's corner, where it is pasted.
    const QPoint mark = selected + QPoint(50, 50);
    Canvas canvas = form.page.canvas();
    canvas.setPenColor(Qt::black);
    canvas.rectangle(mark.x(), mark.y(), mark.x() + 1, mark.y() + 1);
    window.repaint();
    form.comcopyClick();
    const std::optional<QImage> offered = form.desktop.clipboardImage();
    form.compastClick();
    window.repaint();
    if (!offered || offered->size() != selection || pageImage(form).pixel(mark - selected) != 0xFF000000u) {
        state.SkipWithError("the copy or the paste did not go through the clipboard");
        return;
    }

    Timer timer;
    double copySeconds = 0, pasteSeconds = 0;
    for (auto _ : state) {
        takeSnapshot(window);
        timer.start();
        form.comcopyClick();
        const double copied = timer.seconds();
        form.compastClick();
        window.repaint();
        const double total = timer.seconds();
        state.SetIterationTime(total);
        copySeconds += copied;
        pasteSeconds += total - copied;
    }
    state.counters["copy_ms"] = benchmark::Counter(copySeconds * 1e3, benchmark::Counter::kAvgIterations);
    state.counters["paste_ms"] = benchmark::Counter(pasteSeconds * 1e3, benchmark::Counter::kAvgIterations);
}

// The bound: the selection's pixels copied once between two buffers already in memory.
void SelectionMemcpy(benchmark::State& state) {
    const std::size_t bytes = std::size_t(selection.width()) * std::size_t(selection.height()) * sizeof(QRgb);
    const auto from = std::make_unique<char[]>(bytes);
    const auto to = std::make_unique<char[]>(bytes);
    std::memset(from.get(), 0xFF, bytes);
    std::memset(to.get(), 0, bytes);
    for (auto _ : state) {
        std::memcpy(to.get(), from.get(), bytes);
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

const bool registered = [] {
    const std::string copyAndPaste = BenchWindow::sizedName("CopyAndPaste", selection);
    const std::string memcpyName = BenchWindow::sizedName("SelectionMemcpy", selection);
    benchmark::RegisterBenchmark(copyAndPaste.c_str(), CopyAndPaste)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(memcpyName.c_str(), SelectionMemcpy)->Unit(benchmark::kMillisecond);
    RatioReporter::add(
        {"copy and paste of 4000 x 3000 / one memcpy of its pixels", copyAndPaste, memcpyName, 0});
    return true;
}();

} // namespace
