// An erasing move through the page's pointer-move handler, with the repaint: the marker placed, the
// square whitened, both repainted. On a 10000 x 10000 page it must cost what it costs on the page a
// new window has.
#include "app/Form1.h"
#include "app/page/PageControl.h"
#include "bench/page/BenchWindow.h"
#include "bench/page/RatioReporter.h"
#include "toolkit/ShapeControl.h"

#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>

namespace {

// Two visible places, the same on both pages: the marker goes back and forth between them.
constexpr QPoint places[] = {{100, 100}, {300, 200}};

void eraseAt(BenchWindow& window, QPoint at) {
    MouseArgs move;
    move.buttons = Qt::LeftButton;
    move.x = at.x();
    move.y = at.y();
    window.form().picmousemove(move);
    window.repaint();
}

void ErasingMove(benchmark::State& state, QSize pageSize) {
    BenchWindow& window = BenchWindow::of(pageSize);
    TForm1& form = window.form();
    if (form.state.gommemode != 1)
        form.comgomme->click();
    const long long paintsBefore = window.pagePaints();
    eraseAt(window, places[0]);
    const QRect marker(form.pic->pos() + places[0] - QPoint(5, 5), QSize(10, 10));
    if (form.state.gommemode != 1 || form.gommecursor->geometry() != marker ||
        form.page.state().penColor != Qt::white || window.pagePaints() == paintsBefore) {
        state.SkipWithError("the move did not erase");
        return;
    }
    const long long pixelsBefore = window.pagePaintedPixels();
    std::size_t next = 1;
    for (auto _ : state) {
        eraseAt(window, places[next]);
        next ^= 1;
    }
    state.counters["repainted_px"] = double(window.pagePaintedPixels() - pixelsBefore) /
                                     double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

const bool registered = [] {
    const QSize small = BenchWindow::smallPage, big = BenchWindow::bigPage;
    for (QSize size : {small, big})
        RatioReporter::registerBenchmark(BenchWindow::sizedName("ErasingMove", size), ErasingMove, size);
    RatioReporter::add({"erasing move, 10000 x 10000 / 481 x 505", BenchWindow::sizedName("ErasingMove", big),
                        BenchWindow::sizedName("ErasingMove", small), 1.5});
    return true;
}();

} // namespace
