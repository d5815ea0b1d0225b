#include "app/Application.h"
#include "bench/page/BenchWindow.h"
#include "bench/page/RatioReporter.h"

#include <QApplication>
#include <benchmark/benchmark.h>
#include <vector>

// The benchmarks of the program's windows: on the offscreen platform unless told otherwise, with the
// application object the program sets up, and the ratios printed after the runs.
int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    setUpApplication(application);

    // Short by default, so that a plain run takes seconds; a later --benchmark_min_time wins.
    static char shortRuns[] = "--benchmark_min_time=0.1";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, shortRuns);
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    benchmark::AddCustomContext("qt_platform", QGuiApplication::platformName().toStdString());

    RatioReporter reporter(RatioReporter::colorWanted(argc, argv));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    BenchWindow::closeAll();
    // A benchmark that stopped on an error fails the run; a missed ratio is for the full run to judge.
    return reporter.failed() ? 1 : 0;
}
