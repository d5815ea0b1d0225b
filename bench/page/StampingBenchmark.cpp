// Stamping a fragment and undoing it, through the main window's own handlers and with the repaint,
// on the page a new window has and on a 10000 x 10000 one: both must cost in proportion to the
// pixels touched, not to the page.
#include "app/Form1.h"
#include "bench/page/BenchWindow.h"
#include "bench/page/MemoryBound.h"
#include "bench/page/RatioReporter.h"
#include "bench/page/Timer.h"
#include "toolkit/ImageControl.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int benzene = 20; // "benz", 51 x 51
constexpr QPoint grip(25, 25);
// Visible places, the same on both pages, where the ring's box crosses four tiles: one where the
// rings stay, one where each is undone.
constexpr QPoint drop(200, 150);
constexpr QPoint undoneDrop(300, 300);

const Bitmap& pageBitmap(TForm1& form) {
    return std::get<Bitmap>(form.page.picture());
}

void pickUpAndDrop(BenchWindow& window, QPoint at) {
    TForm1& form = window.form();
    window.pickUp(benzene, grip);
    form.onDragDrop(form.mol.at(benzene), at);
    window.endDrag();
    window.repaint();
}

bool ringAt(TForm1& form, QPoint at) {
    // The ring's outline is black on the white page.
    const QImage& page = pageBitmap(form).image;
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 51; ++x)
            if (page.pixel(at - grip + QPoint(x, y)) == 0xFF000000u)
                return true;
    return false;
}

void PickUpAndDrop(benchmark::State& state, QSize pageSize) {
    BenchWindow& window = BenchWindow::of(pageSize);
    const long long paintsBefore = window.pagePaints();
    const long long pixelsBefore = window.pagePaintedPixels();
    pickUpAndDrop(window, drop);
    if (!ringAt(window.form(), drop) || window.pagePaints() == paintsBefore) {
        state.SkipWithError("the drop stamped or repainted nothing");
        return;
    }
    state.counters["repainted_px"] = double(window.pagePaintedPixels() - pixelsBefore);
    for (auto _ : state)
        pickUpAndDrop(window, drop);
}

void UndoAfterStamp(benchmark::State& state, QSize pageSize) {
    BenchWindow& window = BenchWindow::of(pageSize);
    TForm1& form = window.form();
    pickUpAndDrop(window, undoneDrop);
    const bool stamped = ringAt(form, undoneDrop);
    form.comannulClick();
    if (!stamped || ringAt(form, undoneDrop)) {
        state.SkipWithError("the ring was not stamped, or undo left it");
        return;
    }
    Timer timer;
    long long undoPixels = 0;
    for (auto _ : state) {
        pickUpAndDrop(window, undoneDrop);
        const long long stampPixels = window.pagePaintedPixels();
        timer.start();
        form.comannulClick();
        window.repaint();
        state.SetIterationTime(timer.seconds());
        undoPixels += window.pagePaintedPixels() - stampPixels;
    }
    state.counters["repainted_px"] = double(undoPixels) / double(state.iterations());
}

void UndoAfterEffacer(benchmark::State& state, QSize pageSize) {
    BenchWindow& window = BenchWindow::of(pageSize);
    TForm1& form = window.form();
    Timer timer;
    for (auto _ : state) {
        // A stamp, then the whole page cleared: undo goes back to before the stamp.
        pickUpAndDrop(window, undoneDrop);
        form.comclsClick();
        window.repaint();
        if (pageBitmap(form).image.pixel(0, 0) != 0xFF000000u) {
            state.SkipWithError("Effacer drew no frame");
            return;
        }
        timer.start();
        form.comannulClick();
        window.repaint();
        state.SetIterationTime(timer.seconds());
    }
    if (pageBitmap(form).image.pixel(0, 0) != 0xFFFFFFFFu || ringAt(form, undoneDrop))
        state.SkipWithError("undo left the frame or the ring");
    state.SetBytesProcessed(state.iterations() * pageBitmap(form).image.sizeInBytes());
}

const bool registered = [] {
    const QSize small = BenchWindow::smallPage, big = BenchWindow::bigPage;
    const auto name = [](const char* benchmark, QSize size) {
        return BenchWindow::sizedName(benchmark, size);
    };
    for (QSize size : {small, big})
        RatioReporter::registerBenchmark(name("PickUpAndDrop", size), PickUpAndDrop, size);
    for (QSize size : {small, big})
        RatioReporter::registerBenchmark(name("UndoAfterStamp", size), UndoAfterStamp, size)->UseManualTime();
    RatioReporter::registerBenchmark(name("UndoAfterEffacer", big), UndoAfterEffacer, big)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    RatioReporter::registerBenchmark(name("PageMemcpy", big), MemoryBound::warmCopy, big)
        ->Unit(benchmark::kMillisecond);
    RatioReporter::add({"pick-up and drop of benz, 10000 x 10000 / 481 x 505", name("PickUpAndDrop", big),
                        name("PickUpAndDrop", small), 1.5});
    RatioReporter::add({"undo after one stamp, 10000 x 10000 / 481 x 505", name("UndoAfterStamp", big),
                        name("UndoAfterStamp", small), 1.5});
    RatioReporter::add({"undo after Effacer, 10000 x 10000 / one memcpy of the page",
                        name("UndoAfterEffacer", big), name("PageMemcpy", big), 2.0});
    return true;
}();

} // namespace
