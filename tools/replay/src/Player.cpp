/*
 * Plays a scenario script step by step against a QORRFLPLMLinkAgentObject in the simulated host
 * and turns each step into a JSON line plus a drawing frame. A Session resets the host, builds the
 * world and then a Player. The Player performs a step, catches what it throws, and records the
 * agent, its preview and the auto-route feeds afterwards. Finish destroys an agent still alive,
 * reads the drawing space, tears everything down and checks that no object is left over. The host,
 * its journal and its ledger are reached through static calls, so sessions must not overlap.
 */
#include "Player.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include "DecisionTrace.h"
#include "Names.h"
#include "QORDialog.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "Scene.h"
#include "TraceText.h"
#include "qorsim/QORSimAutoRoutePreview.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimLedger.h"
#include "qorsim/QORSimPreviewChanges.h"
#include "qorsim/QORSimScenes.h"

namespace replay {

// A direction without a name in kDirectionNames is written as its number, so an unexpected value
// still shows in the trace.
OrderedJson DirectionJson(std::uint32_t direction) {
  if (char const* name = NameOf(kDirectionNames, direction)) return name;
  return direction;
}

namespace {

// A point is the array [x, y]. Going through Number keeps a NaN or infinite coordinate readable,
// as in [1.5, "NaN"], where plain JSON has no such number.
OrderedJson PointJson(Point const& point) { return OrderedJson::array({Number(point.x), Number(point.y)}); }
OrderedJson PointJson(QORMathPoint2D const& point) { return PointJson(Point{point.GetX(), point.GetY()}); }
Point FromHost(QORMathPoint2D const& point) { return Point{point.GetX(), point.GetY()}; }

// Gives the name from kStatusNames, or the raw number when the table has none.
OrderedJson StatusJson(HRESULT status) {
  if (char const* name = NameOf(kStatusNames, status)) return name;
  return status;
}

OrderedJson SnappingModeJson(int mode) {
  if (char const* name = NameOf(kSnappingModeNames, mode)) return name;
  return mode;
}

// An empty id stands for no object and becomes null rather than an empty string.
OrderedJson IdJson(std::string const& id) { return id.empty() ? OrderedJson(nullptr) : OrderedJson(id); }

// A null path gives null and a path without elements gives [], so the trace keeps the two apart.
OrderedJson PathJson(PathDesc const& path) {
  if (path.isNull) return nullptr;
  OrderedJson elements = OrderedJson::array();
  for (std::string const& id : path.elements) elements.push_back(id);
  return elements;
}

char const* WindowKindName(WindowKind kind) {
  char const* name = NameOf(kWindowKindNames, kind);
  return name != nullptr ? name : "none";
}

// An optional that is not set leaves its key out altogether, which is how HostJson lists just what
// a host description changes.
template <class T, class Convert>
void Put(OrderedJson& json, char const* key, std::optional<T> const& value, Convert convert) {
  if (value) json[key] = convert(*value);
}

// The changes a host description makes, in the scenario's own terms.
OrderedJson HostJson(HostDesc const& host) {
  OrderedJson json = OrderedJson::object();
  auto const same = [](auto value) { return OrderedJson(value); };
  auto const number = [](auto value) { return Number(static_cast<double>(value)); };
  // Writes the byte as a number and not as true or false, so a flag of 2 shows as 2.
  auto const flag = [](unsigned char value) { return OrderedJson(static_cast<unsigned>(value)); };
  Put(json, "layout", host.layout, same);
  Put(json, "window", host.window, [](WindowDesc const& w) { return OrderedJson(WindowKindName(w.kind)); });
  Put(json, "snapToGrid", host.snapToGrid, flag);
  Put(json, "snapToGridStatus", host.snapToGridStatus, StatusJson);
  Put(json, "autoRoutingForNewConnection", host.autoRoutingForNewConnection, flag);
  Put(json, "autoRoutingStatus", host.autoRoutingStatus, StatusJson);
  Put(json, "straightConnectionByDefault", host.straightConnectionByDefault, flag);
  Put(json, "use3DViewpoint", host.use3DViewpoint, flag);
  Put(json, "flitfMode", host.flitfMode, flag);
  Put(json, "gridPitch", host.gridPitch, number);
  Put(json, "viewPositionX", host.viewPositionX, number);
  Put(json, "viewPositionY", host.viewPositionY, number);
  Put(json, "sheetScaleX", host.sheetScaleX, number);
  Put(json, "sheetScaleY", host.sheetScaleY, number);
  Put(json, "sheetOffsetX", host.sheetOffsetX, number);
  Put(json, "sheetOffsetY", host.sheetOffsetY, number);
  Put(json, "lengthTolerance", host.lengthTolerance, number);
  Put(json, "heightSnapGuard", host.heightSnapGuard, number);
  Put(json, "toleranceReportsError", host.toleranceReportsError, same);
  // The key is left out when there are no faults, like the unset settings above.
  if (!host.faults.empty()) {
    OrderedJson faults = OrderedJson::array();
    for (FaultDesc const& fault : host.faults) {
      // In nlohmann's initializer lists, a list of pairs that each begin with a string becomes an
      // object. The argument and result braces further down rely on the same rule.
      faults.push_back(
          {{"service", fault.service}, {"nth", fault.nth}, {"mode", NameOf(kFaultModeNames, fault.fromThenOn)}});
    }
    json["faults"] = faults;
  }
  return json;
}

// The arguments of a step as the player passes them, defaults filled in, one
// overload per step kind; a step without arguments gives {}.
OrderedJson ArgsOf(ConstructStep const& s) {
  return {{"identifier", s.identifier}, {"text", s.text}, {"behaviour", s.behaviour}};
}

OrderedJson ArgsOf(SetStraightRouteModeStep const& s) {
  return {{"straight", s.straight},
          {"angled", s.angled},
          {"angle", s.angle},
          {"heightSnap", s.heightSnap},
          {"snappingMode", SnappingModeJson(s.snappingMode)},
          {"upperTolerance", Number(s.upperTolerance)},
          {"lowerTolerance", Number(s.lowerTolerance)}};
}

OrderedJson ArgsOf(SetOriginStep const& s) {
  return {{"x", Number(static_cast<double>(s.x))},
          {"y", Number(static_cast<double>(s.y))},
          {"viewMode", s.viewMode},
          {"firstPoint", s.firstPoint},
          {"object", IdJson(s.object)},
          {"add", s.add}};
}

OrderedJson ArgsOf(SetOriginFromPathStep const& s) {
  return {{"path", PathJson(s.path)},
          {"positionFlag", s.positionFlag},
          {"position", PointJson(s.position)},
          {"viewMode", s.viewMode}};
}

OrderedJson ArgsOf(UpdateRepresentedRouteStep const& s) { return {{"route", IdJson(s.route)}}; }

OrderedJson ArgsOf(PointerStep const& s) {
  // The coordinates are written only when the step has some, but "over" is written in either case,
  // as null when no path lies under the pointer.
  OrderedJson json = {{"event", NameOf(kPointerEventNames, s.event)}};
  if (s.atCount > 0) {
    OrderedJson at = OrderedJson::array();
    for (std::size_t i = 0; i < s.atCount; ++i) at.push_back(Number(s.at[i]));
    json["at"] = at;
  }
  json["over"] = PathJson(s.over);
  return json;
}

OrderedJson ArgsOf(ModifyLastPointStep const& s) { return {{"point", PointJson(s.point)}}; }

OrderedJson ArgsOf(GetPointsForOrthoModeStep const& s) {
  OrderedJson initial = OrderedJson::array();
  for (Point const& point : s.initial) initial.push_back(PointJson(point));
  return {{"initial", initial}};
}

OrderedJson ArgsOf(HostStep const& s) { return HostJson(*s.host); }

OrderedJson ArgsOf(PrecheckPathStep const& s) { return {{"path", PathJson(s.path)}}; }

OrderedJson ArgsOf(CheckPathStep const& s) { return {{"path", PathJson(s.path)}, {"value", s.value}}; }

// Overload resolution prefers the exact non-template overloads above, so this one takes just the
// step kinds that have none. A new step kind with arguments needs its own overload, or the trace
// shows {} for it without a build error.
template <class Step>
OrderedJson ArgsOf(Step const& /*step*/) {
  return OrderedJson::object();
}

OrderedJson ArgsJson(StepAction const& action) {
  return std::visit([](auto const& step) { return ArgsOf(step); }, action);
}

// The notification a pointer step hands over: the event it names, or none.
QORHandle<QORNotification> NotificationOf(PointerStep const& s) {
  // An indication reads two coordinates, an intersection three, and a mouse event two narrowed to
  // float. NoEvent hands over a notification object without an event, whereas NullNotification
  // leaves the switch and gives a null handle, so the agent meets both cases.
  switch (s.event) {
    case PointerEvent::Indication: return qorsim::MakeIndicationNotification(s.at[0], s.at[1]);
    case PointerEvent::Intersection: return qorsim::MakeIntersectionNotification(s.at[0], s.at[1], s.at[2]);
    case PointerEvent::Mouse:
      return qorsim::MakeMouseNotification(static_cast<float>(s.at[0]), static_cast<float>(s.at[1]));
    case PointerEvent::NoEvent: return qorsim::MakeEmptyNotification();
    case PointerEvent::NullNotification: break;
  }
  return QORHandle<QORNotification>();
}

// A scenario's world: its scene in the simulated host, and the command the
// player drives the agent for.
class SceneWorld final : public PlayWorld {
 public:
  // The command is made once and handed out for each pointer step, so the agent sees the same
  // command object throughout a scenario.
  explicit SceneWorld(SceneDesc const& desc) : _scene(desc), _command(qorsim::MakeCommand()) {}
  QORBaseUnknown_var Object(std::string const& id) const override { return _scene.Object(id); }
  std::string NameOf(QORBaseUnknown const* object) const override { return _scene.NameOf(object); }
  QORHandle<QORPathElement> MakePath(PathDesc const& path) const override { return _scene.MakePath(path); }
  void ApplyHost(HostDesc const& host) override { _scene.ApplyHost(host); }
  std::vector<QORSimAutoRoutePreview*> AutoRoutePreviews() const override { return _scene.AutoRoutePreviews(); }
  QORCommand* Command(PointerStep const& /*step*/) override { return _command.GetPointer(); }
  QORHandle<QORNotification> Notification(PointerStep const& step) override { return NotificationOf(step); }

 private:
  Scene _scene;
  QORHandle<QORCommand> _command;
};

// Runs the steps in order and keeps what must last from one to the next: the agent, the decision
// records, the preview last written and the auto-route updates already reported.
class Player {
 public:
  Player(PlayWorld& scene, PlayOptions const& options) : _scene(scene), _options(options) {}
  // Construct gives the agent the address of this object's _decisions, so a Player has to stay
  // where it was built.
  Player(Player const&) = delete;
  Player& operator=(Player const&) = delete;

  // Steps count from 1. After a script of three steps, the implicit destroy step in Finish is
  // number 4.
  TraceStep Next(Step const& step) { return RunStep(++_steps, step.op, step.note, step.action, false); }

  // The agent still alive at the end, destroyed in a step of its own.
  std::optional<TraceStep> Finish() {
    // No step is added when the script has destroyed the agent itself or when construction failed.
    if (!_agent) return std::nullopt;
    return RunStep(++_steps, "destroy", "", DestroyStep{}, true);
  }

 private:
  TraceStep RunStep(std::size_t number, std::string const& op, std::string const& note, StepAction const& action,
                    bool implicit) {
    // The keys come out in the order they are first set here, since the line is ordered JSON.
    // Moving an assignment therefore changes the layout of the trace.
    TraceStep step;
    step.op = op;
    OrderedJson& line = step.line;
    line["step"] = number;
    line["op"] = op;
    if (implicit) line["implicit"] = true;
    if (!note.empty()) line["note"] = note;
    line["args"] = ArgsJson(action);
    // The journal and the pointer position belong to one step. Clearing both first keeps a step
    // that sets neither from showing those of the step before.
    QORSimJournal::Clear();
    _pointer.reset();
    OrderedJson result;
    // The clock covers Perform alone and not the recording below, so the reported times measure
    // the agent's work and not the trace's.
    auto const start = std::chrono::steady_clock::now();
    try {
      // Whatever is thrown becomes part of the line and the replay goes on with the next step. The
      // result then stays null, so such a line has no "result" key.
      result = Perform(action);
    } catch (std::exception const& error) {
      line["exception"] = error.what();
    } catch (...) {
      line["exception"] = "an exception of unknown type";
    }
    if (_options.stepMilliseconds != nullptr) {
      std::chrono::duration<double, std::milli> const spent = std::chrono::steady_clock::now() - start;
      _options.stepMilliseconds->push_back(spent.count());
    }
    // Copied before StepDone and Record, which may call the host themselves, so the journal shows
    // only what the step caused.
    OrderedJson journal = JournalJson();
    _scene.StepDone(number);
    if (!result.is_null()) line["result"] = result;
    line["why"] = _decisions.Take();
    {
      // The optional makes the scope conditional: the Unarmed object exists only if the world asks
      // for it, and it ends at the closing brace, so it covers the reads in Record and nothing
      // after them.
      std::optional<QORSimFaults::Unarmed> unarmed;
      if (_scene.ReadsUnarmed()) unarmed.emplace();
      Record(step);
    }
    // Taken after Record, so breaches reported by the step, by StepDone or by the recording itself
    // land on this line and do not leak into the next.
    RecordBreaches(line);
    if (_options.journal) line["journal"] = journal;
    QORSimJournal::Clear();
    return step;
  }

  // Host and construct steps come first because they must work without an agent. A null return
  // means that the call had nothing to report.
  OrderedJson Perform(StepAction const& action) {
    if (std::holds_alternative<HostStep>(action)) {
      _scene.ApplyHost(*std::get<HostStep>(action).host);
      return nullptr;
    }
    if (std::holds_alternative<ConstructStep>(action)) return Construct(std::get<ConstructStep>(action));
    // The parser has checked the order of the steps; a construct step that
    // threw leaves no agent, and what needs one is skipped.
    if (!_agent) return {{"skipped", "no agent: the construct step failed"}};
    // The visit is compiled for each alternative of StepAction, so a new step kind needs a Do
    // overload before this builds. That is also why the host and construct kinds have overloads
    // that are never reached.
    return std::visit([&](auto const& step) { return Do(step); }, action);
  }

  // One step on the agent, by step kind: what the step's call returned, or
  // null when it returns nothing.
  OrderedJson Do(SetStraightRouteModeStep const& s) {
    _agent->SetStraightRouteMode(s.straight, s.angled, s.angle, s.heightSnap,
                                 static_cast<QORRFLPLMLinkAgentObject::LinkAgentSnappingMode>(s.snappingMode),
                                 s.upperTolerance, s.lowerTolerance);
    return nullptr;
  }

  OrderedJson Do(SetOriginStep const& s) {
    _agent->SetOrigin(s.x, s.y, s.viewMode, s.firstPoint, _scene.Object(s.object), s.add);
    return nullptr;
  }

  OrderedJson Do(SetOriginFromPathStep const& s) {
    // The handle holds the path for the length of the call, as the agent is given only a raw
    // pointer.
    QORHandle<QORPathElement> const path = _scene.MakePath(s.path);
    _agent->SetOrigin(path.GetPointer(), s.positionFlag, QORMathPoint2D(s.position.x, s.position.y), s.viewMode);
    return nullptr;
  }

  OrderedJson Do(UpdateRepresentedRouteStep const& s) {
    QORBaseUnknown_var const route = _scene.Object(s.route);
    return {{"status", StatusJson(_agent->UpdateRepresentedRoute(route.GetPointer()))}};
  }

  OrderedJson Do(ModifyLastPointStep const& s) {
    _agent->ModifyLastPointOfRubberBand(QORMathPoint2D(s.point.x, s.point.y));
    return nullptr;
  }

  OrderedJson Do(ResetAgentStep const& /*step*/) { return {{"status", StatusJson(_agent->ResetAgent())}}; }

  OrderedJson Do(GetLastPointStep const& /*step*/) {
    return {{"point", PointJson(_agent->GetLastPointOfRubberBand())}};
  }

  OrderedJson Do(GetPointsForOrthoModeStep const& s) {
    // The list goes both ways: it starts with the step's initial points, the agent works on it,
    // and the result is the whole list afterwards, initial points included if the agent left them
    // in.
    QORListValQORMathPoint2D points;
    for (Point const& point : s.initial) points.Append(QORMathPoint2D(point.x, point.y));
    _agent->GetPointsForOrthoMode(points);
    OrderedJson list = OrderedJson::array();
    for (QORMathPoint2D const& point : points) list.push_back(PointJson(point));
    return {{"points", list}};
  }

  OrderedJson Do(DestroyStep const& /*step*/) {
    // Releases the player's handle. From here on _agent tests false, so Record writes null for the
    // agent and the preview, and Finish adds no second destroy step.
    _agent = nullptr;
    return nullptr;
  }

  OrderedJson Do(PrecheckPathStep const& s) {
    QORHandle<QORPathElement> const path = _scene.MakePath(s.path);
    // The returned pointer is only compared and never followed, so the trace tells whether the
    // agent passed on the same path, another one or none.
    QORPathElement* returned = _agent->PrecheckPath(path.GetPointer());
    return {{"precheckPath", returned == nullptr             ? "null"
                             : returned == path.GetPointer() ? "the path"
                                                             : "another path"}};
  }

  OrderedJson Do(CheckPathStep const& s) {
    QORHandle<QORPathElement> const path = _scene.MakePath(s.path);
    QORPathElement* returned = _agent->CheckPath(path.GetPointer(), s.value);
    return {{"checkPath", returned == nullptr ? "null" : returned == path.GetPointer() ? "the path" : "another path"}};
  }

  // Host and construct steps never reach here (Perform takes them first).
  OrderedJson Do(HostStep const& /*step*/) { return nullptr; }
  OrderedJson Do(ConstructStep const& /*step*/) { return nullptr; }

  OrderedJson Construct(ConstructStep const& s) {
    // The handle is assigned only once the constructor has returned. If it throws, RunStep records
    // the exception and _agent is left as it was.
    _agent = QORMake<QORRFLPLMLinkAgentObject>(QORString(s.unused.c_str()), QORString(s.identifier), s.text.c_str(),
                                               s.behaviour);
    // The sink can be set only on a finished object, so decisions made inside the constructor do
    // not reach _decisions.
    QORRFLPLMLinkAgentProbe(*_agent).SetDecisionSink(&_decisions);
    return nullptr;
  }

  // The host's dialog engine: the path under the pointer goes through
  // PrecheckPath, then the notification through DecodeNotification.
  OrderedJson Do(PointerStep const& s) {
    OrderedJson result = OrderedJson::object();
    // Without a path under the pointer PrecheckPath is not called, and the result has neither
    // "precheckPath" nor "targetAfterPrecheck".
    if (!s.over.isNull) {
      QORHandle<QORPathElement> const path = _scene.MakePath(s.over);
      QORPathElement* returned = _agent->PrecheckPath(path.GetPointer());
      result["precheckPath"] = returned == nullptr             ? "null"
                               : returned == path.GetPointer() ? "the path"
                                                               : "another path";
      // Read between the two calls, because DecodeNotification may change the target again and the
      // state that Record sees later would hide this one.
      result["targetAfterPrecheck"] = ObjectJson(QORRFLPLMLinkAgentProbe(*_agent).TargetObject().GetPointer());
    }
    QORHandle<QORNotification> const notification = _scene.Notification(s);
    void* decoded = _agent->DecodeNotification(_scene.Command(s), notification.GetPointer());
    // GetDecodeResult is asked after the call, so the comparison is with the result as
    // DecodeNotification left it.
    result["decodeNotification"] = decoded == _agent->GetDecodeResult() ? "the base agent's result" : "another value";
    // Where the agent read the pointer, drawn in the pictures: what its
    // acquisition recorded, none when the notification gave no position.
    _pointer = _decisions.AcquiredPosition();
    return result;
  }

  // A scene object by its name; another live object by its class.
  OrderedJson ObjectJson(QORBaseUnknown const* object) const {
    // This calls IsA on an object the scene cannot name, so the pointer must be to a live object.
    // For pointers that may have outlived their object, use IdentityJson.
    if (object == nullptr) return nullptr;
    std::string name = _scene.NameOf(object);
    if (!name.empty()) return name;
    return std::string("(") + object->IsA() + ")";
  }

  static OrderedJson JournalJson() {
    OrderedJson entries = OrderedJson::array();
    for (QORSimJournalEntry const& entry : QORSimJournal::Entries()) {
      entries.push_back({{"service", entry.service}, {"args", entry.args}});
    }
    return entries;
  }

  // The key is present only when something was reported. AddTeardownBreaches and CollectBreaches
  // test for the key and count on that.
  void RecordBreaches(OrderedJson& line) {
    std::vector<std::string> const breaches = QORSimLedger::TakeViolations();
    if (!breaches.empty()) line["hostContractBreaches"] = breaches;
  }

  void Record(TraceStep& step) {
    Frame& frame = step.frame;
    frame.pointer = _pointer;
    OrderedJson& line = step.line;
    // Both keys are set to null first, so they are present and in the same place on each line,
    // with or without an agent.
    line["agent"] = nullptr;
    line["preview"] = nullptr;
    if (_agent) {
      line["agent"] = AgentJson(frame);
      line["preview"] = PreviewJson(frame);
    }
    // Once a line shows no preview, there is no earlier list to refer back to. Zero makes the next
    // preview be written whole.
    if (!frame.hasPreview) _heldPreview = 0;
    line["autoRoute"] = AutoRouteJson(frame);
  }

  OrderedJson AgentJson(Frame& frame) const {
    // The frame gets the few values the pictures need, while the JSON gets the fields that
    // ForEachField reports, so a field added there shows up in the trace without a change here.
    QORRFLPLMLinkAgentProbe const agent(*_agent);
    frame.agentAlive = true;
    frame.origin = FromHost(agent.OriginPoint());
    frame.originSide = agent.OriginSide();
    frame.originSet = agent.OriginSet() != 0;
    frame.rubberBandEnd = FromHost(agent.RubberBandEnd());
    frame.targetSide = agent.TargetSide();
    OrderedJson json = OrderedJson::object();
    agent.ForEachField([&](char const* name, auto const& value, auto kind) { FieldJson(json, name, value, kind); });
    return json;
  }

  // One field of the agent, shown as its kind says; the preview has a line
  // of its own.
  template <class T, QORLinkAgentFieldKind kKind>
  void FieldJson(OrderedJson& json, char const* name, T const& value,
                 std::integral_constant<QORLinkAgentFieldKind, kKind> /*kind*/) const {
    // The kind arrives as a type, so the choice is made at compile time. It has to be, since the
    // branches do not all compile for each T: GetPointer, for one, does not exist on an integer. A
    // kind without a branch stops the build at the static_assert.
    if constexpr (kKind == QORLinkAgentFieldKind::Point) {
      json[name] = PointJson(value);
    } else if constexpr (kKind == QORLinkAgentFieldKind::Object) {
      json[name] = ObjectJson(value.GetPointer());
    } else if constexpr (kKind == QORLinkAgentFieldKind::Direction) {
      json[name] = DirectionJson(value);
    } else if constexpr (kKind == QORLinkAgentFieldKind::Integer) {
      json[name] = value;
    } else if constexpr (kKind == QORLinkAgentFieldKind::Number) {
      json[name] = Number(static_cast<double>(value));
    } else if constexpr (kKind == QORLinkAgentFieldKind::Presence) {
      json[name] = value != nullptr;
    } else if constexpr (kKind == QORLinkAgentFieldKind::SnappingMode) {
      json[name] = SnappingModeJson(value);
    } else {
      static_assert(kKind == QORLinkAgentFieldKind::Preview, "every kind is shown");
    }
  }

  // The preview as the trace writes it: against the previous line's, each
  // list as its new first items, a run that line held and what follows
  // (Trace.h), read from what the preview changed since then, so that a step
  // costs what it changed. A line keeps at least kKeptPointsElided items of
  // a list or writes it whole (TraceText.h).
  OrderedJson PreviewJson(Frame& frame) {
    QORPolylinePreviewWrapper const* preview = QORRFLPLMLinkAgentProbe(*_agent).Preview();
    if (preview == nullptr) return nullptr;
    frame.hasPreview = true;
    QORPolylinePreviewChanges const changes(*preview);
    // The lists may refer to the previous line only if that line wrote this same preview. A
    // different serial, or 0 after a line without a preview, makes both lists be written whole.
    bool const held = _heldPreview == changes.Serial();
    OrderedJson json = {{"type", preview->MyType()},
                        {"visible", preview->GetVisibility()},
                        {"straightRouteMode", preview->GetStraightRouteMode()},
                        {"startObject", ObjectJson(preview->GetStartObject().GetPointer())},
                        {"endObject", ObjectJson(preview->GetEndObject().GetPointer())}};
    frame.preview = Kept<PreviewPoint>(changes.Points(), held, [&](std::size_t i) {
      int direction = 0;
      // PointAt returns the position and fills in the direction through its second argument.
      QORMathPoint2D const at = changes.PointAt(i, direction);
      return PreviewPoint{FromHost(at), direction};
    });
    WriteList(json, "points", frame.preview, [](PreviewPoint const& point) -> OrderedJson {
      return {{"at", PointJson(point.at)}, {"direction", DirectionJson(static_cast<std::uint32_t>(point.direction))}};
    });
    frame.orthoMode =
        Kept<Point>(changes.OrthoMode(), held, [&](std::size_t i) { return FromHost(changes.OrthoModeAt(i)); });
    WriteList(json, "orthoMode", frame.orthoMode, [](Point const& point) { return PointJson(point); });
    // Later changes are counted from this mark, so it must come after both lists have been read.
    // Marking earlier would lose changes that no line has written yet.
    changes.Mark();
    _heldPreview = changes.Serial();
    return json;
  }

  // A list is now its first head items, then a run that stood at keptFrom in the previous list,
  // then the rest. With size 100, head 2, keptFrom 5 and kept 90, items 0 and 1 go to head, old
  // items 5 to 94 are only referred to, and items 92 to 99 go to added: 10 reads, not 100. If the
  // preview is not held or the run is too short, tail stays 0 and all 100 go to added.
  template <class T, class Read>
  static KeptList<T> Kept(QORPolylinePreviewChanges::List const& list, bool held, Read read) {
    KeptList<T> kept;
    std::size_t head = 0;
    std::size_t tail = 0;
    if (held && list.kept >= kKeptPointsElided) {
      kept.keptFrom = list.keptFrom;
      kept.kept = list.kept;
      head = list.head;
      tail = list.head + list.kept;
    }
    kept.head.reserve(head);
    for (std::size_t i = 0; i < head; ++i) kept.head.push_back(read(i));
    // This needs head plus kept to be at most size, since the subtraction is unsigned.
    kept.added.reserve(list.size - tail);
    for (std::size_t i = tail; i < list.size; ++i) kept.added.push_back(read(i));
    return kept;
  }

  // `name` whole, or as "<name>Head", "<name>KeptFrom", "<name>Kept" and
  // "<name>Added", the first two only when not empty or 0.
  template <class T, class Convert>
  static void WriteList(OrderedJson& json, std::string const& name, KeptList<T> const& list, Convert convert) {
    auto const items = [&convert](std::vector<T> const& from) {
      OrderedJson array = OrderedJson::array();
      for (T const& item : from) array.push_back(convert(item));
      return array;
    };
    // A kept count of 0 marks a list written whole, and an empty list then appears as []. In the
    // example at Kept, "points" would instead become "pointsHead" with 2 items, "pointsKeptFrom"
    // 5, "pointsKept" 90 and "pointsAdded" with 8 items.
    if (list.kept == 0) {
      json[name] = items(list.added);
      return;
    }
    if (!list.head.empty()) json[name + "Head"] = items(list.head);
    if (list.keptFrom > 0) json[name + "KeptFrom"] = list.keptFrom;
    json[name + "Kept"] = list.kept;
    json[name + "Added"] = items(list.added);
  }

  // What the FL editors' auto-routing previews received during the step.
  // Their object pointers are identities only: named, never called.
  OrderedJson AutoRouteJson(Frame& frame) {
    OrderedJson feeds = OrderedJson::array();
    std::vector<QORSimAutoRoutePreview*> const previews = _scene.AutoRoutePreviews();
    // Previews that are new since the last step start at 0 updates seen, and the others keep their
    // count. Counts go by position, so a preview must keep its place in the list from step to
    // step.
    _autoRouteSeen.resize(previews.size(), 0);
    for (std::size_t i = 0; i < previews.size(); ++i) {
      auto const& updates = previews[i]->GetUpdates();
      // Starts after the updates already reported. If 3 were seen and the preview now has 5, this
      // step reports the ones at index 3 and 4.
      for (std::size_t u = _autoRouteSeen[i]; u < updates.size(); ++u) {
        QORSimAutoRoutePreview::Update const& update = updates[u];
        Point const origin{static_cast<double>(update.originX), static_cast<double>(update.originY)};
        Point const target{static_cast<double>(update.targetX), static_cast<double>(update.targetY)};
        frame.autoRoute.push_back(AutoRouteFeed{origin, update.originSide, target, update.targetSide});
        feeds.push_back({{"origin", IdentityJson(update.origin)},
                         {"originPoint", PointJson(origin)},
                         {"originSide", DirectionJson(update.originSide)},
                         {"target", IdentityJson(update.target)},
                         {"targetPoint", PointJson(target)},
                         {"targetSide", DirectionJson(update.targetSide)}});
      }
      _autoRouteSeen[i] = updates.size();
    }
    return feeds;
  }

  // Looks the pointer up by its address alone, so it also serves for an object that may be gone.
  // Unlike ObjectJson it cannot give a class, only a fixed text.
  OrderedJson IdentityJson(QORBaseUnknown const* object) const {
    if (object == nullptr) return nullptr;
    std::string name = _scene.NameOf(object);
    return name.empty() ? OrderedJson("(an object outside the scene)") : OrderedJson(name);
  }

  // Held by reference, so the world must outlive the player. The options are copied, but the
  // vector behind stepMilliseconds still belongs to the caller.
  PlayWorld& _scene;
  PlayOptions _options;
  DecisionTrace _decisions;  // before the agent, which reports to it until it goes
  QORHandle<QORRFLPLMLinkAgentObject> _agent;
  // Where the agent read the pointer in the current step. It is empty for other step kinds and
  // when the step threw before the position was read.
  std::optional<Point> _pointer;
  // For each auto-routing preview, how many of its updates earlier lines have already reported.
  std::vector<std::size_t> _autoRouteSeen;
  std::size_t _steps = 0;
  unsigned long long _heldPreview = 0;  // the serial of the preview the last line wrote, 0 for none
};

// Reads the host's state as it is at the moment of the call, so it must run before the host is
// reset. If a host step changes the grid pitch during the script, the last value counts.
DrawingSpace CaptureSpace() {
  QORSimHostState const& state = QORSimHost::State();
  DrawingSpace space;
  space.gridPitch = static_cast<double>(state.gridPitch);
  space.scaleX = state.sheetToView.scaleX;
  space.scaleY = state.sheetToView.scaleY;
  space.offsetX = state.sheetToView.offsetX;
  space.offsetY = state.sheetToView.offsetY;
  space.snapToGrid = state.settings.snapToGrid;
  return space;
}

}  // namespace

// What the host reported once the scene was torn down (a window closed with
// a registration outstanding) goes to the last step, which left it so.
void AddTeardownBreaches(std::vector<TraceStep>& steps, std::vector<std::string> const& breaches) {
  // With no step to attach them to, the reports are dropped.
  if (breaches.empty() || steps.empty()) return;
  OrderedJson& line = steps.back().line;
  // The last step may already have breaches of its own. The new ones are appended to them, and the
  // suffix tells them apart.
  if (!line.contains("hostContractBreaches")) line["hostContractBreaches"] = OrderedJson::array();
  for (std::string const& breach : breaches) line["hostContractBreaches"].push_back(breach + " (at teardown)");
}

namespace {

void CollectBreaches(OrderedJson const& line, std::vector<std::string>& breaches) {
  auto const found = line.find("hostContractBreaches");
  if (found == line.end()) return;
  for (OrderedJson const& breach : *found) {
    breaches.push_back("step " + line["step"].dump() + ": " + breach.get<std::string>());
  }
}

void CollectBreaches(Trace& trace) {
  for (TraceStep const& step : trace.steps) CollectBreaches(step.line, trace.breaches);
}

}  // namespace

// The scene and the player live here, in the order they must go: the player
// (its agent, command and decision records) before the scene.
struct Session::State {
  // Members are destroyed in reverse order of declaration, so the world has to stay declared
  // first.
  std::unique_ptr<PlayWorld> world;
  std::unique_ptr<Player> player;
};

WorldMaker SceneWorldMaker() {
  return [](Scenario const& played) { return std::make_unique<SceneWorld>(played.scene); };
}

Session::Session(Scenario const& scenario, PlayOptions const& options)
    : Session(scenario, options, SceneWorldMaker()) {}

Session::Session(Scenario const& scenario, PlayOptions const& options, WorldMaker const& makeWorld) {
  // Clears what an earlier run left in the host before anything of this session is built on it.
  QORSimHost::Reset();
  // Reports left by whatever ran before are not this session's.
  static_cast<void>(QORSimLedger::TakeViolations());
  // The number of live objects before the session makes its own. Finish compares with it, so
  // objects that existed beforehand are not counted as left over.
  _live = QORSimLedger::LiveObjects();
  _state = std::make_unique<State>();
  _state->world = makeWorld(scenario);
  // The host's starting settings go in before the journal is enabled and before the player exists,
  // so setting up is not part of any step.
  _state->world->ApplyHost(scenario.host);
  QORSimJournal::Enable(options.journal);
  _state->player = std::make_unique<Player>(*_state->world, options);
}

Session::~Session() {
  // Covers a session dropped before Finish, for instance when an exception passes through. After
  // Finish the state is already gone, and only the host is reset again.
  _state.reset();
  QORSimHost::Reset();
}

TraceStep Session::Next(Step const& step) {
  // Finish gives up the state, so asking for a further step afterwards is an error of the caller.
  if (!_state) throw std::logic_error("the session has ended");
  return _state->player->Next(step);
}

std::optional<TraceStep> Session::Finish() {
  if (!_state) throw std::logic_error("the session has ended");
  std::optional<TraceStep> last = _state->player->Finish();
  // Must come after the last step and before the teardown: the reset below would replace the
  // settings the pictures are drawn with.
  _space = CaptureSpace();
  _state.reset();
  QORSimHost::Reset();
  // Taken only after the scene is gone and the host is reset, because both can report breaches
  // that no step could have shown.
  _teardownBreaches = QORSimLedger::TakeViolations();
  // Whatever the scenario, the replay releases every object it made.
  if (long const left = QORSimLedger::LiveObjects() - _live; left != 0) {
    throw std::logic_error("host ledger: " + std::to_string(left) + " objects made by the replay are still alive");
  }
  return last;
}

Trace Play(Scenario const& scenario, PlayOptions const& options) {
  Trace trace;
  Session session(scenario, options);
  for (Step const& step : scenario.script) trace.steps.push_back(session.Next(step));
  // Finish must run before Space and TeardownBreaches are read, as it is what fills them.
  if (std::optional<TraceStep> last = session.Finish()) trace.steps.push_back(std::move(*last));
  trace.space = session.Space();
  AddTeardownBreaches(trace.steps, session.TeardownBreaches());
  // Comes after the teardown breaches were added to the last line, or they would be missing from
  // the summary.
  CollectBreaches(trace);
  return trace;
}

Played PlayWriting(Scenario const& scenario, PlayOptions const& options,
                   std::function<void(TraceStep const& step)> const& write) {
  return PlayWriting(scenario, options, SceneWorldMaker(), write);
}

// Gives the same steps as Play but holds back just one at a time, so a long trace is never kept
// whole. With a script of three steps and an agent still alive, step 1 is written once step 2 has
// run, step 3 once the destroy step has run, and the destroy step after the teardown, which makes
// played.steps 4.
Played PlayWriting(Scenario const& scenario, PlayOptions const& options, WorldMaker const& makeWorld,
                   std::function<void(TraceStep const& step)> const& write) {
  Played played;
  std::vector<TraceStep> pending;  // the last step, whose line may still change
  auto const flush = [&] {
    for (TraceStep const& step : pending) {
      CollectBreaches(step.line, played.breaches);
      write(step);
      ++played.steps;
    }
    pending.clear();
  };
  Session session(scenario, options, makeWorld);
  for (Step const& step : scenario.script) {
    TraceStep next = session.Next(step);
    // The step held back can go out now, since a newer one exists to take the teardown breaches.
    flush();
    pending.push_back(std::move(next));
  }
  if (std::optional<TraceStep> last = session.Finish()) {
    flush();
    pending.push_back(std::move(*last));
  }
  played.space = session.Space();
  // At this point pending holds just the last step, or nothing if there were no steps at all, so
  // the breaches land on the same line as in Play. The flush must follow, or that line would go
  // out without them.
  AddTeardownBreaches(pending, session.TeardownBreaches());
  flush();
  return played;
}

}  // namespace replay
