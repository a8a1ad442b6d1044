// A small driver for instruction counts under callgrind: it makes one scene,
// warms it up, and runs `count` events (or searches) inside MeasuredLoop,
// the only function callgrind is told to collect (see callgrind.sh). Also
// prints the heap allocations per event, counted outside valgrind.
//
//   tolvarin_bench_callgrind <case> <count>
//
// Cases: floor_schematic, floor_diagram, floor_symbol, free_schematic,
// free_diagram, free_symbol,
// port, component, box_global, box_symbol, route_<N>, search_agent_<N>,
// search_scalar_<N>, search_boost_<N> (N points; the orthogonal route shape for
// events, the random one for searches).
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "AllocationCounter.h"
#include "BenchScenes.h"
#include "BoostNearestSegment.h"
#include "Floor.h"
#include "QORIDifRouteDescription.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "RouteGenerators.h"
#include "RouteSegmentSearch.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace tolvarin_bench {
namespace {

// An EventScene's default ring has 16 positions, so the warm-up goes round it four times. A search
// uses the first 64 of its 256 positions here, and the measured loop carries on from the next one.
constexpr int kWarmUp = 64;

// Two loops, so that callgrind collects the measured one only.
[[gnu::noinline]] void WarmUpLoop(std::function<void()> const& step) {
  for (int i = 0; i < kWarmUp; ++i) step();
}

// Must stay out of line: callgrind selects what it collects by function, and an inlined loop would
// have no function of its own to select. The step is called through std::function, so that small
// call cost is part of each measured step.
[[gnu::noinline]] void MeasuredLoop(std::function<void()> const& step, long count) {
  for (long i = 0; i < count; ++i) step();
}

// Warms `step` up, then runs it `count` times, measured; prints allocations.
void Measure(std::function<void()> const& step, long count) {
  WarmUpLoop(step);
  // Read after the warm-up, so that buffers which grow on the first steps and are then kept do not
  // count. The difference is divided by `count`, which must be positive.
  std::uint64_t const before = AllocationCount();
  MeasuredLoop(step, count);
  double const perStep = static_cast<double>(AllocationCount() - before) / static_cast<double>(count);
  std::printf("allocations per step: %.3f\n", perStep);
}

// Returns false for a name it does not know, before any scene is made, so that main can offer the
// name to the next family of cases.
bool Event(std::string const& name, long count) {
  // Runs one case in a scene of its own; a null target leaves the pointer over free space.
  auto run = [count](Editor editor, unsigned char viewMode, QORBaseUnknown_var const& target) {
    EventScene scene(editor, viewMode);
    if (target) scene.PointAt(target);
    Measure([&scene] { static_cast<void>(scene.Event()); }, count);
  };
  // The comma operator drops the void result of run and returns true, meaning that the name was
  // handled.
  if (name == "free_schematic") return run(Editor::Schematic, 0, nullptr), true;
  if (name == "free_diagram") return run(Editor::Diagram, 1, nullptr), true;
  if (name == "free_symbol") return run(Editor::Diagram, 2, nullptr), true;
  if (name == "port") return run(Editor::Schematic, 0, MakeSchematicPortAt(200.0, 200.0)), true;
  if (name == "component") return run(Editor::Schematic, 0, MakeSchematicComponent(100.0, 300.0, 100.0, 300.0)), true;
  if (name == "box_global") return run(Editor::Diagram, 1, MakeBoxInstance(100.0, 100.0, 200.0f, 100.0f)), true;
  if (name == "box_symbol") return run(Editor::Diagram, 2, MakeBoxInstance(100.0, 100.0, 200.0f, 100.0f)), true;
  // rfind with position 0 can match only at the start, so this is a prefix test. "route_64" leaves
  // "64" after its six characters; text that is not a number makes std::stoul throw, and nothing
  // here catches it.
  if (name.rfind("route_", 0) == 0) {
    auto const points = static_cast<std::size_t>(std::stoul(name.substr(6)));
    EventScene scene(Editor::Schematic, 0);
    scene.SpreadPointer(0.0, 0.0, kRouteArea);
    // The last argument depends on the number of points alone, so repeated runs of one case ask
    // for the same route and their instruction counts can be compared.
    scene.PointAt(MakeSchematicRoute(MakeRoute(RouteShape::Orthogonal, points, 20261222 + points)));
    Measure([&scene] { static_cast<void>(scene.Event()); }, count);
    return true;
  }
  return false;
}

// Picks one floor function and the editor it needs; the two diagram cases keep the default editor.
// The pointer is null only until a name matches, since an unknown name returns first.
bool Floor(std::string const& name, long count) {
  void* (*floor)(FloorScene&) = nullptr;
  Editor editor = Editor::Diagram;
  if (name == "floor_schematic") {
    floor = SchematicFloor;
    editor = Editor::Schematic;
  } else if (name == "floor_diagram") {
    floor = GlobalDiagramFloor;
  } else if (name == "floor_symbol") {
    floor = SymbolDiagramFloor;
  } else {
    return false;
  }
  // FloorScene's constructor does not set up the host, so a window has to be current before the
  // scene is made.
  ResetHostWithEditor(editor);
  {
    // The inner block destroys the scene, and with it the preview and the agent, before the host
    // is reset below.
    FloorScene scene(editor);
    Measure([&scene, floor] { static_cast<void>(floor(scene)); }, count);
  }
  QORSimHost::Reset();
  return true;
}

// Measures one of three searches on the same random route and the same pointer positions, so that
// their counts differ by the search and not by the input.
bool Search(std::string const& name, long count) {
  std::string const kinds[] = {"search_agent_", "search_scalar_", "search_boost_"};
  int kind = -1;
  for (int i = 0; i < 3; ++i) {
    // The index found here selects the search inside the step: 0 agent, 1 scalar, 2 Boost. The
    // prefixes exclude one another, so at most one matches.
    if (name.rfind(kinds[i], 0) == 0) kind = i;
  }
  if (kind < 0) return false;
  auto const points = static_cast<std::size_t>(std::stoul(name.substr(kinds[kind].size())));
  QORSimHost::Reset();
  {
    QORHandle<QORSimDifRoute> route = QORMake<QORSimDifRoute>();
    RouteXY const xy = MakeRoute(RouteShape::Random, points, 20261222 + points);
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) route->points.emplace_back(xy[i], xy[i + 1]);
    // Made once, outside the step, so that obtaining this handle is not counted with each search.
    // The block around it releases the route before the last reset.
    QORIDifRoute_var const difRoute(route);
    std::vector<PointerPosition> const positions = MakePointerPositions(256, 7);
    std::size_t next = 0;
    Measure(
        [&] {
          PointerPosition const& at = positions[next];
          next = (next + 1) % positions.size();
          // Copies, because the agent's search takes its point by reference and may write to it,
          // while the list must give the same positions on each round.
          float x = at.x;
          float y = at.y;
          // The agent fetches the coordinates and the view position itself, so it returns before
          // the fetch below. The other two searches pay for that fetch in each step, including a
          // fresh coordinate list, which keeps the comparison even.
          if (kind == 0) {
            static_cast<void>(QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(difRoute, x, y));
            return;
          }
          QORRawColldouble coordinates;
          static_cast<void>(QORIDifRouteDescription_var(difRoute)->GetCoordinates(coordinates));
          float vx = 0.0f;
          float vy = 0.0f;
          static_cast<void>(QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), vx, vy));
          auto const values = static_cast<std::size_t>(coordinates.Size());
          if (kind == 1) {
            static_cast<void>(tolvarin_route_search::NearestSegment(coordinates.begin(), coordinates.Size(), vx, vy, x,
                                                                    y, tolvarin_route_search::Scan::Scalar));
          } else {
            static_cast<void>(BoostNearestSegmentOfCoordinates(coordinates.begin(), values, vx, vy, BoostPoint(x, y)));
          }
        },
        count);
  }
  QORSimHost::Reset();
  return true;
}

}  // namespace
}  // namespace tolvarin_bench

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <case> <count>\n", argv[0]);
    return 2;
  }
  std::string const name = argv[1];
  long const count = std::strtol(argv[2], nullptr, 10);
  // The families are tried in turn and || stops at the first that knows the name, so one case is
  // measured per run. A wrong argument count and an unknown name both exit with 2.
  if (tolvarin_bench::Event(name, count) || tolvarin_bench::Floor(name, count) || tolvarin_bench::Search(name, count))
    return 0;
  std::fprintf(stderr, "unknown case: %s\n", name.c_str());
  return 2;
}
