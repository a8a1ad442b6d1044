// The floor benchmarks (see Floor.h): Floor/<case> is the floor of
// FreeSpace/<case>.
#include <benchmark/benchmark.h>

#include "BenchScenes.h"
#include "Floor.h"
#include "qorsim/QORSimHost.h"

namespace tolvarin_bench {
namespace {

void Floor(benchmark::State& state, Editor editor, void* (*floor)(FloorScene&)) {
  ResetHostWithEditor(editor);
  {
    FloorScene scene(editor);
    RunEvents(state, [&scene, floor] { return floor(scene); });
  }
  QORSimHost::Reset();
}

}  // namespace

BENCHMARK_CAPTURE(Floor, schematic, Editor::Schematic, SchematicFloor);
BENCHMARK_CAPTURE(Floor, diagram_global, Editor::Diagram, GlobalDiagramFloor);
BENCHMARK_CAPTURE(Floor, diagram_symbol, Editor::Diagram, SymbolDiagramFloor);

}  // namespace tolvarin_bench
