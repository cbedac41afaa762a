#pragma once

#include <benchmark/benchmark.h>
#include <cstddef>
#include <functional>

class CGLElement;
class CQoremuDoc;

// The shared frame of the step benchmarks: a headless document in fixed-step mode (one
// simulated second per document step, sub-steps of 0.05 s), run without drawing.
constexpr double kBenchStep = 1.0;
constexpr double kBenchSubStep = 0.05;

// A load of 0.4 m that does nothing else.
CGLElement* NewBenchLoad(int nId);
// Puts the document into the fixed-step mode of the benchmarks.
void PrepareStepDocument(CQoremuDoc& doc);
// Starts the run, lets it settle, then makes one document step per benchmark iteration. After
// the loop fnCarried counts the loads still carried: fewer than nLoads ends the benchmark with an
// error. Sets the counters per_load_substep (time per load in one sub-step) and
// allocs_per_substep (heap allocations in the steady state); answers the loads carried.
std::size_t RunStepBenchmark(benchmark::State& state, CQoremuDoc& doc, std::size_t nLoads,
                             const std::function<std::size_t()>& fnCarried);
