// What a host team's first program against the installed package does: put a
// schematic editor window up in the simulated host, let a link agent start a
// link there and follow the pointer over free space, and check where the
// rubber band ends. Exits non-zero, naming each failed check, when the
// package's headers, libraries or the agent do not behave as documented.
#include <cstdio>
#include <cstring>

#include "QORDialog.h"
#include "QOREvents.h"
#include "QORHandle.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentInspector.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "TolvarinModule.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimLedger.h"
#include "qorsim/QORSimWindows.h"

namespace {

int failures = 0;

void Check(bool ok, char const* what) {
  if (ok) return;
  std::fprintf(stderr, "link_agent_consumer: FAILED: %s\n", what);
  ++failures;
}

void CheckPoint(QORMathPoint2D const& actual, double x, double y, char const* what) {
  if (actual.GetX() == x && actual.GetY() == y) return;
  std::fprintf(stderr, "link_agent_consumer: FAILED: %s: (%.9g, %.9g), expected (%.9g, %.9g)\n", what, actual.GetX(),
               actual.GetY(), x, y);
  ++failures;
}

void CheckPreviewPoint(QORPolylinePreviewWrapper const& preview, int position, double x, double y, int direction,
                       char const* what) {
  QORMathPoint2D point;
  int actualDirection = DirectionDown;
  Check(QORSucceeded(preview.GetPoint(position, point, actualDirection)), what);
  CheckPoint(point, x, y, what);
  Check(actualDirection == direction, what);
}

// One pointer event: a notification carrying a 2D indication at (x, y), in
// view coordinates without the view position.
void* MovePointer(QORRFLPLMLinkAgentObject& agent, QORCommand& command, double x, double y) {
  QORHandle<QORNotification> notification = QORAdopt(new QORNotification);
  notification->AddEvent(QORAdopt(new QOR2DIndication(QORMathPoint2D(x, y))));
  return agent.DecodeNotification(&command, notification.GetPointer());
}

void DrawLinkInSchematicWindow() {
  QORSimHostState& host = QORSimHost::State();
  host.currentWindow = QORAdopt<QORFrmWindow>(new QORSimSchematicWindow);
  host.viewPositionX = 2.0f;
  host.viewPositionY = 3.0f;

  auto* agent = new QORRFLPLMLinkAgentObject("", "CreateLink", "Link", 0);
  QORRFLPLMLinkAgentInspector const inspector(*agent);
  Check(std::strcmp(agent->IsA(), "QORRFLPLMLinkAgentObject") == 0, "the agent's class name");
  Check(inspector.Preview() != nullptr && inspector.Preview()->MyType() == 2,
        "a schematic window gives the preview type 2");

  // Orthogonal routing, snapping to the origin's height within 2 above and 1 below.
  agent->SetStraightRouteMode(0, 0, 0, 1, QORRFLPLMLinkAgentObject::SnapByDistance, 2.0, 1.0);
  agent->SetOrigin(10.0f, 20.0f, 0, 0, QORBaseUnknown_var(), 1);
  Check(inspector.Preview() != nullptr && inspector.Preview()->GetNumberOfPoints() == 1,
        "the origin is the preview's only point");

  // The pointer at (45, 18.5) plus the view position (2, 3) is (47, 21.5): over
  // free space, right of the origin, and 1.5 above it, so it snaps to the
  // origin's height.
  QORHandle<QORCommand> command = QORAdopt(new QORCommand);
  void* result = MovePointer(*agent, *command, 45.0, 18.5);
  Check(result == agent->GetDecodeResult(), "DecodeNotification returns the base agent's result");

  CheckPoint(agent->GetLastPointOfRubberBand(), 47.0, 20.0, "GetLastPointOfRubberBand");
  QORPolylinePreviewWrapper const* preview = inspector.Preview();
  Check(preview != nullptr && preview->GetNumberOfPoints() == 2, "the pointer event adds the moving end");
  if (preview != nullptr && preview->GetNumberOfPoints() == 2) {
    CheckPreviewPoint(*preview, 1, 10.0, 20.0, DirectionRight, "the origin leaves to the right");
    CheckPreviewPoint(*preview, 2, 47.0, 20.0, DirectionLeft, "the moving end is entered from the left");
  }

  agent->Release();  // the creator's reference: destroys the agent and its preview
}

}  // namespace

int main() {
  Check(BRUNNICK_WYV2_INTERNAL_Tolvarin() == 1, "the library's marker function");

  QORSimHost::Reset();
  long const liveAtStart = QORSimLedger::LiveObjects();
  DrawLinkInSchematicWindow();
  QORSimHost::Reset();
  Check(QORSimLedger::LiveObjects() == liveAtStart, "every host object made is released");

  if (failures != 0) return 1;
  std::printf("link_agent_consumer: all checks passed\n");
  return 0;
}
