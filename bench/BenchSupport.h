// Small helpers shared by the benchmarks.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>

#include "AllocationCounter.h"

namespace tolvarin_bench {

// The process's minor page faults so far (pages the kernel had to map in).
inline std::uint64_t MinorFaults() noexcept {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<std::uint64_t>(usage.ru_minflt);
}

// Counts the heap allocations and the minor page faults between its
// construction and Report(), leaving out those between Pause() and Resume(),
// and reports them per iteration as the counters "allocs/iter" and
// "faults/iter". Make it after the first event on a scene, so that the
// buffers a scene keeps are there already.
class AllocationProbe {
 public:
  AllocationProbe() noexcept : _start(AllocationCount()), _faultsAtStart(MinorFaults()) {}
  void Pause() noexcept {
    _pausedAt = AllocationCount();
    _faultsAtPause = MinorFaults();
  }
  void Resume() noexcept {
    _left += AllocationCount() - _pausedAt;
    _faultsLeft += MinorFaults() - _faultsAtPause;
  }
  void Report(benchmark::State& state) const {
    double const made = static_cast<double>(AllocationCount() - _start - _left);
    double const faults = static_cast<double>(MinorFaults() - _faultsAtStart - _faultsLeft);
    state.counters["allocs/iter"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
    state.counters["faults/iter"] = benchmark::Counter(faults, benchmark::Counter::kAvgIterations);
  }

 private:
  std::uint64_t _start;
  std::uint64_t _faultsAtStart;
  std::uint64_t _pausedAt = 0;
  std::uint64_t _faultsAtPause = 0;
  std::uint64_t _left = 0;
  std::uint64_t _faultsLeft = 0;
};

}  // namespace tolvarin_bench
