// Each way of giving the agent its origin: the point form with no object, on
// a schematic port and on a box, and the path form on a port and on a box.
// The point form moves the origin of the existing rubber band in place (the
// first-point flag); the path form appends a point every time, so its
// benchmark starts the rubber band over, untimed, every few thousand calls.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>

#include "BenchScenes.h"
#include "BenchSupport.h"

namespace tolvarin_bench {
namespace {

constexpr std::array<QORMathPoint2D, 4> kPositions{QORMathPoint2D(150.0, 130.0), QORMathPoint2D(230.0, 170.0),
                                                   QORMathPoint2D(180.0, 210.0), QORMathPoint2D(120.0, 160.0)};

QORBaseUnknown_var Nothing() { return QORBaseUnknown_var(); }
QORBaseUnknown_var Port() { return MakeSchematicPortAt(200.0, 200.0); }
QORBaseUnknown_var Box() { return MakeBoxInstance(100.0, 100.0, 200.0f, 100.0f); }

void PointForm(benchmark::State& state, Editor editor, unsigned char viewMode, QORBaseUnknown_var (*make)()) {
  EventScene scene(editor, viewMode);
  QORBaseUnknown_var const object = make();
  std::size_t next = 0;
  AllocationProbe probe;
  for ([[maybe_unused]] auto _ : state) {
    QORMathPoint2D const& at = kPositions[next];
    next = (next + 1) % kPositions.size();
    scene.Agent().SetOrigin(static_cast<float>(at.GetX()), static_cast<float>(at.GetY()), viewMode, 1, object, 0);
  }
  probe.Report(state);
}

void PathForm(benchmark::State& state, Editor editor, unsigned char viewMode, QORBaseUnknown_var (*make)()) {
  constexpr int kCallsPerRubberBand = 4096;
  EventScene scene(editor, viewMode);
  QORHandle<QORPathElement> const path = PathTo(make());
  std::size_t next = 0;
  int calls = 0;
  AllocationProbe probe;
  for ([[maybe_unused]] auto _ : state) {
    if (++calls == kCallsPerRubberBand) {
      state.PauseTiming();
      probe.Pause();
      static_cast<void>(scene.Agent().ResetAgent());
      calls = 0;
      probe.Resume();
      state.ResumeTiming();
    }
    QORMathPoint2D const& at = kPositions[next];
    next = (next + 1) % kPositions.size();
    scene.Agent().SetOrigin(path.GetPointer(), 1, at, viewMode);
  }
  probe.Report(state);
}

}  // namespace

BENCHMARK_CAPTURE(PointForm, free_point, Editor::Schematic, 0, Nothing);
BENCHMARK_CAPTURE(PointForm, port, Editor::Schematic, 0, Port);
BENCHMARK_CAPTURE(PointForm, box_global, Editor::Diagram, 1, Box);
BENCHMARK_CAPTURE(PathForm, port, Editor::Schematic, 0, Port);
BENCHMARK_CAPTURE(PathForm, box_global, Editor::Diagram, 1, Box);
BENCHMARK_CAPTURE(PathForm, box_symbol, Editor::Diagram, 2, Box);

}  // namespace tolvarin_bench
