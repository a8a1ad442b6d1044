// The nearest-segment search of a route, on its coordinates already fetched.
// Internal to the library (its symbols stay hidden); the tests and the
// benchmarks compile the same source into their own binaries to reach each
// scan by name.
#pragma once

namespace tolvarin_route_search {

// The ways of scanning a route. Each gives the same answer, to the bit.
enum class Scan {
  Automatic,  // what the agent uses: EarlyExits for short routes, Avx512 for long ones where the processor has it, else
              // Avx, else Sse2
  EarlyExits,  // scalar, a segment leaves at its first failed test
  Scalar,      // scalar, no branch on one segment's geometry
  Sse2,        // two segments at a time (every x86-64 processor)
  Avx,         // four segments at a time; only where AvxAvailable()
  Avx512,      // eight segments at a time; only where Avx512Available()
};

// Routes of at most this many points are scanned with early exits. From
// about 25 points the AVX scan runs fewer instructions per search (callgrind,
// schematic routes), which is what the short routes' budget counts; in time
// the early exits stay ahead up to about 40 points (bench/README.md).
inline constexpr int kShortRoute = 24;

// Routes of more than this many points are scanned with AVX-512 where the
// processor has it, shorter ones with AVX: at 64 points the two scans tie,
// from 512 on the wider one is well ahead, and on schematic routes of 10 to
// 50 points one build's benchmarks once found it much slower, for a reason
// not known (bench/README.md).
inline constexpr int kWideRoute = 128;

// Whether this processor (and its operating system) runs the Avx scan, and
// the Avx512 scan.
bool AvxAvailable() noexcept;
bool Avx512Available() noexcept;

// The nearest segment of the polyline whose points are the `values` doubles
// at `xy` (X, Y pairs, a lone last value ignored) shifted by (ox, oy), among
// the segments whose foot from (x, y) lies on them, ends included; a tie
// keeps the earlier segment, a segment through which no line can be set is
// skipped but keeps its number. (x, y) moves onto it, narrowed to floats.
// Returns its number from 1, or 1 with (x, y) left when none qualifies. The
// agent's scan (Automatic).
int NearestSegment(double const* xy, int values, double ox, double oy, float& x, float& y) noexcept;
// The same with the scan named; Avx512 where the processor lacks it scans
// as Avx, and Avx as Sse2.
int NearestSegment(double const* xy, int values, double ox, double oy, float& x, float& y, Scan scan) noexcept;

}  // namespace tolvarin_route_search
