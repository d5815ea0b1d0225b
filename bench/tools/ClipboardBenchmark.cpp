// "Copier" of a 4000 x 3000 selection and "Coller" of it back, through the window's handlers, the
// program's own desktop and Qt's clipboard of the platform the run is on, beside one memcpy of the
// selection's pixels.
#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "bench/page/BenchWindow.h"
#include "bench/page/MemoryBound.h"
#include "bench/page/RatioReporter.h"
#include "bench/page/Timer.h"
#include "toolkit/ShapeControl.h"

#include <benchmark/benchmark.h>

namespace {

constexpr QSize selection(4000, 3000);
constexpr QPoint selected(100, 50); // the selection's corner on the page; the paste goes to (0, 0)

const QImage& pageImage(TForm1& form) {
    return std::get<Bitmap>(form.page.picture()).image;
}

// The selection rectangle over `area` of the page; returns the place and size it had.
QRect select(TForm1& form, const QRect& area) {
    ShapeControl& rectangle = *form.rectselect;
    const QRect before(rectangle.leftEdge(), rectangle.topEdge(), rectangle.signedWidth(),
                       rectangle.signedHeight());
    rectangle.setLeftEdge(form.pic->x() + area.x());
    rectangle.setTopEdge(form.pic->y() + area.y());
    rectangle.setSignedWidth(area.width());
    rectangle.setSignedHeight(area.height());
    return before.translated(-form.pic->pos());
}

void CopyAndPaste(benchmark::State& state) {
    BenchWindow& window = BenchWindow::of(BenchWindow::bigPage);
    TForm1& form = window.form();
    const QRect formerSelection = select(form, QRect(selected, selection));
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
        // A pick-up first, so that the paste journals the tiles it changes, as after any stamp.
        window.pickUp(20, {0, 0});
        window.endDrag();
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
    // The other benchmarks of this window repaint without the rectangle over their places.
    select(form, formerSelection);
    window.repaint();
}

const bool registered = [] {
    const std::string copyAndPaste = BenchWindow::sizedName("CopyAndPaste", selection);
    const std::string warm = BenchWindow::sizedName("SelectionMemcpy", selection);
    const std::string fresh = BenchWindow::sizedName("SelectionMemcpyFresh", selection);
    RatioReporter::registerBenchmark(copyAndPaste, CopyAndPaste)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RatioReporter::registerBenchmark(warm, MemoryBound::warmCopy, selection)->Unit(benchmark::kMillisecond);
    RatioReporter::registerBenchmark(fresh, MemoryBound::freshCopy, selection)->Unit(benchmark::kMillisecond);
    RatioReporter::add({"copy and paste of 4000 x 3000 / one memcpy of its pixels", copyAndPaste, warm, 0});
    RatioReporter::add(
        {"copy and paste of 4000 x 3000 / that memcpy into new memory", copyAndPaste, fresh, 0});
    return true;
}();

} // namespace
