// What the agent's decision records cost: the same pointer events with no
// sink (what a host's command runs) and with a sink that takes every record
// (what the replay tool and the playground run). Without a sink the rules
// only test a pointer; the difference between the two rows is the cost of
// building the records.
#include <benchmark/benchmark.h>

#include <cstddef>

#include "BenchScenes.h"
#include "LinkAgentDecision.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "RouteGenerators.h"
#include "RouteSearchCases.h"

namespace tolvarin_bench {
namespace {

// Takes every record and keeps only their number, so that what is measured
// is the agent building them.
class CountingSink final : public LinkAgentDecisionSink {  // NOLINT(cppcoreguidelines-virtual-class-destructor)
 public:
  void Record(LinkAgentDecision const& decision) override {
    benchmark::DoNotOptimize(decision.out.size());
    ++_records;
  }
  std::size_t Records() const noexcept { return _records; }

 private:
  std::size_t _records = 0;
};

enum class Target { FreeSpace, Box, Route };

void Events(benchmark::State& state, Editor editor, unsigned char viewMode, Target target, bool recorded) {
  EventScene scene(editor, viewMode);
  if (target == Target::Box) scene.PointAt(MakeBoxInstance(100.0, 100.0, 200.0f, 100.0f));
  if (target == Target::Route) {
    scene.FollowPointer(CachedPointerPositions(RouteShape::Orthogonal, 64));
    scene.PointAt(MakeSchematicRoute(CachedRoute(RouteShape::Orthogonal, 64)));
  }
  CountingSink sink;
  if (recorded) QORRFLPLMLinkAgentProbe(scene.Agent()).SetDecisionSink(&sink);
  static_cast<void>(scene.Event());
  RunEvents(state, [&scene] { return scene.Event(); });
  QORRFLPLMLinkAgentProbe(scene.Agent()).SetDecisionSink(nullptr);
  if (recorded && state.iterations() > 0) {
    state.counters["records/event"] = static_cast<double>(sink.Records()) / static_cast<double>(state.iterations() + 1);
  }
}

BENCHMARK_CAPTURE(Events, free_schematic_no_sink, Editor::Schematic, 0, Target::FreeSpace, false);
BENCHMARK_CAPTURE(Events, free_schematic_sink, Editor::Schematic, 0, Target::FreeSpace, true);
BENCHMARK_CAPTURE(Events, box_global_no_sink, Editor::Diagram, 1, Target::Box, false);
BENCHMARK_CAPTURE(Events, box_global_sink, Editor::Diagram, 1, Target::Box, true);
BENCHMARK_CAPTURE(Events, route_64_no_sink, Editor::Schematic, 0, Target::Route, false);
BENCHMARK_CAPTURE(Events, route_64_sink, Editor::Schematic, 0, Target::Route, true);

}  // namespace
}  // namespace tolvarin_bench
