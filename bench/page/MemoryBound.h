#pragma once

#include <QSize>
#include <benchmark/benchmark.h>

// The peers that a copy of pixels is held against: one memcpy of `pixels` RGB32 pixels.
namespace MemoryBound {

// Between two buffers already in memory: what a copy cannot beat.
void warmCopy(benchmark::State& state, QSize pixels);

// Into memory just obtained from the system, as a new picture's is, and given back: there the first
// touch of each page costs more than the copy itself.
void freshCopy(benchmark::State& state, QSize pixels);

// Into a new image made as the page's is (model/PageImage.h), and given back: what a new picture of
// that size costs at least.
void freshPageCopy(benchmark::State& state, QSize pixels);

} // namespace MemoryBound
