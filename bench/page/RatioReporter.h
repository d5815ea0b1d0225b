#pragma once

#include <benchmark/benchmark.h>
#include <map>
#include <string>
#include <vector>

// The console report, followed by the ratios between benchmarks of the same run: the time of one over
// the time of another, each with its target when it has one.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Ratio {
        std::string label;
        std::string numerator; // benchmark names
        std::string denominator;
        double atMost = 0; // 0: printed only
        // The numerator is held against this many times the denominator: a cost a pixel against that of
        // a benchmark of fewer pixels.
        double denominatorTimes = 1;
    };

    // Declared by the benchmark files at start-up.
    static void add(Ratio ratio);

    // Registers `function(state, arguments...)` under `name` with the fastest of its repetitions as a
    // statistic: on a busy machine noise only ever adds time, so the ratios compare the fastest runs.
    template <class Function, class... Arguments>
    static benchmark::internal::Benchmark* registerBenchmark(const std::string& name, Function function,
                                                             Arguments... arguments) {
        return withMinimum(benchmark::RegisterBenchmark(name.c_str(), function, arguments...));
    }

    // Counters in columns; coloured or not as --benchmark_color says, by default on a terminal only.
    explicit RatioReporter(bool color)
        : ConsoleReporter(color ? OO_ColorTabular : OO_Tabular) {}
    static bool colorWanted(int argc, char* argv[]);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

    // True when a benchmark stopped on an error: what it measured was not what it had to.
    bool failed() const { return m_failed; }

private:
    std::map<std::string, double> m_seconds; // per iteration, the fastest run, by benchmark name
    bool m_failed = false;

    static std::vector<Ratio>& ratios();
    static benchmark::internal::Benchmark* withMinimum(benchmark::internal::Benchmark* benchmark);
};
