// What the small costly files (tests/metafile/CostlyFiles.h, a few kilobytes each) take to open and to save
// as a Windows metafile at frames of 8192 pixels: the time of each step, its peak memory beyond what the
// process held before (one run in a child process, whose peak resident size the system reports) and,
// for saving, the file's size.

#include "CostlyFiles.h"
#include "model/MetafileFile.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Costly = CostlyFiles::Named;

// The peak memory of one step is measured in a child: this program run again for that benchmark alone,
// told by VALDRINE_PEAK_RUN to do the step once ("work") or nothing ("idle"), then to write its peak
// resident size (VmHWM, which a new program starts afresh) into the file VALDRINE_PEAK_FILE and leave.
// A child made by fork() alone could hang: Qt converts large images on threads that it does not have.
constexpr const char* peakRun = "VALDRINE_PEAK_RUN";
constexpr const char* peakFile = "VALDRINE_PEAK_FILE";

long peakKiBOfThisProcess() {
    long kib = 0;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status))
            if (std::sscanf(line, "VmHWM: %ld", &kib) == 1)
                break;
        std::fclose(status);
    }
    return kib;
}

// In a child: does the step once or not at all, writes its peak and leaves. Otherwise returns.
void asChild(const std::function<void()>& work) {
    const char* run = std::getenv(peakRun);
    const char* file = std::getenv(peakFile);
    if (!run || !file)
        return;
    if (std::string_view(run) == "work")
        work();
    if (FILE* out = std::fopen(file, "w")) {
        std::fprintf(out, "%ld\n", peakKiBOfThisProcess());
        std::fclose(out);
    }
    _exit(0);
}

long childPeakKiB(const std::string& benchmark, const char* run) {
    char file[] = "/tmp/valdrine-peak-XXXXXX";
    const int fd = mkstemp(file);
    if (fd < 0)
        return 0;
    close(fd);
    const std::string filter = "--benchmark_filter=^" + benchmark + "/"; // then "iterations:3"
    const std::string runVariable = std::string(peakRun) + "=" + run;
    const std::string fileVariable = std::string(peakFile) + "=" + file;
    std::vector<char*> environment;
    for (char** e = environ; *e; ++e)
        environment.push_back(*e);
    environment.push_back(const_cast<char*>(runVariable.c_str()));
    environment.push_back(const_cast<char*>(fileVariable.c_str()));
    environment.push_back(nullptr);
    char* arguments[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>(filter.c_str()), nullptr};
    long kib = 0;
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environment.data()) == 0) {
        int status = 0;
        waitpid(child, &status, 0);
        if (FILE* in = std::fopen(file, "r")) {
            if (std::fscanf(in, "%ld", &kib) != 1)
                kib = 0;
            std::fclose(in);
        }
    }
    std::remove(file);
    return kib;
}

// The peak resident memory that the step of `benchmark` adds, in MiB, beside a child that does nothing.
double peakMiB(const std::string& benchmark) {
    return double(childPeakKiB(benchmark, "work") - childPeakKiB(benchmark, "idle")) / 1024;
}

std::string openName(const Costly& costly) {
    return std::string("BM_OpenCostly/") + costly.name;
}

std::string saveName(const Costly& costly) {
    return std::string("BM_SaveCostlyAsWmf/") + costly.name;
}

void open(benchmark::State& state, const Costly& costly) {
    const CostlyFiles::Bytes file = costly.make();
    asChild([&] { benchmark::DoNotOptimize(readMetafile(file).shown.constBits()); });
    for (auto _ : state)
        benchmark::DoNotOptimize(readMetafile(file).shown.constBits());
    state.counters["file_bytes"] = double(file.size());
    state.counters["peak_MiB"] = peakMiB(openName(costly));
}

void saveAsWmf(benchmark::State& state, const Costly& costly) {
    const MetafilePicture picture = readMetafile(costly.make());
    asChild([&] { benchmark::DoNotOptimize(metafileBytes(picture, true).data()); });
    std::size_t written = 0;
    for (auto _ : state)
        written = metafileBytes(picture, true).size();
    state.counters["wmf_bytes"] = double(written);
    state.counters["peak_MiB"] = peakMiB(saveName(costly));
}

const bool registered = [] {
    for (const Costly& costly : CostlyFiles::atLargestFrame()) {
        benchmark::RegisterBenchmark(openName(costly).c_str(), open, costly)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
        benchmark::RegisterBenchmark(saveName(costly).c_str(), saveAsWmf, costly)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
    return true;
}();

} // namespace
