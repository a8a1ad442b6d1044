// Fuzzes the library through its public API: the input sets up a simulated
// host (window, settings, grid, view position, transform, tolerances), builds
// a small scene of objects with odd combinations of interfaces and extreme
// values, then drives a sequence of link-agent operations, view and
// metadata-frame services, host-state changes, armed host faults and the
// host's error raised from a service.
//
// After every agent call the agent's invariants are checked (see
// QORAgentInvariants.h); after every service call its contract on statuses
// and outputs; at the end, once the agent and the scene are gone, the live
// object count must be back where it started. Any violation prints what broke
// and aborts, so that libFuzzer keeps the input.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "QORAgentInvariants.h"
#include "QORAgentScenes.h"
#include "QOREvents.h"
#include "QORGestures.h"
#include "QORHostError.h"
#include "QORLinkAgentCapture.h"
#include "QORLinkScenes.h"
#include "QORRFLDifViewServices.h"
#include "QORRFLMetadataFrameServices.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimLedger.h"
#include "qorsim/QORSimMetadata.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimViews.h"
#include "qorsim/QORSimWindows.h"
// Built with the replay tool's core, the fuzzer replays sessions from their
// captures.
#ifndef TOLVARIN_FUZZ_ROUND_TRIP
#define TOLVARIN_FUZZ_ROUND_TRIP 0
#endif
#if TOLVARIN_FUZZ_ROUND_TRIP
#include "Capture.h"
#include "Replay.h"
#include "ScenarioError.h"
#endif

namespace {

using Mode = QORRFLPLMLinkAgentObject::LinkAgentSnappingMode;

constexpr int kMaxObjects = 12;
constexpr int kMaxSteps = 96;

// A double from the corners of the number line as often as from its middle.
double WildDouble(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 13)) {
    case 0: return 0.0;
    case 1: return -0.0;
    case 2: return std::numeric_limits<double>::quiet_NaN();
    case 3: return std::numeric_limits<double>::infinity();
    case 4: return -std::numeric_limits<double>::infinity();
    case 5: return std::numeric_limits<double>::denorm_min();
    case 6: return std::numeric_limits<double>::max();
    case 7: return std::numeric_limits<double>::lowest();
    case 8: return static_cast<double>(std::numeric_limits<float>::max()) * 4.0;
    case 9: return in.ConsumeFloatingPoint<double>();
    case 10: return static_cast<double>(in.ConsumeIntegralInRange<int>(-3, 3)) * 1e-7;
    default: return static_cast<double>(in.ConsumeIntegralInRange<int>(-400, 400)) * 0.5;
  }
}

float WildFloat(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 9)) {
    case 0: return std::numeric_limits<float>::denorm_min();
    case 1: return std::numeric_limits<float>::max();
    case 2: return std::numeric_limits<float>::lowest();
    case 3: return in.ConsumeFloatingPoint<float>();
    default:
      // Narrowing keeps NaN and the infinities, and makes huge doubles infinite.
      return static_cast<float>(WildDouble(in));
  }
}

// Codes a host should never give but might: the one past the last, the top
// bit, all bits. The agent passes a node's direction on as it is.
constexpr std::uint32_t kOddDirections[] = {DirectionUnresolved + 1, 0x80000000u, 0xffffffffu};

// The seven codes, and the odd ones.
std::uint32_t Direction(FuzzedDataProvider& in) {
  return in.PickValueInArray<std::uint32_t>({DirectionFree, DirectionNone, DirectionLeft, DirectionUp, DirectionRight,
                                             DirectionDown, DirectionUnresolved, kOddDirections[0], kOddDirections[1],
                                             kOddDirections[2]});
}

// The answers a host gives most, and the other ones it may: failures other
// than E_FAIL and a success other than S_OK and S_FALSE.
HRESULT Status(FuzzedDataProvider& in) {
  return in.PickValueInArray<HRESULT>(
      {S_OK, S_OK, S_FALSE, E_FAIL, S_OK, E_INVALIDARG, E_NOINTERFACE, E_NOTIMPL, E_OUTOFMEMORY, 2});
}

void TakeLibraryBreaches(std::vector<std::string>& violations);

// The fuzzed session: host, scene and agent, torn down in that order's
// reverse. Objects refer only to objects made before them, so the scene
// holds no reference cycle.
class Session {
 public:
  explicit Session(FuzzedDataProvider& in) : _in(in) {}

  void Run() {
    SetUpHost();
    int const objects = _in.ConsumeIntegralInRange<int>(0, kMaxObjects);
    for (int i = 0; i < objects; ++i) _pool.push_back(MakeObject());
    _agent = std::make_unique<QORCheckedAgent>(_violations);
    for (int step = 0; step < kMaxSteps && _in.remaining_bytes() > 0 && _violations.empty(); ++step) Step();
    _second.reset();
    _agent.reset();
  }

  std::vector<std::string> const& Violations() const { return _violations; }
  // Whether the input itself made the agent unable to keep the host's
  // contract (a host call made to fail, its unregistration say): from then
  // on the host's reports of breaches are the input's doing, not the
  // library's.
  bool HostBrokenOnPurpose() const { return _brokenOnPurpose; }

 private:
  void SetUpHost() {
    QORSimHostState& host = QORSimHost::State();
    host.hasLayout = _in.ConsumeIntegralInRange<int>(0, 7) != 0;
    MakeWindowCurrent(_in.ConsumeIntegralInRange<int>(0, 3));
    QORSimSettings& settings = host.settings;
    settings.snapToGrid = _in.ConsumeIntegralInRange<unsigned char>(0, 2);
    settings.snapToGridStatus = Status(_in);
    settings.autoRoutingForNewConnection = _in.ConsumeIntegralInRange<unsigned char>(0, 2);
    settings.autoRoutingStatus = Status(_in);
    settings.straightConnectionByDefault = _in.ConsumeBool() ? 1 : 0;
    settings.use3DViewpoint = _in.ConsumeIntegralInRange<unsigned char>(0, 2);
    settings.flitfMode = _in.ConsumeBool() ? 1 : 0;
    host.gridPitch = _in.ConsumeBool() ? 10.0f : WildFloat(_in);
    host.viewPositionX = _in.ConsumeBool() ? 0.0f : WildFloat(_in);
    host.viewPositionY = _in.ConsumeBool() ? 0.0f : WildFloat(_in);
    if (_in.ConsumeBool()) {
      host.sheetToView.scaleX = WildDouble(_in);
      host.sheetToView.scaleY = WildDouble(_in);
      host.sheetToView.offsetX = WildDouble(_in);
      host.sheetToView.offsetY = WildDouble(_in);
    }
    if (_in.ConsumeBool()) {
      host.tolerances.length = WildDouble(_in);
      host.tolerances.heightSnapGuard = WildDouble(_in);
      host.tolerances.reportsError = _in.ConsumeBool();
    }
  }

  // 0: none, 1: schematic editor, 2: FL editor, 3: another kind. A window
  // made stays alive to the end (the editor window owns the auto-routing
  // preview the agent may be registered with) unless DropWindow closes it.
  void MakeWindowCurrent(int kind) {
    QORSimHostState& host = QORSimHost::State();
    if (kind == 0) {
      host.currentWindow = nullptr;
      return;
    }
    QORHandle<QORSimViewer> viewer;
    if (_in.ConsumeIntegralInRange<int>(0, 5) != 0) {
      viewer = QORMake<QORSimViewer>();
      if (_in.ConsumeBool()) {
        viewer->graphicWidth = WildFloat(_in);
        viewer->graphicHeight = WildFloat(_in);
        viewer->mmInSupportUnit = WildFloat(_in);
        viewer->support.SetSupportScale(WildFloat(_in));
      }
    }
    QORHandle<QORSimViewObject> viewObject;
    if (_in.ConsumeIntegralInRange<int>(0, 5) != 0) {
      viewObject = QORMake<QORSimViewObject>();
      if (_in.ConsumeBool()) {
        viewObject->centreX = WildDouble(_in);
        viewObject->centreY = WildDouble(_in);
        viewObject->zoom = WildDouble(_in);
      }
    }
    QORHandle<QORFrmWindow> window;
    if (kind == 1) {
      QORHandle<QORSimSchematicWindow> schematic = QORMake<QORSimSchematicWindow>();
      schematic->viewer = viewer;
      schematic->viewObject = viewObject;
      schematic->viewObjectStatus = Status(_in);
      window = schematic;
    } else if (kind == 2) {
      QORHandle<QORSimFLEditorWindow> editor = QORMake<QORSimFLEditorWindow>();
      editor->viewer = viewer;
      editor->viewObject = viewObject;
      window = editor;
    } else {
      QORHandle<QORSimOtherWindow> other = QORMake<QORSimOtherWindow>();
      other->viewer = viewer;
      window = other;
    }
    host.currentWindow = window;
    _windows.push_back(window);
  }

  // An object of the pool, or null.
  QORBaseUnknown_var Pick() {
    if (_pool.empty() || _in.ConsumeIntegralInRange<int>(0, 7) == 0) return NULL_var;
    return _pool[_in.ConsumeIntegralInRange<std::size_t>(0, _pool.size() - 1)];
  }

  QORBaseUnknown_var MakeObject() {
    switch (_in.ConsumeIntegralInRange<int>(0, 17)) {
      case 0: return MakeSchPort();
      case 1: return MakeSchComponent();
      case 2:
      case 3: return MakeSchRoute();
      case 4: {
        QORHandle<QORSimRoutable> routable = QORMake<QORSimRoutable>();
        routable->angledCreationSetting = WildDouble(_in);
        return routable;
      }
      case 5: {
        QORHandle<QORSimSchMultiObject> multi = QORMake<QORSimSchMultiObject>();
        multi->offersPort = _in.ConsumeBool();
        multi->offersComponent = _in.ConsumeBool();
        multi->offersRoute = _in.ConsumeBool();
        if (_in.ConsumeBool()) multi->difPort = MakeDifPort();
        if (_in.ConsumeBool()) multi->symbol = MakeSymbol();
        if (_in.ConsumeBool()) multi->difRoute = MakeDifRoute();
        return multi;
      }
      case 6:
      case 7: return MakeGraphObject(QORMake<QORSimInstanceOccurrence>());
      case 8: return MakeGraphObject(QORMake<QORSimPortOccurrence>());
      case 9: return MakeGraphObject(QORMake<QORSimGphObject>());
      case 10: {
        QORHandle<QORSimGphHandlerSelection> handler = QORMake<QORSimGphHandlerSelection>();
        handler->selected = Pick();
        handler->status = Status(_in);
        return handler;
      }
      case 11:
        return _in.ConsumeBool() ? QORBaseUnknown_var(QORMake<QORSimFLTypeInstance>())
                                 : QORBaseUnknown_var(QORMake<QORSimFLTypeExpositionInstance>());
      case 12: return _in.ConsumeBool() ? MakeView() : MakeOwnedView();
      case 13: {
        QORHandle<QORSimPresentedObject> presented = QORMake<QORSimPresentedObject>();
        presented->component = Pick();
        presented->componentStatus = Status(_in);
        return presented;
      }
      case 14: {
        QORHandle<QORSimPLMReference> reference = QORMake<QORSimPLMReference>();
        int const connected = _in.ConsumeIntegralInRange<int>(0, 3);
        for (int i = 0; i < connected; ++i) reference->connectedReferences.push_back(Pick());
        return reference;
      }
      case 15: return MakeFrame();
      case 16: return MakeParameter(std::string(Name()));
      default: return _in.ConsumeBool() ? QORBaseUnknown_var(QORMake<QORSimVrmObject>()) : QORMake<QORBaseUnknown>();
    }
  }

  QORHandle<QORSimDifPort> MakeDifPort() {
    QORHandle<QORSimDifPort> port = QORMake<QORSimDifPort>();
    port->position = QORMathPoint2D(WildDouble(_in), WildDouble(_in));
    port->orientation = QORMathVector2D(WildDouble(_in), WildDouble(_in));
    int const connections = _in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < connections; ++i) port->connections.emplace_back(QORMake<QORSimSchRoute>());
    port->manageRouteExtremityOrientation = _in.ConsumeIntegralInRange<int>(-1, 2);
    return port;
  }

  QORHandle<QORSimDifSymbol> MakeSymbol() {
    QORHandle<QORSimDifSymbol> symbol = QORMake<QORSimDifSymbol>();
    symbol->minX = WildDouble(_in);
    symbol->maxX = WildDouble(_in);
    symbol->minY = WildDouble(_in);
    symbol->maxY = WildDouble(_in);
    return symbol;
  }

  QORHandle<QORSimDifRoute> MakeDifRoute() {
    QORHandle<QORSimDifRoute> route = QORMake<QORSimDifRoute>();
    if (_in.ConsumeIntegralInRange<int>(0, 9) == 0) {
      // A long zigzag, past the length where the route search changes its
      // loop (kShortRoute, 24 points), up to routes of thousands of points.
      int const points = _in.ConsumeIntegralInRange<int>(25, 4800);
      double const x0 = WildDouble(_in);
      double const y0 = WildDouble(_in);
      double const step = WildDouble(_in);
      for (int i = 0; i < points; ++i) {
        int const along = i / 2;  // x and y grow in turn
        int const across = (i + 1) / 2;
        route->points.emplace_back(x0 + step * static_cast<double>(along), y0 + step * static_cast<double>(across));
      }
    }
    int const points = _in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < points; ++i) route->points.emplace_back(WildDouble(_in), WildDouble(_in));
    route->kind = _in.ConsumeIntegralInRange<int>(0, 4);
    route->hasDescription = _in.ConsumeIntegralInRange<int>(0, 5) != 0;
    route->angledEditionSetting = WildDouble(_in);
    return route;
  }

  QORBaseUnknown_var MakeSchPort() {
    QORHandle<QORSimSchPort> port = QORMake<QORSimSchPort>();
    if (_in.ConsumeIntegralInRange<int>(0, 5) != 0) port->difPort = MakeDifPort();
    return port;
  }

  QORBaseUnknown_var MakeSchComponent() {
    QORHandle<QORSimSchComponent> component = QORMake<QORSimSchComponent>();
    if (_in.ConsumeIntegralInRange<int>(0, 5) != 0) component->symbol = MakeSymbol();
    return component;
  }

  QORBaseUnknown_var MakeSchRoute() {
    QORHandle<QORSimSchRoute> route = QORMake<QORSimSchRoute>();
    if (_in.ConsumeIntegralInRange<int>(0, 5) != 0) route->difRoute = MakeDifRoute();
    route->difRouteStatus = Status(_in);
    return route;
  }

  template <class T>
  QORBaseUnknown_var MakeGraphObject(QORHandle<T> object) {
    T& o = *object.GetPointer();
    o.isNode = _in.ConsumeIntegralInRange<int>(0, 5) != 0;
    o.hasVisu = _in.ConsumeIntegralInRange<int>(0, 5) != 0;
    if (_in.ConsumeIntegralInRange<int>(0, 7) == 0) o.representation = nullptr;
    o.box = _in.ConsumeIntegralInRange<int>(-1, 1);
    o.width = WildFloat(_in);
    o.height = WildFloat(_in);
    o.extentXMin = WildFloat(_in);
    o.extentXMax = WildFloat(_in);
    o.extentYMin = WildFloat(_in);
    o.extentYMax = WildFloat(_in);
    o.extentStatus = Status(_in);
    o.hasAnchor = _in.ConsumeBool();
    o.anchorX = WildFloat(_in);
    o.anchorY = WildFloat(_in);
    o.anchorDirection = Direction(_in);
    o.defaultAnchorX = WildFloat(_in);
    o.defaultAnchorY = WildFloat(_in);
    o.defaultAnchorStatus = Status(_in);
    o.minimized = _in.ConsumeBool();
    if (_in.ConsumeBool()) {
      o.placement.originX = WildDouble(_in);
      o.placement.originY = WildDouble(_in);
      o.placement.scaleX = WildFloat(_in);
      o.placement.scaleY = WildFloat(_in);
    }
    if constexpr (std::is_same_v<T, QORSimInstanceOccurrence>) {
      switch (_in.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: o.symbol = MakeSymbol(); break;
        case 1: o.symbol = Pick(); break;
        default: break;
      }
    }
    return object;
  }

  QORBaseUnknown_var MakeView() {
    switch (_in.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {
        QORHandle<QORSimDifView> view = QORMake<QORSimDifView>();
        view->presented = QORIDifPresentedObject_var(Pick());
        view->presentedStatus = Status(_in);
        view->linkedReference = Pick();
        view->isInstance = _in.ConsumeBool();
        view->instanceOf = QORIDifView_var(Pick());
        return view;
      }
      case 1: {
        QORHandle<QORSimDifViewInstance> instance = QORMake<QORSimDifViewInstance>();
        instance->view = QORIDifView_var(Pick());
        return instance;
      }
      default: {
        QORHandle<QORSimDifPresentation> presentation = QORMake<QORSimDifPresentation>();
        presentation->presented = QORIDifPresentedObject_var(Pick());
        presentation->presentedStatus = Status(_in);
        return presentation;
      }
    }
  }

  // A view presenting a context connected to the reference that owns the
  // view, as a diagram editor has it; sometimes reached through an instance.
  QORBaseUnknown_var MakeOwnedView() {
    QORHandle<QORSimPLMReference> owner = QORMake<QORSimPLMReference>();
    QORHandle<QORSimPLMReference> context = QORMake<QORSimPLMReference>();
    if (_in.ConsumeBool()) context->connectedReferences.emplace_back(Pick());
    context->connectedReferences.emplace_back(owner);
    QORHandle<QORSimPresentedObject> presented = QORMake<QORSimPresentedObject>();
    presented->component = context;
    presented->componentStatus = Status(_in);
    QORHandle<QORSimDifView> view = QORMake<QORSimDifView>();
    view->presented = presented;
    view->presentedStatus = Status(_in);
    view->linkedReference = _in.ConsumeIntegralInRange<int>(0, 5) != 0 ? QORBaseUnknown_var(owner) : Pick();
    switch (_in.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {
        QORHandle<QORSimDifViewInstance> instance = QORMake<QORSimDifViewInstance>();
        instance->view = view;
        return instance;
      }
      case 1: {
        QORHandle<QORSimDifView> nested = QORMake<QORSimDifView>();
        nested->isInstance = true;
        nested->instanceOf = view;
        return nested;
      }
      default: return view;
    }
  }

  char const* Name() {
    return _in.PickValueInArray<char const*>(
        {"V_Direction", "V_Category", "V_discipline", "V_nature", "Name", "Mass", "", "Lost"});
  }

  QORHandle<QORSimVrmParm> MakeParameter(std::string const& name) {
    QORHandle<QORSimVrmParm> parm = QORMake<QORSimVrmParm>();
    parm->name = name;
    parm->discriminant = _in.ConsumeIntegral<std::uint16_t>();
    parm->text = _in.ConsumeRandomLengthString(16);
    parm->hasValue = _in.ConsumeIntegralInRange<int>(0, 4) != 0;
    return parm;
  }

  QORBaseUnknown_var MakeFrame() {
    QORHandle<QORSimMetaDataFrameModel> frame = QORMake<QORSimMetaDataFrameModel>();
    int const attributes = _in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < attributes; ++i) frame->attributes.emplace_back(Name());
    int const modified = _in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < modified; ++i) frame->modified.emplace_back(Name());
    int const parameters = _in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < parameters; ++i) {
      std::string const name = Name();
      if (_in.ConsumeIntegralInRange<int>(0, 5) == 0) {
        frame->parameters[name] = nullptr;
      } else {
        frame->parameters[name] = MakeParameter(name);
      }
      if (_in.ConsumeIntegralInRange<int>(0, 5) == 0) frame->lookupStatuses[name] = Status(_in);
    }
    frame->attributesStatus = Status(_in);
    frame->modifiedStatus = Status(_in);
    return frame;
  }

  // A path of pool objects, root first; sometimes under a plain root, or
  // ending in an FL type instance below a type exposition.
  QORHandle<QORPathElement> MakePath() {
    QORHandle<QORPathElement> path = QORMake<QORPathElement>();
    if (_in.ConsumeBool()) path->AddElement(QORMake<QORBaseUnknown>());
    int const elements = _in.ConsumeIntegralInRange<int>(0, 3);
    for (int i = 0; i < elements; ++i) path->AddElement(Pick());
    if (_in.ConsumeIntegralInRange<int>(0, 4) == 0) {
      path->AddElement(QORMake<QORSimFLTypeExpositionInstance>());
      path->AddElement(QORMake<QORSimFLTypeInstance>());
    }
    return path;
  }

  QORHandle<QORNotification> MakeNotification() {
    switch (_in.ConsumeIntegralInRange<int>(0, 6)) {
      case 0: return MakeEmptyNotification();
      case 1: return MakeIntersectionNotification(WildDouble(_in), WildDouble(_in), WildDouble(_in));
      case 2: return MakeMouseNotification(WildFloat(_in), WildFloat(_in));
      case 3: {
        // Several events, of several kinds.
        QORHandle<QORNotification> notification = MakeEmptyNotification();
        notification->AddEvent(Pick());
        notification->AddEvent(QORMake<QOR2DIndication>(QORMathPoint2D(WildDouble(_in), WildDouble(_in))));
        return notification;
      }
      default: return MakeIndicationNotification(WildDouble(_in), WildDouble(_in));
    }
  }

  unsigned char ViewMode() { return _in.PickValueInArray<unsigned char>({0, 0, 1, 1, 2, 255}); }
  unsigned char Flag() { return _in.PickValueInArray<unsigned char>({0, 0, 1, 1, 2}); }

  void Step() {
    try {
      PlayStep();
    } catch (QORHostError const& error) {
      // Raised through the harness's own host calls (its scene builders),
      // not through the library, whose calls the checks above catch.
      if (std::string(error.what()).rfind("host error raised by ", 0) != 0) throw;
    }
  }

  void PlayStep() {
    QORCheckedAgent& agent = _second && _in.ConsumeBool() ? *_second : *_agent;
    switch (_in.ConsumeIntegralInRange<int>(0, 21)) {
      case 0:
      case 1:
      case 2: {
        QORHandle<QORPathElement> const path = _in.ConsumeIntegralInRange<int>(0, 2) != 0 ? MakePath() : nullptr;
        QORHandle<QORNotification> const notification = MakeNotification();
        agent.Move(path.GetPointer(), notification.GetPointer());
        break;
      }
      case 3: {
        QORHandle<QORCommand> const command = _in.ConsumeBool() ? MakeCommand() : nullptr;
        QORHandle<QORNotification> const notification = _in.ConsumeBool() ? MakeNotification() : nullptr;
        agent.DecodeNotification(command.GetPointer(), notification.GetPointer());
        break;
      }
      case 4: agent.PrecheckPath(_in.ConsumeBool() ? MakePath().GetPointer() : nullptr); break;
      case 5: agent.CheckPath(MakePath().GetPointer(), _in.ConsumeIntegral<int>()); break;
      case 6:
      case 7: {
        float const x = WildFloat(_in);
        float const y = WildFloat(_in);
        unsigned char const viewMode = ViewMode();
        unsigned char const first = Flag();
        QORBaseUnknown_var const object = Pick();
        agent.SetOrigin(x, y, viewMode, first, object, Flag());
        break;
      }
      case 8: {
        QORHandle<QORPathElement> const path = _in.ConsumeIntegralInRange<int>(0, 5) != 0 ? MakePath() : nullptr;
        unsigned char const flag = Flag();
        QORMathPoint2D const position(WildDouble(_in), WildDouble(_in));
        agent.SetOrigin(path.GetPointer(), flag, position, ViewMode());
        break;
      }
      case 9: {
        unsigned char const straight = Flag();
        unsigned char const angled = Flag();
        int const angle = _in.PickValueInArray<int>({0, 30, 45, 90, -15, 1, std::numeric_limits<int>::max()});
        unsigned char const heightSnap = Flag();
        auto const mode = static_cast<Mode>(_in.PickValueInArray<int>({0, 1, 2, -1}));
        double const upper = WildDouble(_in);
        agent.SetStraightRouteMode(straight, angled, angle, heightSnap, mode, upper, WildDouble(_in));
        break;
      }
      case 10: agent.ResetAgent(); break;
      case 11: agent.UpdateRepresentedRoute(Pick().GetPointer()); break;
      case 12:
        agent.GetLastPointOfRubberBand();
        agent.ClassIdentity();
        break;
      case 13: agent.ModifyLastPointOfRubberBand(QORMathPoint2D(WildDouble(_in), WildDouble(_in))); break;
      case 14: {
        QORListValQORMathPoint2D points;
        int const held = _in.ConsumeIntegralInRange<int>(0, 2);
        for (int i = 0; i < held; ++i) points.Append(QORMathPoint2D(WildDouble(_in), WildDouble(_in)));
        agent.GetPointsForOrthoMode(points);
        break;
      }
      case 15: ChangeHost(); break;
      case 16: ArmFault(); break;
      case 17:
        if (_in.ConsumeIntegralInRange<int>(0, 2) != 0) {
          // A new agent, as the next link-drawing command makes one.
          _agent.reset();
          _agent = std::make_unique<QORCheckedAgent>(_violations);
        } else if (_second) {
          _second.reset();
        } else {
          // A second agent beside the first, as two commands in two windows.
          _second = std::make_unique<QORCheckedAgent>(_violations);
        }
        break;
      case 18: CallViewServices(); break;
      case 21: ArmRaise(); break;
      default: CallMetadataServices(); break;
    }
  }

  void ChangeHost() {
    QORSimHostState& host = QORSimHost::State();
    switch (_in.ConsumeIntegralInRange<int>(0, 7)) {
      // Another window current, a window let go or the layout gone breaks
      // nothing: an agent unregisters from the window it registered with,
      // which its reference keeps open.
      case 0: MakeWindowCurrent(_in.ConsumeIntegralInRange<int>(0, 3)); break;
      case 7: DropWindow(); break;
      case 1: host.hasLayout = !host.hasLayout; break;
      case 2: host.settings.snapToGrid = _in.ConsumeIntegralInRange<unsigned char>(0, 1); break;
      case 3: host.settings.use3DViewpoint = _in.ConsumeIntegralInRange<unsigned char>(0, 1); break;
      case 4: host.settings.straightConnectionByDefault = _in.ConsumeIntegralInRange<unsigned char>(0, 1); break;
      case 5: host.gridPitch = WildFloat(_in); break;
      default:
        host.viewPositionX = WildFloat(_in);
        host.viewPositionY = WildFloat(_in);
        break;
    }
  }

  // Lets go of a window before its time, as a frame that closes it would:
  // an agent registered with its auto-routing preview keeps it open with its
  // own reference, and the window closes when the agent lets it go.
  void DropWindow() {
    if (_windows.empty()) return;
    std::size_t const which = _in.ConsumeIntegralInRange<std::size_t>(0, _windows.size() - 1);
    QORSimHostState& host = QORSimHost::State();
    if (host.currentWindow.GetPointer() == _windows[which].GetPointer()) host.currentWindow = nullptr;
    _windows.erase(_windows.begin() + static_cast<std::ptrdiff_t>(which));
  }

  // Breaches the host saw before the input broke anything are the
  // library's: they fail the input.
  void BreakOnPurpose() {
    if (_brokenOnPurpose) return;
    TakeLibraryBreaches(_violations);
    _brokenOnPurpose = true;
  }

  void ArmFault() {
    BreakOnPurpose();
    std::vector<std::string> const& services = QORInjectableServices();
    std::string const& service = services[_in.ConsumeIntegralInRange<std::size_t>(0, services.size() - 1)];
    // Mostly one of the next few calls; now and then one thousands ahead.
    long nth = _in.ConsumeIntegralInRange<long>(1, 6);
    if (nth == 6) nth = _in.ConsumeIntegralInRange<long>(6, 5000);
    QORSimFaults::Mode const mode = _in.ConsumeBool() ? QORSimFaults::Mode::Once : QORSimFaults::Mode::FromThenOn;
    // A kind test or a size has no failure: only answers.
    if (QORSimFaults::AfterFailure(service.c_str()) != QORSimAfterFailure::NoFailure) {
      QORSimFaults::FailCall(service.c_str(), nth, mode);
    }
  }

  // The host's error raised from one of the next calls of a service, or from
  // then on. It breaks no contract of the host: what the host sees after it
  // is still the library's doing, and the checked agent holds the agent to
  // what a raised error must leave.
  void ArmRaise() {
    std::vector<std::string> const& services = QORInjectableServices();
    std::string const& service = services[_in.ConsumeIntegralInRange<std::size_t>(0, services.size() - 1)];
    long nth = _in.ConsumeIntegralInRange<long>(1, 6);
    if (nth == 6) nth = _in.ConsumeIntegralInRange<long>(6, 5000);
    QORSimFaults::Mode const mode = _in.ConsumeBool() ? QORSimFaults::Mode::Once : QORSimFaults::Mode::FromThenOn;
    if (QORSimFaults::MayRaise(service.c_str()) && QORRaisesNotUndone().count(service) == 0) {
      QORSimFaults::RaiseCall(service.c_str(), nth, mode);
    }
  }

  // Runs a service call. The host's own error passes through the services
  // as it was raised, and `afterRaise` checks what the call left.
  template <class Call, class AfterRaise>
  void Guard(char const* what, Call&& call, AfterRaise&& afterRaise) {
    try {
      call();
    } catch (QORHostError const& error) {
      if (std::string(error.what()).rfind("host error raised by ", 0) == 0) {
        afterRaise();
        return;
      }
      _violations.push_back(std::string(what) + " raised the host's error: " + error.what());
    } catch (...) {
      _violations.push_back(std::string(what) + " raised an exception");
    }
  }

  void CallViewServices() {
    QORBaseUnknown_var const view = Pick();
    QORBaseUnknown_var const before = Pick();
    bool const owner = _in.ConsumeBool();
    QORBaseUnknown_var out = before;
    Guard(
        "a view service",
        [&] {
          HRESULT const status =
              owner ? QORRFLDifViewServices::GetViewOwner(view, out) : QORRFLDifViewServices::GetViewContext(view, out);
          if (status != S_OK && status != E_FAIL) _violations.emplace_back("a view service returned another status");
          if (status == E_FAIL && out != before) _violations.emplace_back("a failing view service wrote its output");
        },
        [&] {
          if (out != before) _violations.emplace_back("a view service wrote its output before the host's error");
        });
  }

  void CallMetadataServices() {
    QORBaseUnknown_var const model = Pick();
    switch (_in.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {
        QORListValQORIVrmParm_var first;
        QORListValQORIVrmParm_var second;
        QORIVrmParm_var const held(Pick());
        if (held) second.Append(held);
        Guard(
            "GetVrmParameters",
            [&] {
              QORRFLMetadataFrameServices::GetVrmParameters(model.GetPointer(), first, second);
              if (held && (second.Size() < 1 || second[1] != held)) {
                _violations.emplace_back("GetVrmParameters did not keep what the list held");
              }
            },
            [&] {
              if (first.Size() != 0 || second.Size() != (held ? 1 : 0)) {
                _violations.emplace_back("GetVrmParameters filled the lists before the host's error");
              }
            });
        break;
      }
      case 1: {
        char const* const name = Name();
        QORUnicodeString text("before");
        Guard(
            "GetVrmValueAsString",
            [&] {
              HRESULT const status = QORRFLMetadataFrameServices::GetVrmValueAsString(model.GetPointer(), name, text);
              if (status != S_OK && status != E_FAIL && status != E_INVALIDARG) {
                _violations.emplace_back("GetVrmValueAsString returned another status");
              }
              if (status != S_OK && text != QORUnicodeString("before")) {
                _violations.emplace_back("a failing GetVrmValueAsString wrote the text");
              }
            },
            [&] {
              if (text != QORUnicodeString("before")) {
                _violations.emplace_back("GetVrmValueAsString wrote the text before the host's error");
              }
            });
        break;
      }
      default: {
        QORBaseUnknown_var const object = Pick();
        auto* const frame = dynamic_cast<QORPLMMetaDataFrameModel*>(model.GetPointer());
        // What reached the host before its error stays written there.
        Guard(
            "SetModifiedAttributes",
            [&] {
              HRESULT const status = QORRFLMetadataFrameServices::SetModifiedAttributes(object, frame);
              if (status != S_OK && status != E_INVALIDARG) {
                _violations.emplace_back("SetModifiedAttributes returned another status");
              }
            },
            [] {});
        break;
      }
    }
  }

  FuzzedDataProvider& _in;
  std::vector<QORHandle<QORFrmWindow>> _windows;
  std::vector<QORBaseUnknown_var> _pool;
  bool _brokenOnPurpose = false;
  std::vector<std::string> _violations;
  std::unique_ptr<QORCheckedAgent> _agent;
  std::unique_ptr<QORCheckedAgent> _second;  // when two agents are alive at once
};

// The host's reports of breaches of its contract, as violations.
void TakeLibraryBreaches(std::vector<std::string>& violations) {
  for (std::string const& breach : QORSimLedger::TakeViolations()) {
    violations.push_back("the library broke the host's contract: " + breach);
  }
}

// What a capture's writer must give whatever the session: its header and
// one line per kept call, each an object whose brackets balance outside its
// strings.
// Gives the text, which the round trip replays.
std::string CheckCapture(QORLinkAgentCapture const& capture, std::vector<std::string>& violations) {
  std::string text;
  auto const append = [](char const* piece, std::size_t length, void* into) {
    static_cast<std::string*>(into)->append(piece, length);
  };
  if (capture.WriteJsonLines(append, &text) != S_OK) {
    violations.emplace_back("the capture could not be written");
    return std::string();
  }
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t const end = text.find('\n', start);
    if (end == std::string::npos) {
      violations.emplace_back("the capture's last line has no end");
      return text;
    }
    int depth = 0;
    bool inText = false;
    bool balanced = text[start] == '{' && text[end - 1] == '}';
    for (std::size_t i = start; i < end && balanced; ++i) {
      char const c = text[i];
      if (inText) {
        if (c == '\\') ++i;
        if (c == '"') inText = false;
        continue;
      }
      if (c == '"') inText = true;
      if (c == '{' || c == '[') ++depth;
      if (c == '}' || c == ']') --depth;
      if (depth < 0 || (depth == 0 && i + 1 < end)) balanced = false;
    }
    if (!balanced || depth != 0 || inText)
      violations.push_back("capture line " + std::to_string(lines + 1) + " is broken: " + text.substr(start, 200));
    ++lines;
    start = end + 1;
  }
  if (lines != capture.KeptEvents() + 1) {
    violations.push_back("the capture has " + std::to_string(lines) + " lines for " +
                         std::to_string(capture.KeptEvents()) + " kept calls");
  }
  return text;
}

#if TOLVARIN_FUZZ_ROUND_TRIP
// The replay's files as far as the round trip needs them: its trace, which
// the page reads back; the picture and the page are dropped.
class TraceOnlySink final : public replay::ReplaySink {
 public:
  void Trace(std::string_view bytes) override { _trace.append(bytes); }
  void Svg(std::string_view /*bytes*/) override {}
  void Page(std::string_view /*bytes*/) override {}
  void ReadTrace(std::function<void(std::string_view piece)> const& piece) override { piece(_trace); }

 private:
  std::string _trace;
};

// A capture's text with its object ids left out: a host may make an object
// where it released another, which the capture then names by the old id and
// the replay by a new one (the replay's own comparison matches the ids).
std::string WithoutIds(std::string const& text) {
  static constexpr std::string_view kObject = "{\"object\":";
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  for (std::size_t found = text.find(kObject); found != std::string::npos; found = text.find(kObject, at)) {
    out.append(text, at, found + kObject.size() - at);
    at = found + kObject.size();
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
  }
  out.append(text, at, std::string::npos);
  return out;
}

// The session replayed from its capture alone, each agent on its own (two
// agents of a session may be alive at once; every answer an agent had is in
// its own calls). The replay compares each call the replayed agent makes,
// with its inputs, the outputs it was left, its status and the host's error,
// and each operation's result, with the capture, and stops at the first
// difference: what the agent gave the host (the preview's points and
// directions among it) and gave back (statuses, points, raised errors) is
// the same bit for bit, or the session fails. A whole recording of one agent
// must also give back its own capture byte for byte, but for object ids.
void RoundTrip(std::string const& text, std::vector<std::string>& violations) {
  try {
    replay::Capture const whole = replay::ParseCapture(text);
    std::vector<std::uint32_t> agents;
    for (replay::CaptureEvent const& event : whole.events) {
      if (std::find(agents.begin(), agents.end(), event.agent) == agents.end()) agents.push_back(event.agent);
    }
    for (std::uint32_t const agent : agents) {
      replay::Capture one;
      one.version = whole.version;
      for (replay::CaptureEvent const& event : whole.events) {
        if (event.agent == agent) one.events.push_back(event);
      }
      one.kept = one.recorded = one.events.size();
      std::string again;
      replay::ReplayOptions options;
      if (agents.size() == 1) options.capture = &again;
      TraceOnlySink sink;
      static_cast<void>(replay::ReplayCaptureInto(one, options, sink));
      if (agents.size() == 1 && WithoutIds(again) != WithoutIds(text)) {
        violations.push_back("the session's capture replays to another capture: " + again.substr(0, 400));
      }
    }
  } catch (replay::CaptureMismatch const& mismatch) {
    violations.push_back(mismatch.Describe("the session's capture"));
  } catch (replay::ScenarioError const& error) {
    violations.push_back(std::string("the session's capture does not replay: ") + error.what());
  }
  // What the replay's host saw is no part of the session's contract.
  static_cast<void>(QORSimLedger::TakeViolations());
}
#endif

[[noreturn]] void Report(std::vector<std::string> const& violations) {
  std::fprintf(stderr, "agent_api_fuzzer: %zu violation(s)\n", violations.size());
  for (std::string const& violation : violations) std::fprintf(stderr, "  %s\n", violation.c_str());
  std::fflush(stderr);
  std::abort();
}

// Which sessions are replayed from their capture: one input in
// kRoundTripEvery, by a hash of its bytes (FNV-1a), so that a corpus is
// replayed the same way in every build; every one with
// TOLVARIN_FUZZ_ROUND_TRIP_ALL=1 in the environment, none with
// TOLVARIN_FUZZ_ROUND_TRIP_NONE=1 (for replays of inputs whose round trip the
// exploring build has already made). A round trip writes and
// reads the whole recording several times (each number printed and parsed):
// about thirty times a session's own cost. One in 64 slows the fast build's
// exploring about 1.5 times (one in 32, about 2 times).
constexpr std::uint32_t kRoundTripEvery = 64;

bool RoundTrips(std::uint8_t const* data, std::size_t size) {
  if (TOLVARIN_FUZZ_ROUND_TRIP == 0) return false;
  static auto const set = [](char const* name) {
    char const* const value = std::getenv(name);
    return value != nullptr && std::string(value) == "1";
  };
  static bool const none = set("TOLVARIN_FUZZ_ROUND_TRIP_NONE");
  static bool const all = set("TOLVARIN_FUZZ_ROUND_TRIP_ALL");
  if (none) return false;
  if (all) return true;
  std::uint32_t hash = 2166136261u;
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 16777619u;
  return hash % kRoundTripEvery == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static bool const accepted = [] {
    QORAcceptHostDirectionCodes({std::begin(kOddDirections), std::end(kOddDirections)});
    return true;
  }();
  static_cast<void>(accepted);
  QORSimHost::Reset();
  long const live = QORSimLedger::LiveObjects();
  std::vector<std::string> violations;
  bool brokenOnPurpose = false;
  // A flight recorder on every agent of the session, small enough to wrap
  // and to outgrow the room of its calls; a whole recording, with as little
  // room, where the session is replayed from its capture.
  bool const roundTrip = RoundTrips(data, size);
  QORLinkAgentCapture capture(roundTrip ? 0 : 3, 4);
  {
    QORLinkAgentCapture::Recording const recording(capture);
    FuzzedDataProvider in(data, size);
    Session session(in);
    session.Run();
    violations = session.Violations();
    brokenOnPurpose = session.HostBrokenOnPurpose();
  }
  std::string const text = CheckCapture(capture, violations);
  QORSimHost::Reset();
  // What the host reported once the input broke its contract on purpose is
  // the input's doing, and forgotten so that it does not pile up over the
  // run; anything else is the library's.
  if (brokenOnPurpose) {
    static_cast<void>(QORSimLedger::TakeViolations());
  } else {
    TakeLibraryBreaches(violations);
  }
#if TOLVARIN_FUZZ_ROUND_TRIP
  if (roundTrip && violations.empty() && !text.empty()) RoundTrip(text, violations);
#endif
  long const left = QORSimLedger::LiveObjects() - live;
  if (left != 0) violations.push_back(std::to_string(left) + " object(s) still alive once the scene is torn down");
  if (!violations.empty()) Report(violations);
  return 0;
}
