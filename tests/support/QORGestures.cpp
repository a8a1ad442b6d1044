#include "QORGestures.h"

#include <algorithm>
#include <exception>
#include <ostream>

#include "QORHostError.h"
#include "QORLinkScenes.h"
#include "QORPublishedHeaders.h"
#include "QORRFLDifViewServices.h"
#include "QORRFLMetadataFrameServices.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimMetadata.h"
#include "qorsim/QORSimViews.h"

namespace {

using Mode = QORRFLPLMLinkAgentObject::LinkAgentSnappingMode;

// The null path stands for a pointer with nothing under it. The notification's handle is a
// temporary that lasts until the end of the statement, so the raw pointer is valid during Move and
// not after it.
void Free(QORCheckedAgent& agent, double x, double y) {
  agent.Move(nullptr, MakeIndicationNotification(x, y).GetPointer());
}

// Path and notification are both temporaries here, and both last until Move has returned.
void Over(QORCheckedAgent& agent, QORBaseUnknown_var const& object, double x, double y) {
  agent.Move(PathTo(object).GetPointer(), MakeIndicationNotification(x, y).GetPointer());
}

// The reads a command makes once the link is drawn, and a fresh start.
void ReadAndReset(QORCheckedAgent& agent) {
  // The reads come before ResetAgent, while the agent still has the link that the scene has drawn.
  agent.GetLastPointOfRubberBand();
  QORListValQORMathPoint2D points;
  // The list goes in with one point already in it, so GetPointsForOrthoMode is exercised on a list
  // that is not empty.
  points.Append(QORMathPoint2D(-1.0, -1.0));
  agent.GetPointsForOrthoMode(points);
  agent.ModifyLastPointOfRubberBand(QORMathPoint2D(7.0, 3.0));
  agent.ClassIdentity();
  agent.ResetAgent();
  // One more move after the reset, with no new origin, exercises an agent that has been used and
  // cleared.
  Free(agent, 12.0, 8.0);
}

// From a port whose routes turn at the junction, over free space and over a
// port, a component and a route, with the grid on.
void SchematicPortToPort(QORGestureRun& run) {
  MakeSchematicWindowCurrent();
  // Host settings are changed before Begin, so the agent, which is made later, is constructed with
  // them already in place.
  QORSimHost::State().settings.snapToGrid = 1;
  QORHandle<QORSimSchPort> const origin = MakeSchematicPort({0, 0}, {1, 0});
  QORHandle<QORSimSchPort> const target = MakeSchematicPort({100, 40}, {-1, 0});
  QORHandle<QORSimSchComponent> const component = MakeSchematicComponent(200, 260, 0, 40);
  QORHandle<QORSimSchRoute> const route = MakeSchematicRoute({{0, 100}, {200, 100}, {200, 200}});
  run.Begin();
  // The first call to Agent constructs it. Coming after Begin, the host calls made by the
  // constructor are counted, or made to fail, like those of the moves.
  QORCheckedAgent& agent = run.Agent();
  agent.SetStraightRouteMode(0, 0, 0, 0, Mode::SnapByAngle, 0.0, 0.0);
  agent.SetOrigin(0, 0, 0, 0, origin, 1);
  Free(agent, 30, 10);
  // The pointer is near the port and not on it: (101, 38) against (100, 40), so 1 off in x and 2
  // in y.
  Over(agent, target, 101, 38);
  Over(agent, component, 210, 20);
  // The route's first segment runs along y = 100 from x = 0 to 200, so the pointer at (100, 103)
  // is 3 units away from its middle.
  Over(agent, route, 100, 103);
  Free(agent, -20, -30);
  // The target is checked after the pointer has gone on to (-20, -30), so the path asked about is
  // not the one last under the pointer.
  agent.CheckPath(PathTo(target).GetPointer(), 0);
  ReadAndReset(agent);
}

// From a route (its first segment vertical), with the represented route
// asking for angled routing, then a routable, then none; null events too.
void SchematicAngledFromARoute(QORGestureRun& run) {
  MakeSchematicWindowCurrent();
  QORSimHost::State().settings.snapToGrid = 1;
  QORHandle<QORSimSchRoute> const origin = MakeSchematicRoute({{0, 0}, {0, 100}, {100, 100}});
  QORHandle<QORSimSchRoute> const target = MakeSchematicRoute({{-50, 200}, {150, 200}});
  QORHandle<QORSimSchRoute> const represented = MakeAngledEditionRoute(30.0);
  QORHandle<QORSimRoutable> const routable = MakeRoutable(45.7);
  QORHandle<QORSimSchComponent> const bare = QORMake<QORSimSchComponent>();
  run.Begin();
  QORCheckedAgent& agent = run.Agent();
  agent.UpdateRepresentedRoute(represented.GetPointer());
  // The origin is picked 1 unit beside the vertical first segment, at half its height: x = 1
  // against 0, and y = 50 between 0 and 100.
  agent.SetOrigin(1, 50, 0, 0, origin, 1);
  Free(agent, 40, 60);
  Free(agent, 80, 20);
  // The target lies along y = 200, so this pointer is 5 units off it, well inside its x range of
  // -50 to 150.
  Over(agent, target, 20, 195);
  Over(agent, bare, 5, 5);
  // The represented object is exchanged in the middle of the link, without a new origin, so the
  // next move has to work with the new one.
  agent.UpdateRepresentedRoute(routable.GetPointer());
  Free(agent, 90, 140);
  agent.UpdateRepresentedRoute(nullptr);
  // Each of the two arguments is null once: first the notification, beside a real command, then
  // the command, beside an empty notification.
  agent.DecodeNotification(MakeCommand().GetPointer(), nullptr);
  agent.DecodeNotification(nullptr, MakeEmptyNotification().GetPointer());
  // A second origin, this time without an object, is set on top of the first with no reset between
  // them.
  agent.SetOrigin(20, 20, 0, 1, NULL_var, 1);
  ReadAndReset(agent);
}

// Snapping to the origin's height, by distance and then by angle, with the
// pointer read from mouse events through the schematic window's view object.
void SchematicHeightSnapWithMouse(QORGestureRun& run) {
  MakeSchematicWindowCurrent();
  QORSimHost::State().settings.use3DViewpoint = 1;
  QORSimHost::State().tolerances.reportsError = true;  // handed to the host as the snap reads it
  QORHandle<QORSimSchPort> const origin = MakeSchematicPort({10, 10}, {1, 0}, 2);
  run.Begin();
  QORCheckedAgent& agent = run.Agent();
  agent.SetStraightRouteMode(0, 0, 0, 1, Mode::SnapByDistance, 2.0, 1.0);
  agent.SetOrigin(0, 0, 0, 0, NULL_var, 1);
  agent.Move(nullptr, MakeMouseNotification(420, 290).GetPointer());
  agent.Move(nullptr, MakeMouseNotification(500, 100).GetPointer());
  agent.SetStraightRouteMode(0, 0, 0, 1, Mode::SnapByAngle, 0.05, 0.05);
  agent.SetOrigin(10, 10, 0, 0, origin, 1);
  agent.Move(nullptr, MakeMouseNotification(700, 310).GetPointer());
  agent.Move(nullptr, MakeEmptyNotification().GetPointer());
  ReadAndReset(agent);
}

// A diagram in an FL editor window that auto-routes new connections: the
// origin on a box instance by path, the pointer over a port, a minimized
// instance, a plain graph object, a scaled instance that is no box, the
// origin itself and handler selections.
void DiagramWithAutoRouting(QORGestureRun& run) {
  MakeFLEditorWindowCurrent();
  QORSimHost::State().settings.autoRoutingForNewConnection = 1;
  QORSimHost::State().settings.snapToGrid = 1;
  QORHandle<QORSimInstanceOccurrence> const box = MakeBoxInstance(100, 100, 80, 40);
  QORHandle<QORSimInstanceOccurrence> const minimized = MakeMinimizedInstance(300, 340, 0, 30);
  QORHandle<QORSimPortOccurrence> const port = MakePortOccurrence(400, 50, DirectionLeft);
  QORHandle<QORSimGphObject> const plain = MakePlainGraphObject();
  QORHandle<QORSimInstanceOccurrence> const scaled = QORMake<QORSimInstanceOccurrence>();
  scaled->width = 60;
  scaled->height = 30;
  // The factors differ per axis: 60 by 30 becomes 120 by 15. Swapping the axes or leaving the
  // scale out would give another size. Both factors are powers of two, so the products are exact.
  scaled->placement.scaleX = 2.0f;
  scaled->placement.scaleY = 0.5f;
  QORHandle<QORPathElement> const handler = QORSimMakeHandlerPath(port);
  // A handler selection with no object behind it: the path is not null, but it leads to nothing.
  QORHandle<QORPathElement> const empty = QORSimMakeHandlerPath(NULL_var);
  run.Begin();
  QORCheckedAgent& agent = run.Agent();
  agent.SetOrigin(PathTo(box).GetPointer(), 1, QORMathPoint2D(110, 120), 1);
  Over(agent, port, 400, 50);
  Over(agent, minimized, 310, 10);
  Over(agent, plain, 0, 0);
  Over(agent, scaled, 20, 10);
  // The pointer comes back to the origin's own instance, at another point than the (110, 120)
  // where the link began.
  Over(agent, box, 150, 110);
  // The handler's path stands for the port, while the pointer is 5 units off the port's (400, 50)
  // in both directions.
  agent.Move(handler.GetPointer(), MakeIndicationNotification(395, 45).GetPointer());
  agent.Move(empty.GetPointer(), MakeIndicationNotification(0, 0).GetPointer());
  Free(agent, 500, 500);
  ReadAndReset(agent);
}

// The 3D viewpoint in global coordinates: the pointer is where it meets the
// graphic elements, and straight connections are the default.
void DiagramIntersections(QORGestureRun& run) {
  MakeFLEditorWindowCurrent();
  QORSimHost::State().settings.use3DViewpoint = 1;
  QORSimHost::State().settings.straightConnectionByDefault = 1;
  QORHandle<QORSimInstanceOccurrence> const origin = MakeBoxInstance(0, 0, 50, 50);
  QORHandle<QORSimInstanceOccurrence> const target = MakeBoxInstance(200, 0, 60, 30);
  run.Begin();
  QORCheckedAgent& agent = run.Agent();
  agent.SetOrigin(10, 10, 1, 0, origin, 1);
  agent.Move(PathTo(target).GetPointer(), MakeIntersectionNotification(210, 15, 4).GetPointer());
  agent.Move(nullptr, MakeIntersectionNotification(120, -40).GetPointer());
  // This event comes after two that carried a position, so the agent already has a pointer
  // position from before.
  agent.Move(nullptr, MakeEmptyNotification().GetPointer());
  ReadAndReset(agent);
}

// 2D view coordinates (view mode 2) with a view offset: instances drawn with
// symbols, box-shaped or not, an origin found through an FL type instance in
// FLITF mode, and mouse events through the FL editor window's view object.
void DiagramViewCoordinates(QORGestureRun& run) {
  MakeFLEditorWindowCurrent();
  // Kept as a reference because one setting is changed again below, after Begin.
  QORSimHostState& host = QORSimHost::State();
  host.settings.flitfMode = 1;
  host.viewPositionX = 10.0f;
  host.viewPositionY = -5.0f;
  QORHandle<QORSimDifSymbol> const symbol = QORMake<QORSimDifSymbol>();
  // The symbol spans 100 to 200 in x and 200 to 250 in y, so 100 by 50, the width and height given
  // to the drawn instance below. The indications at (110, 225), (150, 230), (105, 210) and (120,
  // 220) fall inside these ranges as they stand, before any view offset.
  symbol->minX = 100;
  symbol->maxX = 200;
  symbol->minY = 200;
  symbol->maxY = 250;
  QORHandle<QORSimInstanceOccurrence> const boxed = MakeBoxInstance(0, 0, 100, 50);
  boxed->symbol = symbol;
  QORHandle<QORSimInstanceOccurrence> const drawn = QORMake<QORSimInstanceOccurrence>();
  drawn->width = 100;
  drawn->height = 50;
  drawn->symbol = symbol;
  // The path ends on the FL type instance, and the box instance is two steps before it, behind the
  // exposition instance. The plain object at the head is there to be passed over.
  QORHandle<QORPathElement> const typed = QORSimMakePath(
      {QORMake<QORBaseUnknown>(), boxed, QORMake<QORSimFLTypeExpositionInstance>(), QORMake<QORSimFLTypeInstance>()});
  run.Begin();
  QORCheckedAgent& agent = run.Agent();
  agent.SetOrigin(typed.GetPointer(), 1, QORMathPoint2D(110, 225), 2);
  Over(agent, drawn, 150, 230);
  Over(agent, boxed, 105, 210);
  agent.PrecheckPath(typed.GetPointer());
  agent.DecodeNotification(MakeCommand().GetPointer(), MakeIndicationNotification(120, 220).GetPointer());
  // Switched on in the middle of the link, so the remaining events are read under another setting
  // than the origin was.
  host.settings.use3DViewpoint = 1;
  agent.Move(nullptr, MakeMouseNotification(300, 200).GetPointer());
  Over(agent, drawn, 0, 0);
  ReadAndReset(agent);
}

// No layout at all: a type-1 preview, positions from free space only.
void WithoutLayout(QORGestureRun& run) {
  // Cleared before the agent exists, so that its construction already runs without a layout.
  QORSimHost::State().hasLayout = false;
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({5, 5}, {1, 0});
  run.Begin();
  QORCheckedAgent& agent = run.Agent();
  agent.SetOrigin(5, 5, 0, 1, NULL_var, 1);
  Free(agent, 30, 40);
  Over(agent, port, 5, 6);
  // The second origin uses the overload that takes a path, with a null path.
  agent.SetOrigin(nullptr, 1, QORMathPoint2D(0, 0), 1);
  ReadAndReset(agent);
}

// The view services on a view owned by a reference, a view instance, a
// presentation and objects that are none of these. A failing call must leave
// its output as it was.
void ViewServices(QORGestureRun& run) {
  QORHandle<QORSimPLMReference> const context = QORMake<QORSimPLMReference>();
  QORHandle<QORSimPLMReference> const owner = QORMake<QORSimPLMReference>();
  QORHandle<QORSimPLMReference> const other = QORMake<QORSimPLMReference>();
  // The owner comes second on purpose: code that simply took the first connected reference would
  // answer with the wrong one.
  context->connectedReferences = {other, owner};
  QORHandle<QORSimPresentedObject> const presented = QORMake<QORSimPresentedObject>();
  presented->component = context;
  QORHandle<QORSimDifView> const view = QORMake<QORSimDifView>();
  view->presented = presented;
  view->linkedReference = owner;
  QORHandle<QORSimDifViewInstance> const instance = QORMake<QORSimDifViewInstance>();
  instance->view = view;
  // A view can stand for another in two ways: as the separate instance class above, or, as here,
  // as a view flagged as an instance that points at the real one.
  QORHandle<QORSimDifView> const nested = QORMake<QORSimDifView>();
  nested->isInstance = true;
  nested->instanceOf = view;
  QORHandle<QORSimDifPresentation> const presentation = QORMake<QORSimDifPresentation>();
  presentation->presented = presented;
  QORBaseUnknown_var const subjects[] = {view, instance, nested, presentation, other, NULL_var};
  // An object that belongs to no part of the scene marks the output. Had the output started out
  // null, a failing service that set it to null would go unnoticed.
  QORHandle<QORSimPLMReference> const before = QORMake<QORSimPLMReference>();
  run.Begin();
  // Six subjects and two services make twelve calls. Each has its own Guard, so an exception in
  // one does not keep the others from running.
  for (QORBaseUnknown_var const& subject : subjects) {
    for (auto* service : {&QORRFLDifViewServices::GetViewContext, &QORRFLDifViewServices::GetViewOwner}) {
      run.Guard("a view service", [&] {
        // Set afresh for each call, so that one call's result cannot pass for the next one's
        // untouched output.
        QORBaseUnknown_var out = before;
        HRESULT const status = service(subject, out);
        if (status != S_OK && status != E_FAIL) run.Violation("a view service returned another status");
        if (status == E_FAIL && out != before.GetPointer()) run.Violation("a failing view service wrote its output");
      });
    }
  }
}

// The metadata-frame services on a frame with plain, discriminant, valueless
// and forced attributes, written back to an object and to a non-object.
void MetadataFrameServices(QORGestureRun& run) {
  QORHandle<QORSimMetaDataFrameModel> const frame = QORMake<QORSimMetaDataFrameModel>();
  frame->attributes = {"Name", "V_nature", "Mass", "V_Category", "Empty"};
  // Covers two awkward cases: Mass is listed twice, and Lost has no parameter in the frame.
  frame->modified = {"Name", "Mass", "Mass", "Lost"};
  for (char const* name : {"Name", "V_nature", "Mass", "V_Category", "Empty"}) {
    QORHandle<QORSimVrmParm> const parm = QORMake<QORSimVrmParm>();
    parm->name = name;
    // The text equals the name, so a value that is read back shows which parameter it came from.
    parm->text = name;
    frame->parameters[name] = parm;
  }
  // This has to follow the loop that fills the map. The unchecked casts hold because that loop put
  // a QORSimVrmParm under each of these names.
  static_cast<QORSimVrmParm*>(frame->parameters["Mass"].GetPointer())->discriminant = 1;
  static_cast<QORSimVrmParm*>(frame->parameters["Empty"].GetPointer())->hasValue = false;
  QORHandle<QORSimVrmObject> const object = QORMake<QORSimVrmObject>();
  QORHandle<QORSimPLMReference> const notAnObject = QORMake<QORSimPLMReference>();
  run.Begin();
  run.Guard("GetVrmParameters", [&] {
    QORListValQORIVrmParm_var first;
    QORListValQORIVrmParm_var second;
    // The list starts with one entry so that the check below can tell appending from overwriting.
    first.Append(frame->parameters["Name"]);
    QORRFLMetadataFrameServices::GetVrmParameters(frame.GetPointer(), first, second);
    // The list counts from 1. The size is tested first, so first[1] is not read when the list has
    // come back empty.
    if (first.Size() < 1 || first[1] != frame->parameters["Name"].GetPointer()) {
      run.Violation("GetVrmParameters did not keep what the list held");
    }
  });
  // Name and Mass have values, Empty has a parameter without a value, and Lost has no parameter at
  // all.
  for (char const* name : {"Name", "Mass", "Empty", "Lost"}) {
    run.Guard("GetVrmValueAsString", [&] {
      // The marker text shows whether a failing call has touched its output.
      QORUnicodeString text("before");
      HRESULT const status = QORRFLMetadataFrameServices::GetVrmValueAsString(frame.GetPointer(), name, text);
      if (status != S_OK && status != E_FAIL) run.Violation("GetVrmValueAsString returned another status");
      if (status != S_OK && text != QORUnicodeString("before")) {
        run.Violation("a failing GetVrmValueAsString wrote the text");
      }
    });
  }
  run.Guard("SetModifiedAttributes", [&] {
    // E_INVALIDARG too: the host may refuse the object's QORIVrmObject.
    HRESULT const status = QORRFLMetadataFrameServices::SetModifiedAttributes(object, frame.GetPointer());
    if (status != S_OK && status != E_INVALIDARG) run.Violation("SetModifiedAttributes returned another status");
    // A reference is no attribute object, so here just one answer is accepted, even while a fault
    // is injected.
    if (QORRFLMetadataFrameServices::SetModifiedAttributes(notAnObject, frame.GetPointer()) != E_INVALIDARG) {
      run.Violation("SetModifiedAttributes on a non-object did not return E_INVALIDARG");
    }
  });
}

}  // namespace

QORGestureRun::QORGestureRun(std::function<void()> begin) : _begin(std::move(begin)) {}

QORGestureRun::~QORGestureRun() { End(); }

void QORGestureRun::Begin() {
  // Calling an empty std::function would throw std::bad_function_call, so a run without a callback
  // skips the step.
  if (_begin) _begin();
}

QORCheckedAgent& QORGestureRun::Agent() {
  if (!_agent) {
    _agent = std::make_unique<QORCheckedAgent>(_violations);
    if (_made && _agent->Agent() != nullptr) _made(*_agent->Agent());
  }
  return *_agent;
}

// Resetting an empty pointer does nothing, so the destructor may call this again after the sweep
// has already done so.
void QORGestureRun::End() { _agent.reset(); }

// The exception stops here and the scene goes on with its next step. Whatever `call` had still to
// check is skipped, but violations it recorded earlier stay. For a host error the entry reads like
// "a view service raised the host's error: " followed by the error's own text.
void QORGestureRun::Guard(char const* what, std::function<void()> const& call) {
  try {
    call();
  } catch (QORHostError const& error) {
    Violation(std::string(what) + " raised the host's error: " + error.what());
  } catch (std::exception const& error) {
    Violation(std::string(what) + " raised an exception: " + error.what());
  } catch (...) {
    Violation(std::string(what) + " raised an exception");
  }
}

std::vector<QORGesture> const& QORGestures() {
  // The scene functions are local to this file, so this table is the way to them from outside: a
  // new scene has to be added here to be played. The table is built at the first call and lasts
  // until the program ends, so the returned reference stays valid.
  static std::vector<QORGesture> const gestures = {
      {"SchematicPortToPort", SchematicPortToPort},
      {"SchematicAngledFromARoute", SchematicAngledFromARoute},
      {"SchematicHeightSnapWithMouse", SchematicHeightSnapWithMouse},
      {"DiagramWithAutoRouting", DiagramWithAutoRouting},
      {"DiagramIntersections", DiagramIntersections},
      {"DiagramViewCoordinates", DiagramViewCoordinates},
      {"WithoutLayout", WithoutLayout},
      {"ViewServices", ViewServices},
      {"MetadataFrameServices", MetadataFrameServices},
  };
  return gestures;
}

std::vector<std::string> const& QORUncountedServices() {
  // Defined in the published header itself (the event objects' inline
  // accessors): no body of the simulated host's runs, so none asks for its
  // answer.
  static std::vector<std::string> const services = {
      "QOR2DIndication::GetPoint", "QORGraphicElementIntersection::GetPoint", "QORMouseEvent::GetPosition"};
  return services;
}

std::set<std::string> const& QORRaisesNotUndone() {
  static std::set<std::string> const services = {"SetEndObject", "DecodeNotification", "AddPoint", "SetStartObject"};
  return services;
}

std::vector<std::string> const& QORInjectableServices() {
  static std::vector<std::string> const services = [] {
    std::vector<std::string> called;
    std::vector<std::string> const& uncounted = QORUncountedServices();
    for (QORHostServiceRow const& row : QORHostServiceTable()) {
      if (row.caller == "None") continue;
      if (std::find(uncounted.begin(), uncounted.end(), row.name) != uncounted.end()) continue;
      called.push_back(row.name);
    }
    return called;
  }();
  return services;
}

void PrintTo(QORGesture const& gesture, std::ostream* out) { *out << gesture.name; }

std::string QORGestureTestName(::testing::TestParamInfo<QORGesture> const& info) { return info.param.name; }
