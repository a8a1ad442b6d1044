// Heap allocations made by this process, counted by the replaced global
// operator new of the benchmark binary (every form of it: plain, array,
// nothrow, aligned). The host's class allocators end in the global operator
// new too, so their allocations count as well.
#pragma once

#include <cstdint>

namespace tolvarin_bench {

// Allocations since the process started; never decreases.
std::uint64_t AllocationCount() noexcept;

}  // namespace tolvarin_bench
