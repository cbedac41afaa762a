#pragma once
// Closed loops of conveyors carrying one 0.4 m load each, run headless in fixed-step mode
// without drawing, for the transport benchmarks.
#include <benchmark/benchmark.h>
#include <functional>

class CGLConveyer;
class CQoremuDoc;

// Makes conveyor i of the loop (named, numbered and in the document's care; not yet added).
using CMakeLoopConveyer = std::function<CGLConveyer*(int nIndex, CQoremuDoc& doc)>;

// Runs the loop of nConveyors conveyors, one load on each at fLoadX from its entry end, one
// document step per iteration, and sets the figures: time per conveyor and per load in one
// sub-step, simulated seconds per wall-clock second, and heap allocations per sub-step in the
// steady state (the transport step should make none).
void RunLoadLoop(benchmark::State& state, int nConveyors, float fLoadX,
                 const CMakeLoopConveyer& make);
