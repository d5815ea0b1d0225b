// "Copier" of a selection and "Coller" of it back, through the window's handlers, the program's own desktop
// and Qt's clipboard of the platform the run is on, beside one memcpy of the selection's pixels, at sizes
// from 500 x 500 to 8000 x 8000: the cost a pixel stays that of a memory copy at every size.
#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "bench/page/BenchWindow.h"
#include "bench/page/MemoryBound.h"
#include "bench/page/RatioReporter.h"
#include "bench/page/Timer.h"
#include "toolkit/ShapeControl.h"

#include <benchmark/benchmark.h>

namespace {

constexpr QSize selections[] = {{500, 500}, {1000, 1000}, {2000, 2000}, {4000, 3000}, {8000, 8000}};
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

void CopyAndPaste(benchmark::State& state, QSize selection) {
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
    {
        // Let go of before the runs: a picture held would keep the next copy from taking its memory.
        const std::optional<QImage> offered = form.desktop.clipboardImage();
        form.compastClick();
        window.repaint();
        if (!offered || offered->size() != selection ||
            pageImage(form).pixel(mark - selected) != 0xFF000000u) {
            state.SkipWithError("the copy or the paste did not go through the clipboard");
            return;
        }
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
    const auto copyAndPaste = [](QSize size) { return BenchWindow::sizedName("CopyAndPaste", size); };
    const auto warm = [](QSize size) { return BenchWindow::sizedName("SelectionMemcpy", size); };
    const auto fresh = [](QSize size) { return BenchWindow::sizedName("SelectionMemcpyNewPage", size); };
    for (const QSize size : selections) {
        RatioReporter::registerBenchmark(copyAndPaste(size), CopyAndPaste, size)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
        RatioReporter::registerBenchmark(warm(size), MemoryBound::warmCopy, size)
            ->Unit(benchmark::kMillisecond);
        RatioReporter::registerBenchmark(fresh(size), MemoryBound::freshPageCopy, size)
            ->Unit(benchmark::kMillisecond);
    }
    for (const QSize size : selections) {
        const std::string shown = std::to_string(size.width()) + " x " + std::to_string(size.height());
        RatioReporter::add({"copy and paste of " + shown + " / one memcpy of its pixels", copyAndPaste(size),
                            warm(size), 0});
    }
    // Copy writes the selection into the memory of the copy it replaces, or new memory; paste reads what
    // it covers, keeping for undo the tiles of more than one colour, and draws.
    constexpr QSize largest(8000, 8000);
    RatioReporter::add({"copy and paste of 8000 x 8000 / memcpys into a new page image",
                        copyAndPaste(largest), fresh(largest), 2.0});
    RatioReporter::add({"copy and paste of 8000 x 8000 / 1000 x 1000, a pixel", copyAndPaste(largest),
                        copyAndPaste({1000, 1000}), 1.5, 64});
    return true;
}();

} // namespace
