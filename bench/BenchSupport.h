// Small helpers shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"

namespace tolvarin_bench {

// Counts the heap allocations made between its construction and Report(),
// leaving out those between Pause() and Resume(), and reports them per
// iteration as the counter "allocs/iter".
class AllocationProbe {
 public:
  AllocationProbe() noexcept : _start(AllocationCount()) {}
  void Pause() noexcept { _pausedAt = AllocationCount(); }
  void Resume() noexcept { _left += AllocationCount() - _pausedAt; }
  void Report(benchmark::State& state) const {
    double const made = static_cast<double>(AllocationCount() - _start - _left);
    state.counters["allocs/iter"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
  }

 private:
  std::uint64_t _start;
  std::uint64_t _pausedAt = 0;
  std::uint64_t _left = 0;
};

}  // namespace tolvarin_bench
