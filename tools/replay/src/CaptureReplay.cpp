// The replay of a capture: its public calls become a script of steps (a
// PrecheckPath and the DecodeNotification after it one pointer step, as the
// dialog engine makes them), played by the player in a world of stand-ins
// whose host answers from the capture. The replayed agent is recorded as a
// host records it; each event the agent ends is compared with the capture's,
// and the first call that differs stops the replay.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "Capture.h"
#include "CaptureHost.h"
#include "JsonText.h"
#include "Player.h"
#include "QORLinkAgentCapture.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "Replay.h"
#include "ReplayInto.h"
#include "ScenarioError.h"
#include "TraceDiff.h"
#include "TraceJson.h"
#include "qorsim/QORSimFaults.h"

namespace replay {

CaptureMismatch::CaptureMismatch(std::size_t line, std::string const& message)
    : std::runtime_error(message), _line(line) {}

std::string CaptureMismatch::Describe(std::string const& file) const {
  return kErrorPrefix + OneLine(file) + ":" + std::to_string(_line) + ": error: " + OneLine(what());
}

namespace {

std::string StandInName(std::uint32_t id) { return id == 0 ? std::string() : "#" + std::to_string(id); }

// Why a capture cannot be replayed, at the line of the event.
[[noreturn]] void Unplayable(CaptureEvent const& event, std::string const& why) {
  throw ScenarioError(static_cast<long>(event.line), 1, "this capture cannot be replayed: " + why);
}

// The arguments of an event, checked against what its operation passes.
class Arguments {
 public:
  Arguments(CaptureEvent const& event, std::size_t count) : _event(event) {
    if (event.arguments.size() != count) {
      Unplayable(event, std::string(CaptureOperationName(event.operation)) + " passes " + std::to_string(count) +
                            " arguments, not " + std::to_string(event.arguments.size()));
    }
  }

  double Number(std::size_t i) const {
    CaptureValue const& value = _event.arguments[i];
    if (value.kind != CaptureValue::Kind::Number) Fail(i, "a number");
    return value.number;
  }
  // A whole number that `T` holds.
  template <class T>
  T Whole(std::size_t i) const {
    double const value = Number(i);
    // Below the maximum plus one: a maximum a double cannot hold (a 64-bit
    // one) rounds up, and converting it back would be undefined.
    if (!(value >= static_cast<double>(std::numeric_limits<T>::lowest()) &&
          value < static_cast<double>(std::numeric_limits<T>::max()) + 1.0 && std::trunc(value) == value)) {
      Fail(i, "a whole number in range");
    }
    return static_cast<T>(value);
  }
  std::uint32_t Object(std::size_t i) const {
    CaptureValue const& value = _event.arguments[i];
    if (value.kind == CaptureValue::Kind::Null) return 0;
    if (value.kind != CaptureValue::Kind::Object) Fail(i, "an object or null");
    return value.object;
  }
  std::string Text(std::size_t i) const {
    CaptureValue const& value = _event.arguments[i];
    if (value.kind == CaptureValue::Kind::Null) return std::string();
    if (value.kind != CaptureValue::Kind::Text) Fail(i, "a text");
    return value.text;
  }
  CaptureValue const& List(std::size_t i) const {
    CaptureValue const& value = _event.arguments[i];
    if (value.kind != CaptureValue::Kind::List || value.cut) Fail(i, "a whole list");
    return value;
  }

 private:
  [[noreturn]] void Fail(std::size_t i, char const* what) const {
    Unplayable(_event, std::string(CaptureOperationName(_event.operation)) + "'s argument " + std::to_string(i + 1) +
                           " must be " + what);
  }

  CaptureEvent const& _event;
};

PathDesc PathOf(std::uint32_t id) {
  PathDesc path;
  path.isNull = id == 0;
  if (id != 0) path.elements.push_back(StandInName(id));
  return path;
}

// The pointer event a notification carried, as the agent found it: the
// class a SendObject gave an object for, and that object's position.
void ReadPointerEvent(CaptureEvent const& decode, PointerStep& step) {
  if (step.notification.empty()) {
    step.event = PointerEvent::NullNotification;
    return;
  }
  step.event = PointerEvent::NoEvent;
  for (CaptureCall const& call : decode.calls) {
    if (call.row->name != "SendObject" || call.raised || call.in.size() < 3 || call.out.empty()) continue;
    if (call.out[0].kind != CaptureValue::Kind::Object || call.in[2].kind != CaptureValue::Kind::Text) continue;
    std::string const& name = call.in[2].text;
    char const* read = nullptr;
    if (name == "QOR2DIndication") {
      step.event = PointerEvent::Indication;
      read = "QOR2DIndication::GetPoint";
    } else if (name == "QORGraphicElementIntersection") {
      step.event = PointerEvent::Intersection;
      read = "QORGraphicElementIntersection::GetPoint";
    } else if (name == "QORMouseEvent") {
      step.event = PointerEvent::Mouse;
      read = "QORMouseEvent::GetPosition";
    } else {
      continue;
    }
    // Read in the event itself: a host may name the next event object by
    // the same id.
    Capture one;
    one.events.push_back(decode);
    std::vector<double> const at = FirstOutputsOf(one, read, call.out[0].object);
    step.atCount = std::min<std::size_t>(at.size(), 3);
    for (std::size_t i = 0; i < step.atCount; ++i) step.at[i] = at[i];
    return;
  }
}

std::string EventNote(CaptureEvent const& event) { return "event " + std::to_string(event.number); }

Step StepOf(std::string op, std::string note, StepAction action) {
  return Step{std::move(op), std::move(note), std::move(action)};
}

// The capture's public calls as the steps that make them.
std::vector<Step> ScriptOf(Capture const& capture, std::size_t first) {
  std::vector<Step> script;
  std::vector<CaptureEvent> const& events = capture.events;
  for (std::size_t i = first; i < events.size(); ++i) {
    CaptureEvent const& event = events[i];
    switch (event.operation) {
      case CaptureOperation::Construct: {
        ConstructStep step;
        if (!event.arguments.empty()) {
          // The command's text the agent does not use, its identifier and
          // text, and its behaviour bits in two halves.
          Arguments const a(event, 5);
          step.unused = a.Text(0);
          step.identifier = a.Text(1);
          step.text = a.Text(2);
          step.behaviour = (std::uint64_t{a.Whole<std::uint32_t>(3)} << 32) | a.Whole<std::uint32_t>(4);
        }
        script.push_back(StepOf("construct", EventNote(event), step));
        break;
      }
      case CaptureOperation::SetStraightRouteMode: {
        Arguments const a(event, 7);
        SetStraightRouteModeStep step;
        step.straight = a.Whole<unsigned char>(0);
        step.angled = a.Whole<unsigned char>(1);
        step.angle = a.Whole<int>(2);
        step.heightSnap = a.Whole<unsigned char>(3);
        step.snappingMode = a.Whole<int>(4);
        step.upperTolerance = a.Number(5);
        step.lowerTolerance = a.Number(6);
        script.push_back(StepOf("setStraightRouteMode", EventNote(event), step));
        break;
      }
      case CaptureOperation::SetOriginAtPoint: {
        Arguments const a(event, 6);
        SetOriginStep step;
        step.x = static_cast<float>(a.Number(0));
        step.y = static_cast<float>(a.Number(1));
        step.viewMode = a.Whole<unsigned char>(2);
        step.firstPoint = a.Whole<unsigned char>(3);
        step.object = StandInName(a.Object(4));
        step.add = a.Whole<unsigned char>(5);
        script.push_back(StepOf("setOrigin", EventNote(event), step));
        break;
      }
      case CaptureOperation::SetOriginOnPath: {
        Arguments const a(event, 5);
        SetOriginFromPathStep step;
        step.path = PathOf(a.Object(0));
        step.positionFlag = a.Whole<unsigned char>(1);
        step.position = Point{a.Number(2), a.Number(3)};
        step.viewMode = a.Whole<unsigned char>(4);
        script.push_back(StepOf("setOriginFromPath", EventNote(event), step));
        break;
      }
      case CaptureOperation::ResetAgent:
        static_cast<void>(Arguments(event, 0));
        script.push_back(StepOf("resetAgent", EventNote(event), ResetAgentStep{}));
        break;
      case CaptureOperation::UpdateRepresentedRoute: {
        Arguments const a(event, 1);
        script.push_back(
            StepOf("updateRepresentedRoute", EventNote(event), UpdateRepresentedRouteStep{StandInName(a.Object(0))}));
        break;
      }
      case CaptureOperation::PrecheckPath: {
        Arguments const a(event, 1);
        // A pointer step is a path under the pointer and the notification
        // after it; a null path or one alone is a step of its own.
        bool const decodes = i + 1 < events.size() && events[i + 1].operation == CaptureOperation::DecodeNotification;
        // One the host raised its error through ends the pointer step there.
        if (!decodes || a.Object(0) == 0 || event.raised) {
          script.push_back(StepOf("precheckPath", EventNote(event), PrecheckPathStep{PathOf(a.Object(0))}));
          break;
        }
        CaptureEvent const& decode = events[++i];
        Arguments const d(decode, 2);
        PointerStep step;
        step.over = PathOf(a.Object(0));
        step.command = StandInName(d.Object(0));
        step.notification = StandInName(d.Object(1));
        ReadPointerEvent(decode, step);
        script.push_back(StepOf(
            "pointer", "events " + std::to_string(event.number) + " and " + std::to_string(decode.number), step));
        break;
      }
      case CaptureOperation::CheckPath: {
        Arguments const a(event, 2);
        script.push_back(StepOf("checkPath", EventNote(event), CheckPathStep{PathOf(a.Object(0)), a.Whole<int>(1)}));
        break;
      }
      case CaptureOperation::DecodeNotification: {
        Arguments const d(event, 2);
        PointerStep step;
        step.command = StandInName(d.Object(0));
        step.notification = StandInName(d.Object(1));
        ReadPointerEvent(event, step);
        script.push_back(StepOf("pointer", EventNote(event), step));
        break;
      }
      case CaptureOperation::GetLastPointOfRubberBand:
        static_cast<void>(Arguments(event, 0));
        script.push_back(StepOf("getLastPointOfRubberBand", EventNote(event), GetLastPointStep{}));
        break;
      case CaptureOperation::ModifyLastPointOfRubberBand: {
        Arguments const a(event, 2);
        script.push_back(StepOf("modifyLastPointOfRubberBand", EventNote(event),
                                ModifyLastPointStep{Point{a.Number(0), a.Number(1)}}));
        break;
      }
      case CaptureOperation::GetPointsForOrthoMode: {
        Arguments const a(event, 1);
        CaptureValue const& list = a.List(0);
        GetPointsForOrthoModeStep step;
        if (list.list.size() % 2 != 0) Unplayable(event, "a list of points holds an odd number of coordinates");
        for (std::size_t k = 0; k + 1 < list.list.size(); k += 2) {
          if (list.list[k].kind != CaptureValue::Kind::Number || list.list[k + 1].kind != CaptureValue::Kind::Number) {
            Unplayable(event, "a list of points holds something other than numbers");
          }
          step.initial.push_back(Point{list.list[k].number, list.list[k + 1].number});
        }
        script.push_back(StepOf("getPointsForOrthoMode", EventNote(event), step));
        break;
      }
      case CaptureOperation::Destroy:
        static_cast<void>(Arguments(event, 0));
        script.push_back(StepOf("destroy", EventNote(event), DestroyStep{}));
        break;
    }
  }
  return script;
}

// What the capture shows of the scene: the objects the agent asked about,
// with the geometry the host gave it.
SceneDesc SceneOf(Capture const& capture) {
  SceneDesc scene;
  std::set<std::uint32_t> ports;
  std::set<std::uint32_t> symbols;
  std::set<std::uint32_t> routes;
  std::set<std::uint32_t> shapes;
  auto const numbers = [](CaptureCall const& call) {
    std::vector<double> out;
    for (CaptureValue const& value : call.out) {
      if (value.kind == CaptureValue::Kind::Number) out.push_back(value.number);
    }
    return out;
  };
  auto const points = [](CaptureValue const& list) {
    std::vector<Point> out;
    for (std::size_t k = 0; k + 1 < list.list.size(); k += 2) {
      out.push_back(Point{list.list[k].number, list.list[k + 1].number});
    }
    return out;
  };
  // A port, route or symbol the agent reached through a schematic object
  // is drawn under that object's id, the one the agent's fields name.
  std::map<std::uint32_t, std::uint32_t> owners;
  for (CaptureEvent const& event : capture.events) {
    for (CaptureCall const& call : event.calls) {
      std::string_view const service = call.row->name;
      bool const behind = service == "GetDifPort" || service == "GetDifRoute" || service == "GetDifSymbol";
      if (!behind || call.raised || call.in.empty() || call.out.empty()) continue;
      if (call.in[0].kind == CaptureValue::Kind::Object && call.out[0].kind == CaptureValue::Kind::Object) {
        owners.emplace(call.out[0].object, call.in[0].object);
      }
    }
  }
  for (CaptureEvent const& event : capture.events) {
    for (CaptureCall const& call : event.calls) {
      bool const answered =
          !call.raised && call.status >= 0 && !call.in.empty() && call.in[0].kind == CaptureValue::Kind::Object;
      if (!answered) continue;
      auto const owner = owners.find(call.in[0].object);
      std::uint32_t const id = owner != owners.end() ? owner->second : call.in[0].object;
      std::string_view const service = call.row->name;
      std::vector<double> const out = numbers(call);
      if (service == "GetPortPositionInCtx" && out.size() == 2 && ports.insert(id).second) {
        SchPortDesc port;
        port.id = StandInName(id);
        port.position = Point{out[0], out[1]};
        scene.ports.push_back(port);
      } else if (service == "GetPortOrientationInCtx" && out.size() == 2) {
        for (SchPortDesc& port : scene.ports) {
          if (port.id == StandInName(id)) port.orientation = Point{out[0], out[1]};
        }
      } else if (service == "GetSymbolBoundingBox" && out.size() == 4 && symbols.insert(id).second) {
        SchComponentDesc component;
        component.id = StandInName(id);
        component.symbol = SymbolDesc{StandInName(id), Point{out[0], out[2]}, Point{out[1], out[3]}};
        scene.components.push_back(component);
      } else if ((service == "GetRouteDescription" || service == "GetCoordinates") && !call.out.empty() &&
                 call.out[0].kind == CaptureValue::Kind::List && routes.insert(id).second) {
        SchRouteDesc route;
        route.id = StandInName(id);
        route.points = points(call.out[0]);
        scene.routes.push_back(route);
      } else if (service == "GetExtent" && out.size() == 4 && shapes.insert(id).second) {
        GphObjectDesc object;
        object.id = StandInName(id);
        for (std::size_t k = 0; k < 4; ++k) object.extent[k] = static_cast<float>(out[k]);
        object.width = object.extent[1] - object.extent[0];
        object.height = object.extent[3] - object.extent[2];
        scene.graphObjects.push_back(object);
      }
    }
  }
  return scene;
}

// The index of the first event replayed: the agent's first construction
// (a flight recorder's capture may have lost the calls before it).
std::size_t FirstReplayed(Capture const& capture) {
  for (std::size_t i = 0; i < capture.events.size(); ++i) {
    if (capture.events[i].operation == CaptureOperation::Construct) return i;
  }
  return capture.events.size();
}

// The index of the first event replayed, once the capture is found one that
// can be: the agent's first construction on (what a flight recorder kept
// before it belongs to an agent whose construction is lost), each call on
// an agent alive, one agent at a time.
std::size_t CheckReplayable(Capture const& capture) {
  if (capture.events.empty()) throw ScenarioError("", "this capture cannot be replayed: it holds no call");
  std::size_t const first = FirstReplayed(capture);
  if (first == capture.events.size()) {
    Unplayable(capture.events.front(), "it holds no construction of an agent (a flight recorder kept only its last " +
                                           std::to_string(capture.kept) + " of " + std::to_string(capture.recorded) +
                                           " calls): make the agent while a Recording lives, and keep enough calls");
  }
  bool alive = false;
  std::uint32_t agent = 0;
  for (std::size_t i = first; i < capture.events.size(); ++i) {
    CaptureEvent const& event = capture.events[i];
    if (event.incomplete) Unplayable(event, "the recorder ran out of room in this event and left calls out");
    if (event.operation == CaptureOperation::Construct) {
      if (alive) Unplayable(event, "another agent is constructed while one lives");
      alive = true;
      agent = event.agent;
    } else if (!alive) {
      Unplayable(event, "a call on an agent already destroyed");
    } else if (event.agent != agent) {
      Unplayable(event, "it records more than one agent at a time");
    }
    if (event.operation == CaptureOperation::Destroy) alive = false;
  }
  return first;
}

// Where an event the replayed agent made first differs from the capture's:
// the call (0 for the operation's arguments, one past the calls for its
// result) and what differs there.
struct Parting {
  std::size_t call = 0;
  std::string what;
};

std::string Where(CaptureEvent const& recorded) {
  return "at event " + std::to_string(recorded.number) + " (" + CaptureOperationName(recorded.operation) + ")";
}

// The replayed agent's record names objects as its own file numbers them,
// the capture as its file did (a flight recorder's from its first kept
// line): the same object where the two numberings match one for one.
class IdMatch {
 public:
  bool Same(CaptureValue const& replayed, CaptureValue const& recorded) {
    if (replayed.kind != recorded.kind) return false;
    if (replayed.kind == CaptureValue::Kind::Object) {
      auto const forward = _recorded.emplace(replayed.object, recorded.object).first;
      auto const backward = _replayed.emplace(recorded.object, replayed.object).first;
      return forward->second == recorded.object && backward->second == replayed.object;
    }
    if (replayed.kind != CaptureValue::Kind::List) return replayed == recorded;
    if (replayed.cut != recorded.cut || replayed.list.size() != recorded.list.size()) return false;
    for (std::size_t i = 0; i < replayed.list.size(); ++i) {
      if (!Same(replayed.list[i], recorded.list[i])) return false;
    }
    return true;
  }
  // An object made now (a new preview) may take the address, and so the
  // id, of one released before, in the capture's host or in the replay's:
  // the ids it had stand for nothing any more.
  void Forget(CaptureValue const& replayed, CaptureValue const& recorded) {
    if (replayed.kind == CaptureValue::Kind::Object) {
      if (auto const bound = _recorded.find(replayed.object); bound != _recorded.end()) {
        _replayed.erase(bound->second);
        _recorded.erase(bound);
      }
    }
    if (recorded.kind == CaptureValue::Kind::Object) {
      if (auto const bound = _replayed.find(recorded.object); bound != _replayed.end()) {
        _recorded.erase(bound->second);
        _replayed.erase(bound);
      }
    }
  }
  bool Same(std::vector<CaptureValue> const& replayed, std::vector<CaptureValue> const& recorded) {
    if (replayed.size() != recorded.size()) return false;
    for (std::size_t i = 0; i < replayed.size(); ++i) {
      if (!Same(replayed[i], recorded[i])) return false;
    }
    return true;
  }

 private:
  std::map<std::uint32_t, std::uint32_t> _recorded;  // by the replay's id
  std::map<std::uint32_t, std::uint32_t> _replayed;  // by the capture's id
};

std::optional<Parting> Difference(CaptureEvent const& replayed, CaptureEvent const& recorded, IdMatch& ids) {
  std::string const where = Where(recorded);
  if (replayed.operation != recorded.operation || !ids.Same(replayed.arguments, recorded.arguments)) {
    return Parting{0, where + ": the agent received " + CaptureOperationName(replayed.operation) +
                          CaptureValuesText(replayed.arguments) + ", the capture recorded " +
                          CaptureOperationName(recorded.operation) + CaptureValuesText(recorded.arguments)};
  }
  std::size_t const calls = std::max(replayed.calls.size(), recorded.calls.size());
  for (std::size_t i = 0; i < calls; ++i) {
    std::string const call = where + ", call " + std::to_string(i + 1) + ": ";
    if (i >= replayed.calls.size()) {
      return Parting{i + 1, call + "the agent asked nothing more, the capture recorded " +
                                CaptureCallText(recorded.calls[i], false)};
    }
    if (i >= recorded.calls.size()) {
      return Parting{i + 1, call + "the agent asked " + CaptureCallText(replayed.calls[i], false) +
                                ", the capture recorded nothing more"};
    }
    CaptureCall const& a = replayed.calls[i];
    CaptureCall const& b = recorded.calls[i];
    if (a.row != b.row || !ids.Same(a.in, b.in)) {
      return Parting{i + 1, call + "the agent asked " + CaptureCallText(a, false) + ", the capture recorded " +
                                CaptureCallText(b, false)};
    }
    // What is made anew: a preview, and the base agent's decode value,
    // which a next agent made where the last one was shares.
    bool const made = a.row->name == "QORPolylinePreviewWrapper::new" || a.row->name == "DecodeNotification";
    if (made && !a.out.empty() && !b.out.empty()) ids.Forget(a.out[0], b.out[0]);
    if (!ids.Same(a.out, b.out) || a.raised != b.raised ||
        (b.row->kind == ServiceKind::Status && a.status != b.status)) {
      return Parting{i + 1, call + "the replay answered " + CaptureCallText(a, true) + ", the capture recorded " +
                                CaptureCallText(b, true)};
    }
  }
  if (!ids.Same(replayed.result, recorded.result) || replayed.raised != recorded.raised) {
    return Parting{calls + 1, where + ": the agent gave back " + CaptureValuesText(replayed.result) +
                                  (replayed.raised ? " (raised)" : "") + ", the capture recorded " +
                                  CaptureValuesText(recorded.result) + (recorded.raised ? " (raised)" : "")};
  }
  return std::nullopt;
}

// A call the host was asked for where the capture recorded another: what
// the agent's own record of the event cannot show when the host refused it.
Parting Refused(Capture const& capture, CaptureParting const& refused) {
  CaptureEvent const& recorded = capture.events[refused.event];
  std::string const recordedThere = refused.call <= recorded.calls.size()
                                        ? CaptureCallText(recorded.calls[refused.call - 1], false)
                                        : std::string("nothing more");
  return Parting{refused.call, Where(recorded) + ", call " + std::to_string(refused.call) + ": the agent asked " +
                                   refused.asked + ", the capture recorded " + recordedThere};
}

std::string RecorderText(QORLinkAgentCapture const& recorder) {
  std::string text;
  auto const append = [](char const* piece, std::size_t size, void* into) {
    static_cast<std::string*>(into)->append(piece, size);
  };
  if (QORFailed(recorder.WriteJsonLines(append, &text))) throw std::bad_alloc();
  return text;
}

// Every event the replayed agent made against the capture's, from the
// first replayed; a call the host refused comes first where it is no later
// than the difference found: it names the service asked, which the agent's
// record may lack. Throws CaptureMismatch at the first parting.
void Compare(Capture const& capture, std::size_t first, QORLinkAgentCapture const& recorder,
             std::optional<CaptureParting> const& refused) {
  Capture const replayed = ParseCapture(RecorderText(recorder));
  IdMatch ids;
  auto const stop = [&](CaptureEvent const& recorded, std::string const& what) {
    // What unwinds from here (the agent's destruction among it) is answered
    // by the simulated host itself.
    QORSimFaults::SetScript(nullptr);
    throw CaptureMismatch(recorded.line, "the agent parted from the capture " + what);
  };
  for (std::size_t i = 0; i < replayed.events.size() && first + i < capture.events.size(); ++i) {
    std::size_t const index = first + i;
    CaptureEvent const& recorded = capture.events[index];
    std::optional<Parting> difference = Difference(replayed.events[i], recorded, ids);
    if (refused && refused->event == index && (!difference || refused->call <= difference->call)) {
      difference = Refused(capture, *refused);
    }
    if (difference) stop(recorded, difference->what);
  }
  if (refused) stop(capture.events[refused->event], Refused(capture, *refused).what);
}

// The world a capture is played in: its stand-ins, and its host set to
// answer the simulated host's calls.
class CaptureWorld final : public PlayWorld {
 public:
  CaptureWorld(Capture const& capture, std::size_t first, QORLinkAgentCapture const& recorder)
      : _capture(capture), _first(first), _recorder(recorder), _host(capture, first, recorder) {
    QORSimFaults::SetScript(&_host);
  }
  ~CaptureWorld() override {
    if (QORSimFaults::Script() == &_host) QORSimFaults::SetScript(nullptr);
  }
  CaptureWorld(CaptureWorld const&) = delete;
  CaptureWorld& operator=(CaptureWorld const&) = delete;

  QORBaseUnknown_var Object(std::string const& id) const override { return QORBaseUnknown_var(Find(id)); }
  std::string NameOf(QORBaseUnknown const* object) const override { return _host.NameOf(object); }
  QORHandle<QORPathElement> MakePath(PathDesc const& path) const override {
    if (path.isNull || path.elements.empty()) return QORHandle<QORPathElement>();
    auto* element = dynamic_cast<QORPathElement*>(Find(path.elements.front()));
    return QORHandle<QORPathElement>(element);
  }
  void ApplyHost(HostDesc const& /*host*/) override {}
  std::vector<QORSimAutoRoutePreview*> AutoRoutePreviews() const override { return _host.AutoRoutePreviews(); }
  QORCommand* Command(PointerStep const& step) override { return dynamic_cast<QORCommand*>(Find(step.command)); }
  QORHandle<QORNotification> Notification(PointerStep const& step) override {
    return QORHandle<QORNotification>(dynamic_cast<QORNotification*>(Find(step.notification)));
  }
  bool ReadsUnarmed() const override { return true; }

  // A call the host refused stops the replay at the step's end; a call
  // asked with other inputs is found once the replay ends.
  void StepDone(std::size_t /*step*/) override {
    if (_host.FirstParting()) Compare(_capture, _first, _recorder, _host.FirstParting());
  }

 private:
  QORBaseUnknown* Find(std::string const& name) const {
    if (name.size() < 2 || name[0] != '#') return nullptr;
    return _host.Object(static_cast<std::uint32_t>(std::stoul(name.substr(1))));
  }

  Capture const& _capture;
  std::size_t _first;
  QORLinkAgentCapture const& _recorder;
  CaptureHost _host;
};

}  // namespace

ReplaySummary ReplayCaptureInto(Capture const& capture, ReplayOptions const& options, ReplaySink& sink) {
  std::size_t const first = CheckReplayable(capture);
  // The replayed agent is recorded as a host records it, and its record
  // compared with the capture once the replay ends.
  QORLinkAgentCapture recorder(0, 16);
  Scenario scenario;
  scenario.name = "capture of " + std::to_string(capture.events.size() - first) + " calls of an agent";
  scenario.description =
      "Replayed from a capture: every host call answered as the capture recorded it; the scene is what the agent "
      "learned of the host (port positions, symbol boxes, route coordinates, extents), the objects named by their "
      "capture ids.";
  scenario.scene = SceneOf(capture);
  scenario.script = ScriptOf(capture, first);
  QORLinkAgentCapture::Recording const recording(recorder);
  WorldMaker const makeWorld = [&](Scenario const& /*played*/) {
    return std::make_unique<CaptureWorld>(capture, first, recorder);
  };
  return ReplayInto(scenario, makeWorld, options, sink, [&] {
    Compare(capture, first, recorder, std::nullopt);
    if (options.capture != nullptr) *options.capture = RecorderText(recorder);
  });
}

CaptureRoundTrip RoundTripThroughCapture(std::string_view scenarioText, ReplayOptions const& options) {
  CaptureRoundTrip trip;
  ReplayOptions capturing = options;
  capturing.capture = &trip.capture;
  trip.scenario = ReplayScenarioText(scenarioText, capturing);
  capturing.capture = &trip.recaptured;
  trip.replayed = ReplayCaptureText(trip.capture, capturing);
  return trip;
}

ReplayOutput ReplayCaptureText(std::string_view text, ReplayOptions const& options) {
  Capture const capture = ParseCapture(text);
  ReplayOutput output;
  StringSink sink(output);
  ReplaySummary summary = ReplayCaptureInto(capture, options, sink);
  output.steps = summary.steps;
  output.breaches = std::move(summary.breaches);
  return output;
}

namespace {

// Compares two trace values, a capture's stand-in names ("#5") standing for
// the names the first trace gives the same objects, one for one.
class NameMatch {
 public:
  std::optional<std::string> Compare(TraceValue const& original, TraceValue const& replayed, std::string const& at) {
    if (replayed.kind == TraceValue::Kind::String && original.kind == TraceValue::Kind::String &&
        !replayed.text.empty() && replayed.text[0] == '#') {
      auto const [forward, added] = _names.emplace(replayed.text, original.text);
      auto const [backward, addedBack] = _objects.emplace(original.text, replayed.text);
      if (forward->second == original.text && backward->second == replayed.text) return std::nullopt;
      return at + ": " + DumpTraceJson(original) + " and " + DumpTraceJson(replayed) + " name other objects";
    }
    if (original.kind != replayed.kind || original.text != replayed.text ||
        original.items.size() != replayed.items.size() || original.members.size() != replayed.members.size()) {
      return at + ": " + DumpTraceJson(original) + " in the first, " + DumpTraceJson(replayed) + " from the capture";
    }
    for (std::size_t i = 0; i < original.items.size(); ++i) {
      if (auto d = Compare(original.items[i], replayed.items[i], at + "/" + std::to_string(i))) return d;
    }
    for (std::size_t i = 0; i < original.members.size(); ++i) {
      if (original.members[i].first != replayed.members[i].first) {
        return at + ": field " + original.members[i].first + " in the first, " + replayed.members[i].first +
               " from the capture";
      }
      std::string const key = at + "/" + PointerToken(original.members[i].first);
      if (auto d = Compare(original.members[i].second, replayed.members[i].second, key)) return d;
    }
    return std::nullopt;
  }

 private:
  std::map<std::string, std::string> _names;
  std::map<std::string, std::string> _objects;
};

// What a capture holds of a step: its line without the scenario's own words
// (the step's number, its note, whether it was implicit) and without the
// arguments that name a path, which a capture names by the path itself.
TraceValue AgentView(TraceValue line) {
  std::vector<std::pair<std::string, TraceValue>> kept;
  for (auto& member : line.members) {
    if (member.first == "step" || member.first == "note" || member.first == "implicit") continue;
    if (member.first == "args") {
      auto& args = member.second.members;
      for (auto it = args.begin(); it != args.end();) {
        it = it->first == "over" || it->first == "path" ? args.erase(it) : it + 1;
      }
    }
    kept.push_back(std::move(member));
  }
  line.members = std::move(kept);
  return line;
}

}  // namespace

std::optional<std::string> CaptureTraceDifference(std::string_view original, std::string_view fromCapture) {
  std::vector<TraceValue> first = ReadTrace(original);
  std::vector<TraceValue> const second = ReadTrace(fromCapture);
  // The host's changes are no call of the agent's: a capture has none.
  first.erase(std::remove_if(first.begin(), first.end(),
                             [](TraceValue const& line) {
                               TraceValue const* op = line.Find("op");
                               return op != nullptr && op->text == "host";
                             }),
              first.end());
  NameMatch names;
  for (std::size_t i = 0; i < std::max(first.size(), second.size()); ++i) {
    std::string const step = "step " + std::to_string(i + 1) + " of the capture's replay";
    if (i >= first.size()) return step + ": the first trace has no such step";
    if (i >= second.size()) return step + ": the capture's replay has no such step";
    if (auto d = names.Compare(AgentView(first[i]), AgentView(second[i]), step)) return d;
  }
  return std::nullopt;
}

}  // namespace replay
