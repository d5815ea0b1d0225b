#include "bench/page/MemoryBound.h"

#include "model/PageImage.h"

#include <QRgb>
#include <cstring>
#include <memory>

namespace {

std::size_t bytesOf(QSize pixels) {
    return std::size_t(pixels.width()) * std::size_t(pixels.height()) * sizeof(QRgb);
}

std::unique_ptr<char[]> filled(std::size_t bytes, int value) {
    auto buffer = std::make_unique_for_overwrite<char[]>(bytes);
    std::memset(buffer.get(), value, bytes);
    return buffer;
}

} // namespace

void MemoryBound::warmCopy(benchmark::State& state, QSize pixels) {
    const std::size_t bytes = bytesOf(pixels);
    const auto from = filled(bytes, 0xFF);
    const auto to = filled(bytes, 0);
    for (auto _ : state) {
        std::memcpy(to.get(), from.get(), bytes);
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

void MemoryBound::freshCopy(benchmark::State& state, QSize pixels) {
    const std::size_t bytes = bytesOf(pixels);
    const auto from = filled(bytes, 0xFF);
    for (auto _ : state) {
        const auto to = std::make_unique_for_overwrite<char[]>(bytes);
        std::memcpy(to.get(), from.get(), bytes);
        benchmark::DoNotOptimize(to.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}

void MemoryBound::freshPageCopy(benchmark::State& state, QSize pixels) {
    const std::size_t bytes = bytesOf(pixels);
    const auto from = filled(bytes, 0xFF);
    for (auto _ : state) {
        QImage to = newPageImage(pixels);
        std::memcpy(to.bits(), from.get(), bytes);
        benchmark::DoNotOptimize(to.bits());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * std::int64_t(bytes));
}
