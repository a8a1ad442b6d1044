// What a host team's first program against the installed package does: put a
// schematic editor window up in the simulated host, let a link agent start a
// link there, follow the pointer over free space and onto a port, start over,
// and draw an angled link for a routable that asks for one; then, in an FL
// editor window, draw a link between two diagram boxes and read what the
// editor's auto-routing preview was fed. Exits non-zero, naming each failed
// check, when the package's headers, libraries or the agent do not behave as
// documented.
//
// docs/integration.md shows the stretches between the `// [name]` markers;
// its examples test (CTest docs.examples) checks that they are the same.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

// [includes]
#include "QORAutoRoutePreview.h"
#include "QORDialog.h"
#include "QOREvents.h"
#include "QORHandle.h"
#include "QORLinkAgentCapture.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "TolvarinModule.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimLedger.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimWindows.h"
// [includes]

namespace {

int failures = 0;

void Check(bool ok, char const* what) {
  if (ok) return;
  std::fprintf(stderr, "link_agent_consumer: FAILED: %s\n", what);
  ++failures;
}

void CheckPoint(QORMathPoint2D const& actual, double x, double y, char const* what) {
  if (actual.GetX() == x && actual.GetY() == y) return;
  std::fprintf(stderr, "link_agent_consumer: FAILED: %s: (%.17g, %.17g), expected (%.17g, %.17g)\n", what,
               actual.GetX(), actual.GetY(), x, y);
  ++failures;
}

// For a point the host computed with trigonometry.
void CheckPointNear(QORMathPoint2D const& actual, double x, double y, char const* what) {
  if (std::fabs(actual.GetX() - x) < 1e-9 && std::fabs(actual.GetY() - y) < 1e-9) return;
  CheckPoint(actual, x, y, what);
}

// The preview's point at `position` (from 1) and its end direction.
QORMathPoint2D PreviewPoint(QORPolylinePreviewWrapper const* preview, int position, int& direction) {
  QORMathPoint2D point;
  direction = DirectionDown;
  if (preview == nullptr || QORFailed(preview->GetPoint(position, point, direction))) direction = -1;
  return point;
}

void CheckPreviewPoint(QORPolylinePreviewWrapper const* preview, int position, double x, double y, int direction,
                       char const* what) {
  int actualDirection = 0;
  CheckPoint(PreviewPoint(preview, position, actualDirection), x, y, what);
  Check(actualDirection == direction, what);
}

// [event]
// One pointer event, as the host's dialog engine delivers it: the path picked
// under the pointer (null over free space), then the notification, which here
// carries a 2D indication at (x, y) in view coordinates.
void* PointerEvent(QORRFLPLMLinkAgentObject& agent, QORCommand& command, QORPathElement* picked, double x, double y) {
  agent.PrecheckPath(picked);  // the object under the pointer, for this event only
  QORHandle<QORNotification> notification = QORAdopt(new QORNotification);
  notification->AddEvent(QORAdopt(new QOR2DIndication(QORMathPoint2D(x, y))));
  return agent.DecodeNotification(&command, notification.GetPointer());
}
// [event]

// [scene]
// A schematic port whose diagram port sits at (80, 40), facing -X, under a
// picked path; and a routable whose new routes are drawn at 45 degrees.
QORHandle<QORPathElement> PathToPort() {
  QORHandle<QORSimDifPort> difPort = QORAdopt(new QORSimDifPort);
  difPort->position = QORMathPoint2D(80.0, 40.0);
  difPort->orientation = QORMathVector2D(-1.0, 0.0);
  QORHandle<QORSimSchPort> port = QORAdopt(new QORSimSchPort);
  port->difPort = difPort;
  return QORSimMakePath({QORAdopt(new QORBaseUnknown), port});  // root first, the port is the leaf
}

QORHandle<QORSimRoutable> AngledRoutable() {
  QORHandle<QORSimRoutable> routable = QORAdopt(new QORSimRoutable);
  routable->angledCreationSetting = 45.0;
  return routable;
}
// [scene]

void DrawLinkInSchematicWindow() {
  // [host]
  QORSimHostState& host = QORSimHost::State();
  host.currentWindow = QORAdopt<QORFrmWindow>(new QORSimSchematicWindow);
  host.viewPositionX = 2.0f;  // the 2D view's offset from the sheet origin
  host.viewPositionY = 3.0f;
  // [host]

  // [construct]
  auto* agent = new QORRFLPLMLinkAgentObject("", "CreateLink", "Link", 0);
  QORRFLPLMLinkAgentProbe const probe(*agent);  // read-only view of its state, for tests
  // [construct]
  Check(std::strcmp(agent->IsA(), "QORRFLPLMLinkAgentObject") == 0, "the agent's class name");
  Check(probe.Preview() != nullptr && probe.Preview()->MyType() == 2, "a schematic window gives the preview type 2");
  Check(probe.ViewOffsetX() == 2.0f && probe.ViewOffsetY() == 3.0f, "the view offsets are read once");

  // [configure]
  // Orthogonal routing, snapping to the origin's height within 2 above and 1 below.
  agent->SetStraightRouteMode(0, 0, 0, 1, QORRFLPLMLinkAgentObject::SnapByDistance, 2.0, 1.0);
  // [configure]

  // [origin]
  // A free origin at (10, 20), active sheet, in a schematic (view mode 0); no
  // first-point move, no object, and the origin added as the preview's first point.
  agent->SetOrigin(10.0f, 20.0f, 0, 0, QORBaseUnknown_var(), 1);
  // [origin]
  Check(probe.Preview() != nullptr && probe.Preview()->GetNumberOfPoints() == 1,
        "the origin is the preview's only point");
  CheckPreviewPoint(probe.Preview(), 1, 10.0, 20.0, DirectionDown, "an origin with no direction leaves down");

  // [free-space]
  // The pointer at (45, 18.5) plus the view position (2, 3) is (47, 21.5): over
  // free space, right of the origin and 1.5 above it, so it snaps to the
  // origin's height. The link leaves the origin to the right and enters its
  // end from the left.
  QORHandle<QORCommand> command = QORAdopt(new QORCommand);
  void* result = PointerEvent(*agent, *command, nullptr, 45.0, 18.5);
  QORMathPoint2D end = agent->GetLastPointOfRubberBand();  // (47, 20)
  // [free-space]
  Check(result == agent->GetDecodeResult(), "DecodeNotification returns the base agent's result");
  CheckPoint(end, 47.0, 20.0, "GetLastPointOfRubberBand over free space");
  QORPolylinePreviewWrapper const* preview = probe.Preview();
  Check(preview != nullptr && preview->GetNumberOfPoints() == 2, "the pointer event adds the moving end");
  CheckPreviewPoint(preview, 1, 10.0, 20.0, DirectionRight, "the origin leaves to the right");
  CheckPreviewPoint(preview, 2, 47.0, 20.0, DirectionLeft, "the moving end is entered from the left");

  // [target]
  // Over the port: the rubber band ends on the port's own position, entering
  // it from the left as the port faces; a free origin leaves the opposite way.
  QORHandle<QORPathElement> portPath = PathToPort();
  PointerEvent(*agent, *command, portPath.GetPointer(), 77.0, 38.0);
  end = agent->GetLastPointOfRubberBand();  // (80, 40)
  // [target]
  CheckPoint(end, 80.0, 40.0, "GetLastPointOfRubberBand over the port");
  CheckPreviewPoint(preview, 1, 10.0, 20.0, DirectionRight, "the origin still leaves to the right");
  CheckPreviewPoint(preview, 2, 80.0, 40.0, DirectionLeft, "the port is entered from the left");
  Check(preview != nullptr && preview->GetEndObject() == portPath->GetElements().back(),
        "the port is the rubber band's end object");
  Check(!probe.TargetObject(), "the object under the pointer counts for one event");

  // [reads]
  // The command reads the orthogonal route through the preview's points, in
  // active-view coordinates, appended to its list: (10, 20), (45, 20),
  // (45, 40), (80, 40).
  QORListValQORMathPoint2D route;
  agent->GetPointsForOrthoMode(route);
  // [reads]
  Check(route.Size() == 4, "the orthogonal route has four points");
  if (route.Size() == 4) {
    CheckPoint(route[1], 10.0, 20.0, "orthogonal point 1");
    CheckPoint(route[2], 45.0, 20.0, "orthogonal point 2");
    CheckPoint(route[3], 45.0, 40.0, "orthogonal point 3");
    CheckPoint(route[4], 80.0, 40.0, "orthogonal point 4");
  }

  // [reset]
  // Start over: a new, empty preview of the same type; the origin, both
  // directions and the routing options stay. The new link starts at the same
  // origin and represents a routable whose routes are drawn at 45 degrees.
  agent->ResetAgent();
  agent->SetOrigin(10.0f, 20.0f, 0, 0, QORBaseUnknown_var(), 1);
  QORHandle<QORSimRoutable> routable = AngledRoutable();
  agent->UpdateRepresentedRoute(routable.GetPointer());
  // [reset]
  preview = probe.Preview();
  Check(preview != nullptr && preview->MyType() == 2, "the new preview has the same type");
  Check(preview != nullptr && preview->GetNumberOfPoints() == 1, "the new preview holds the origin only");
  CheckPoint(probe.OriginPoint(), 10.0, 20.0, "the origin point stays");
  CheckPreviewPoint(preview, 1, 10.0, 20.0, DirectionRight, "the origin keeps its direction");

  // [angled]
  // The first event adds the moving end; from the second on, the routable's
  // setting switches the agent to straight, angled routing at 45 degrees and
  // turns the height snap off. The preview's end is projected onto the
  // 45-degree ray from the origin, (51, 61), while the rubber band's end is
  // the pointer, (60, 52).
  PointerEvent(*agent, *command, nullptr, 18.0, 27.0);  // (20, 30)
  PointerEvent(*agent, *command, nullptr, 58.0, 49.0);  // (60, 52)
  end = agent->GetLastPointOfRubberBand();              // (60, 52)
  // [angled]
  CheckPoint(end, 60.0, 52.0, "GetLastPointOfRubberBand in angled routing");
  Check(probe.AngledMode() == 1 && probe.RouteAngle() == 45, "angled routing at 45 degrees");
  Check(probe.StraightMode() == 1 && probe.HorizontalSnap() == 0, "straight, without the height snap");
  int direction = 0;
  CheckPointNear(PreviewPoint(preview, 2, direction), 51.0, 61.0, "the preview's end on the 45-degree ray");

  // [destroy]
  agent->Release();  // the creator's reference: destroys the agent and its preview
  // [destroy]
}

// [diagram-scene]
// A box-shaped instance occurrence, `width` by `height` in its own frame,
// whose reference frame starts at (x, y) in global coordinates.
QORHandle<QORSimInstanceOccurrence> BoxInstance(double x, double y, float width, float height) {
  QORHandle<QORSimInstanceOccurrence> instance = QORAdopt(new QORSimInstanceOccurrence);
  instance->box = 1;
  instance->width = width;
  instance->height = height;
  instance->placement.originX = x;
  instance->placement.originY = y;
  return instance;
}
// [diagram-scene]

void DrawLinkInFLEditorWindow() {
  // [diagram-host]
  QORHandle<QORSimFLEditorWindow> window = QORAdopt(new QORSimFLEditorWindow);
  QORSimHost::State().currentWindow = window;
  QORSimHost::State().settings.autoRoutingForNewConnection = 1;
  // [diagram-host]

  // [diagram]
  // In a diagram in global coordinates (view mode 1) the link starts on the
  // right side of a 40 by 20 box placed at (100, 100): the picked position
  // (40, 10), in the box's own frame, chooses the side, and the anchor comes
  // back in global coordinates, (140, 110). Then the pointer moves over
  // another box placed at (300, 100): its left side at (300, 113).
  auto* agent = new QORRFLPLMLinkAgentObject("", "CreateLink", "Link", 0);
  QORHandle<QORSimInstanceOccurrence> origin = BoxInstance(100.0, 100.0, 40.0f, 20.0f);
  QORHandle<QORSimInstanceOccurrence> target = BoxInstance(300.0, 100.0, 40.0f, 20.0f);
  QORHandle<QORPathElement> originPath = QORSimMakePath({QORAdopt(new QORBaseUnknown), origin});
  QORHandle<QORPathElement> targetPath = QORSimMakePath({QORAdopt(new QORBaseUnknown), target});
  agent->SetOrigin(originPath.GetPointer(), 1, QORMathPoint2D(40.0, 10.0), 1);
  QORHandle<QORCommand> command = QORAdopt(new QORCommand);
  PointerEvent(*agent, *command, targetPath.GetPointer(), 308.0, 113.0);
  PointerEvent(*agent, *command, nullptr, 200.0, 150.0);  // free space: the editor is not fed

  // The editor's auto-routing preview got one update, for the event over the box.
  std::vector<QORSimAutoRoutePreview::Update> const& fed = window->autoRoutePreview->GetUpdates();
  // fed[0]: origin (140, 110), DirectionLeft; target (300, 113), DirectionRight
  agent->Release();  // unregisters from the window's auto-routing preview
  // [diagram]

  Check(fed.size() == 1, "the auto-routing preview is fed once, over the box");
  if (fed.size() == 1) {
    QORSimAutoRoutePreview::Update const& update = fed[0];
    Check(update.origin == origin.GetPointer() && update.target == target.GetPointer(), "the fed objects");
    CheckPoint(QORMathPoint2D(update.originX, update.originY), 140.0, 110.0, "the fed origin");
    Check(update.originSide == DirectionLeft, "the fed origin side");
    CheckPoint(QORMathPoint2D(update.targetX, update.targetY), 300.0, 113.0, "the fed target anchor");
    Check(update.targetSide == DirectionRight, "the fed target side");
  }
  Check(window->registerCalls == 1 && window->unregisterCalls == 1 && window->registrations == 0,
        "the agent registers once and unregisters at destruction");
}

}  // namespace

// A flight recorder on an agent, and the capture a host writes when a user
// reports a link drawn wrong.
void RecordAndWriteACapture() {
  QORSimHost::State().currentWindow = QORAdopt<QORFrmWindow>(new QORSimSchematicWindow);
  // [capture]
  // The last 200 calls, recorded from the agent's construction on: the agent
  // is made while a Recording of the capture lives.
  QORLinkAgentCapture recorder(200);
  QORRFLPLMLinkAgentObject* agent = nullptr;
  {
    QORLinkAgentCapture::Recording const recording(recorder);
    agent = new QORRFLPLMLinkAgentObject("", "CreateLink", "Link", 0);
  }
  // [capture]
  agent->SetOrigin(10.0f, 20.0f, 0, 0, QORBaseUnknown_var(), 1);
  QORHandle<QORCommand> command = QORAdopt(new QORCommand);
  PointerEvent(*agent, *command, nullptr, 45.0, 18.5);
  char const* const path = "link_agent_consumer.capture.jsonl";
  // [capture-write]
  // The user reports the link: write what the agent saw of the host.
  HRESULT const written = recorder.WriteJsonLines(path);
  // [capture-write]
  Check(written == S_OK, "the capture is written");
  Check(recorder.KeptEvents() == 4, "construction, origin, the picked path and the event are kept");
  std::FILE* file = std::fopen(path, "rb");
  char header[64] = {};
  Check(file != nullptr && std::fread(header, 1, sizeof header - 1, file) > 0, "the capture can be read");
  if (file != nullptr) std::fclose(file);
  Check(std::strncmp(header, "{\"format\":\"tolvarin-capture\",\"version\":2,", 41) == 0,
        "the capture opens with its header");
  std::remove(path);
  agent->Release();
}

int main() {
  Check(BRUNNICK_WYV2_INTERNAL_Tolvarin() == 1, "the library's marker function");

  // [ledger]
  QORSimHost::Reset();
  long const liveAtStart = QORSimLedger::LiveObjects();
  DrawLinkInSchematicWindow();
  QORSimHost::Reset();  // drops the window and every other object the host state holds
  Check(QORSimLedger::LiveObjects() == liveAtStart, "every host object made is released");
  // [ledger]

  DrawLinkInFLEditorWindow();
  QORSimHost::Reset();
  Check(QORSimLedger::LiveObjects() == liveAtStart, "every host object of the diagram link is released");

  RecordAndWriteACapture();
  QORSimHost::Reset();
  Check(QORSimLedger::LiveObjects() == liveAtStart, "every host object of the recorded link is released");

  if (failures != 0) return 1;
  std::printf("link_agent_consumer: all checks passed\n");
  return 0;
}
