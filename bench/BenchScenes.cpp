/*
 * Builds the simulated host state that the per-event benchmarks run on, and checks it when it is
 * torn down. A scene resets the host, makes a window current, creates an agent and a command, sets
 * the origin and runs a first event. Later events draw on a list of notifications that can be
 * replaced at any time, which also starts it again from its first entry. On destruction the scene
 * aborts the process if objects are left over or the ledger holds violations. The free functions
 * at the end build schematic objects for a scene to point at.
 */
#include "BenchScenes.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "QOREvents.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimLedger.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimViewer.h"
#include "qorsim/QORSimWindows.h"

namespace tolvarin_bench {

void ResetHostWithEditor(Editor editor) {
  // The reset has to come first, since the grid setting and the current window are part of the
  // host state it starts afresh.
  QORSimHost::Reset();
  QORSimHost::State().settings.snapToGrid = 1;
  if (editor == Editor::Schematic) {
    qorsim::MakeSchematicWindowCurrent();
  } else {
    qorsim::MakeFLEditorWindowCurrent();
  }
}

std::vector<QORHandle<QORNotification>> MakePointerRing(double x0, double y0, double size) {
  constexpr int kSide = 4;  // a ring of kSide^2 positions
  std::vector<QORHandle<QORNotification>> ring;
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      // The uneven fractions keep each position inside its cell, off the cell's edges and centre.
      // With x0 = 10 and size = 400, x runs through 47, 147, 247 and 347.
      double const x = x0 + size * (i + 0.37) / kSide;
      double const y = y0 + size * (j + 0.61) / kSide;
      ring.push_back(qorsim::MakeIndicationNotification(x, y));
    }
  }
  return ring;
}

EventScene::EventScene(Editor editor, unsigned char viewMode) {
  QORSimHost::Reset();
  // Taken after a reset but before the window, agent and command exist, so what the scene makes
  // from here on must be gone again when the destructor compares.
  _liveAtStart = QORSimLedger::LiveObjects();
  ResetHostWithEditor(editor);
  _agent = QORMake<QORRFLPLMLinkAgentObject>("unused", "LinkAgent", "Link", 0u);
  _command = qorsim::MakeCommand();
  _agent->SetOrigin(0.0f, 0.0f, viewMode, 0, QORBaseUnknown_var(), 1);
  // Event() indexes the notifications and takes a remainder by their number, so the list must be
  // filled before the first event.
  SpreadPointer(10.0, 10.0, 400.0);
  static_cast<void>(Event());
}

EventScene::~EventScene() {
  // Members are destroyed only after this body has run, so the handles are cleared by hand;
  // otherwise the scene's own objects would still be alive when the ledger is compared.
  _notifications.clear();
  _path = nullptr;
  _command = nullptr;
  _agent = nullptr;
  QORSimHost::Reset();
  // A benchmark measures a library that keeps the host's ledger too.
  if (long const left = QORSimLedger::LiveObjects() - _liveAtStart; left != 0) {
    std::fprintf(stderr, "bench: %ld objects of the scene are still alive\n", left);
    std::abort();
  }
  std::vector<std::string> const breaches = QORSimLedger::TakeViolations();
  if (!breaches.empty()) {
    std::fprintf(stderr, "bench: the host's contract was broken: %s\n", breaches.front().c_str());
    std::abort();
  }
}

void EventScene::PointAt(QORBaseUnknown_var const& object) { _path = object ? qorsim::PathTo(object) : nullptr; }

void EventScene::SpreadPointer(double x0, double y0, double size) {
  _notifications = MakePointerRing(x0, y0, size);
  _next = 0;
}

// `positions` must not be empty, because Event() divides by the number of notifications.
void EventScene::FollowPointer(std::vector<PointerPosition> const& positions) {
  _notifications.clear();
  for (PointerPosition const& at : positions) {
    _notifications.push_back(qorsim::MakeIndicationNotification(static_cast<double>(at.x), static_cast<double>(at.y)));
  }
  _next = 0;
}

QORBaseUnknown_var MakeSchematicPortAt(double x, double y) {
  return qorsim::MakeSchematicPort(QORMathPoint2D(x, y), QORMathVector2D(0.0, 1.0));
}

QORBaseUnknown_var MakeSchematicRoute(RouteXY const& xy) {
  std::vector<QORMathPoint2D> points;
  // Writing the test as i + 1 < size avoids wrapping below zero for an empty list and ignores an
  // unpaired last value: {0, 0, 10, 5, 7} gives (0, 0) and (10, 5).
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) points.emplace_back(xy[i], xy[i + 1]);
  return qorsim::MakeSchematicRoute(std::move(points));
}

QORHandle<QORIDifRoute> DiagramRouteOf(QORBaseUnknown_var const& schematicRoute) {
  QORIDifRoute* raw = nullptr;
  static_cast<void>(QORISch2DRoute_var(schematicRoute)->GetDifRoute(&raw));
  return QORAdopt(raw);
}

}  // namespace tolvarin_bench
