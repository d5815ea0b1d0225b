#include "bench/page/RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string_view>
#include <unistd.h>

std::vector<RatioReporter::Ratio>& RatioReporter::ratios() {
    static std::vector<Ratio> declared;
    return declared;
}

void RatioReporter::add(Ratio ratio) {
    ratios().push_back(std::move(ratio));
}

benchmark::internal::Benchmark* RatioReporter::withMinimum(benchmark::internal::Benchmark* benchmark) {
    return benchmark->ComputeStatistics(
        "min", [](const std::vector<double>& runs) { return *std::min_element(runs.begin(), runs.end()); });
}

bool RatioReporter::colorWanted(int argc, char* argv[]) {
    // The flag's value is the library's own; a reporter of ours has to read it again.
    constexpr std::string_view flag = "--benchmark_color=";
    std::string_view value = "auto";
    for (int i = 1; i < argc; ++i)
        if (std::string_view argument = argv[i]; argument.starts_with(flag))
            value = argument.substr(flag.size());
    if (value == "auto")
        return isatty(STDOUT_FILENO) != 0;
    return value == "true" || value == "yes" || value == "1";
}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.error_occurred) {
            m_failed = true;
            continue;
        }
        const std::string& name = run.run_name.function_name;
        const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        // Each repetition's run, or only their statistics when the runs are not reported.
        if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "min")
            continue;
        const auto known = m_seconds.find(name);
        m_seconds[name] = known == m_seconds.end() ? seconds : std::min(known->second, seconds);
    }
}

void RatioReporter::Finalize() {
    std::ostream& out = GetOutputStream();
    out << "\nRatios:\n";
    for (const Ratio& ratio : ratios()) {
        const auto numerator = m_seconds.find(ratio.numerator);
        const auto denominator = m_seconds.find(ratio.denominator);
        char line[320];
        if (numerator == m_seconds.end() || denominator == m_seconds.end() || denominator->second <= 0) {
            std::snprintf(line, sizeof line, "  %-62s not measured in this run\n", ratio.label.c_str());
            out << line;
            continue;
        }
        const double value = numerator->second / (denominator->second * ratio.denominatorTimes);
        if (ratio.atMost > 0) {
            const bool held = value <= ratio.atMost;
            std::snprintf(line, sizeof line, "  %-62s %6.2f  (target at most %.1f: %s)\n",
                          ratio.label.c_str(), value, ratio.atMost, held ? "held" : "MISSED");
        } else {
            std::snprintf(line, sizeof line, "  %-62s %6.2f\n", ratio.label.c_str(), value);
        }
        out << line;
    }
    out.flush();
}
