// Scenes for the per-event benchmarks: an editor window, a link agent whose
// rubber band already has its origin and moving end, the objects it can land
// on, and a ring of pointer notifications spread over the scene, driven as
// the host's dialog engine drives an agent: the path picked under the pointer
// (when there is an object there) and then the notification.
//
// A scene resets the simulated host when it is made and when it goes, so
// each benchmark starts from the host's defaults with the grid on.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "BenchSupport.h"
#include "QORDialog.h"
#include "QORHandle.h"
#include "QORIDifRoute.h"
#include "QORMath.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "RouteGenerators.h"
#include "qorsim/QORSimScenes.h"

namespace tolvarin_bench {

using Agent_var = QORHandle<QORRFLPLMLinkAgentObject>;

enum class Editor { Schematic, Diagram };

// Resets the simulated host, turns the grid on and makes a window of
// `editor` current, with a viewer and a view object.
void ResetHostWithEditor(Editor editor);
// Pointer notifications (2D indications) spread over the square (x0, y0) to
// (x0 + size, y0 + size).
std::vector<QORHandle<QORNotification>> MakePointerRing(double x0, double y0, double size);

class EventScene {
 public:
  // An agent in `editor`, with its origin set at (0, 0) in `viewMode` and
  // one event already made, so the rubber band has two points.
  EventScene(Editor editor, unsigned char viewMode);
  ~EventScene();
  EventScene(EventScene const&) = delete;
  EventScene& operator=(EventScene const&) = delete;

  QORRFLPLMLinkAgentObject& Agent() const { return *_agent.GetPointer(); }
  QORCommand* Command() const { return _command.GetPointer(); }

  // The object under the pointer for every later event; null: free space.
  void PointAt(QORBaseUnknown_var const& object);
  // Spreads the pointer over the square (x0, y0) to (x0 + size, y0 + size)
  // (at first, (10, 10) to (410, 410)).
  void SpreadPointer(double x0, double y0, double size);
  // Moves the pointer through `positions`, one per event, round and round.
  void FollowPointer(std::vector<PointerPosition> const& positions);

  // One pointer event, the next notification of the ring.
  void* Event() {
    QORNotification* notification = _notifications[_next].GetPointer();
    _next = (_next + 1) % _notifications.size();
    if (_path) static_cast<void>(_agent->PrecheckPath(_path.GetPointer()));
    return _agent->DecodeNotification(_command.GetPointer(), notification);
  }

 private:
  long _liveAtStart = 0;  // the ledger's count before the scene: it must come back
  Agent_var _agent;
  QORHandle<QORCommand> _command;
  QORHandle<QORPathElement> _path;
  std::vector<QORHandle<QORNotification>> _notifications;
  std::size_t _next = 0;
};

// Scene objects an event can land on: the simulation's builders, and a
// schematic port facing up with one route connected.
using qorsim::MakeBoxInstance;
using qorsim::MakeSchematicComponent;
using qorsim::PathTo;
QORBaseUnknown_var MakeSchematicPortAt(double x, double y);
// A schematic route of kind 1 through the points of `xy` (active sheet).
QORBaseUnknown_var MakeSchematicRoute(RouteXY const& xy);
// The diagram route behind a schematic route made by MakeSchematicRoute.
QORHandle<QORIDifRoute> DiagramRouteOf(QORBaseUnknown_var const& schematicRoute);

// Runs `event` once per iteration and reports the allocations per event.
template <class Event>
void RunEvents(benchmark::State& state, Event&& event) {
  AllocationProbe probe;
  for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(event());
  probe.Report(state);
}

}  // namespace tolvarin_bench
