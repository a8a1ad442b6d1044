// Small helpers shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "AllocationCounter.h"

namespace tolvarin_bench {

// Counts the heap allocations made between its construction and Report(),
// and reports them per iteration as the counter "allocs/iter".
class AllocationProbe {
 public:
  AllocationProbe() noexcept : _start(AllocationCount()) {}
  void Report(benchmark::State& state) const {
    double const made = static_cast<double>(AllocationCount() - _start);
    state.counters["allocs/iter"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
  }

 private:
  std::uint64_t _start;
};

}  // namespace tolvarin_bench
