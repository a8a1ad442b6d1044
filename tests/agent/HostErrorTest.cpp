// The host's one error raised through the agent: for every operation of a
// link drawn in a schematic, in a diagram that auto-routes and with the 3D
// viewpoint, every host service the operation calls and each of its calls,
// the service raises QORHostError. The error must reach the caller as the
// host raised it; the operation must leave the agent as it found it (a
// pointer event with no object under the pointer) and nothing it made alive;
// and what follows must be exactly what follows when the failed operation is
// left out.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "QORGestures.h"
#include "QORHostError.h"
#include "QORLinkScenes.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimLedger.h"
#include "qorsim/QORSimWindows.h"

namespace {

using Kind = QORLinkAgentFieldKind;
using Snapping = QORRFLPLMLinkAgentObject::LinkAgentSnappingMode;

// One thing a command or its dialog engine does to the agent (or to the host
// around it). Construction and destruction are steps too.
struct Step {
  std::string name;
  std::function<void(QORLinkAgent_var&)> run;
  // A notification whose path the step before checked: both are one pointer
  // event, and leaving the event out leaves out both.
  bool endsEvent = false;
  // What stands for the step when it is left out, if anything.
  std::function<void(QORLinkAgent_var&)> leftOut = nullptr;
};

// A scene, the host state around it and the steps of one link.
struct Script {
  std::vector<QORBaseUnknown_var> objects;  // named by their place here in descriptions
  std::vector<Step> steps;
};

std::string Hex(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", value);
  return text;
}

std::string NameOf(Script const& script, QORBaseUnknown const* object) {
  if (object == nullptr) return "none";
  for (std::size_t i = 0; i < script.objects.size(); ++i) {
    if (script.objects[i].Identity() == object) return "object " + std::to_string(i);
  }
  return "another object";
}

// Everything of the agent a later step may see: each field, the preview's
// points, straight-route mode and start object and, unless left out, its end
// object; the current window's registrations. Objects by their name, so that
// two runs over two scenes built alike compare.
std::string Describe(Script const& script, QORLinkAgent_var const& agent, bool forgetTarget, bool withEnd) {
  std::string text;
  if (auto const* window = dynamic_cast<QORSimFLEditorWindow const*>(QORSimHost::State().currentWindow.GetPointer())) {
    text += "registrations " + std::to_string(window->registrations) + "\n";
  }
  if (!agent) return text + "no agent\n";
  QORSimFaults::Unarmed const looking;
  QORRFLPLMLinkAgentProbe(*agent.GetPointer()).ForEachField([&](char const* name, auto const& value, auto kind) {
    using Value = std::decay_t<decltype(value)>;
    text += std::string(name) + " ";
    if constexpr (kind == Kind::Point) {
      text += Hex(value.GetX()) + " " + Hex(value.GetY());
    } else if constexpr (kind == Kind::Object) {
      bool const target = std::string(name) == "_TargetObject";
      text += forgetTarget && target ? "none" : NameOf(script, value.Identity());
    } else if constexpr (kind == Kind::Presence) {
      text += value != nullptr ? "set" : "none";
    } else if constexpr (kind == Kind::Preview) {
      if (value == nullptr) {
        text += "none";
      } else {
        text += "type " + std::to_string(value->MyType()) + " straight " +
                std::to_string(value->GetStraightRouteMode()) + " start " +
                NameOf(script, value->GetStartObject().Identity());
        if (withEnd) text += " end " + NameOf(script, value->GetEndObject().Identity());
        for (int i = 1; i <= value->GetNumberOfPoints(); ++i) {
          QORMathPoint2D point;
          int direction = 0;
          static_cast<void>(value->GetPoint(i, point, direction));
          text += " (" + Hex(point.GetX()) + " " + Hex(point.GetY()) + " " + std::to_string(direction) + ")";
        }
      }
    } else if constexpr (std::is_floating_point_v<Value>) {
      text += Hex(static_cast<double>(value));
    } else {
      text += std::to_string(static_cast<long long>(value));
    }
    text += "\n";
  });
  return text;
}

// A service raising at one of its calls, counted from the start of a step.
struct Raise {
  std::size_t step;
  std::string service;
  long nth;
};

// What a later step sees: after the step that follows the failed one, and
// before the agent goes.
struct LaterSteps {
  std::string afterNext;
  std::string atEnd;
};

// Plays the script on one agent. Without `raise` the step `left` is left
// out (construction is never left out: a command that could not make its
// agent makes another). With `raise`, that step's call raises and the
// guarantees of a raised error are checked on the spot.
LaterSteps Play(Script const& script, std::size_t left, Raise const* raise) {
  LaterSteps outcome;
  QORLinkAgent_var agent;
  std::size_t const last = script.steps.size() - 1;  // the destruction
  bool const wholeEvent = raise == nullptr && script.steps[left].endsEvent;
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    Step const& step = script.steps[i];
    if (i == last) outcome.atEnd = Describe(script, agent, false, true);
    if (wholeEvent && i + 1 == left) continue;
    if (i != left) {
      step.run(agent);
    } else if (raise == nullptr) {
      if (i == 0) step.run(agent);
      if (step.leftOut) step.leftOut(agent);
    } else {
      // A pointer event forgets the object under the pointer, raised or not.
      bool const pointerEvent =
          step.name.rfind("PrecheckPath", 0) == 0 || step.name.rfind("DecodeNotification", 0) == 0;
      std::string const before = Describe(script, agent, pointerEvent, false);
      long const live = QORSimLedger::LiveObjects();
      QORSimFaults::RaiseCall(raise->service.c_str(), raise->nth);
      std::string caught;
      try {
        step.run(agent);
      } catch (QORHostError const& error) {
        caught = error.what();
      }
      QORSimFaults::Reset();
      EXPECT_EQ(caught, "host error raised by " + raise->service + ", call " + std::to_string(raise->nth))
          << "the host's error did not reach the caller as the host raised it";
      EXPECT_EQ(Describe(script, agent, false, false), before) << "the agent is not as the operation found it";
      EXPECT_EQ(QORSimLedger::LiveObjects(), live) << "the operation holds what it made";
      if (i == 0) {
        EXPECT_FALSE(agent) << "an agent came out of a failed construction";
        step.run(agent);
      }
    }
    if (i == left + 1) outcome.afterNext = Describe(script, agent, false, true);
  }
  return outcome;
}

// The host services that can raise, with their calls, in the step `index`
// of a fresh copy of the script.
std::vector<std::pair<std::string, long>> CallsOfStep(Script const& script, std::size_t index) {
  std::vector<std::pair<std::string, long>> calls;
  QORLinkAgent_var agent;
  for (std::size_t i = 0; i < script.steps.size(); ++i) {
    if (i == index) QORSimFaults::StartCounting();
    script.steps[i].run(agent);
    if (i != index) continue;
    for (std::string const& service : QORSimFaults::CountedServices()) {
      if (QORSimFaults::MayRaise(service.c_str()) && QORRaisesNotUndone().count(service) == 0)
        calls.emplace_back(service, QORSimFaults::CallCount(service.c_str()));
    }
    QORSimFaults::Reset();
  }
  return calls;
}

// Agent steps.
Step Construct() {
  return {"construction", [](QORLinkAgent_var& agent) { agent = MakeAgent(); }};
}
Step Destroy() {
  return {"destruction", [](QORLinkAgent_var& agent) { agent = nullptr; }};
}
// Left out, a path checked under the pointer is a path to nothing: the
// pointer has moved on, and what lay under it before lies there no more.
Step Precheck(char const* name, QORHandle<QORPathElement> path) {
  return {std::string("PrecheckPath ") + name,
          [path](QORLinkAgent_var& agent) { static_cast<void>(agent->PrecheckPath(path.GetPointer())); }, false,
          [](QORLinkAgent_var& agent) { static_cast<void>(agent->PrecheckPath(nullptr)); }};
}
Step Decode(char const* name, QORHandle<QORNotification> notification, bool endsEvent = false) {
  QORHandle<QORCommand> const command = MakeCommand();
  return {std::string("DecodeNotification ") + name,
          [command, notification](QORLinkAgent_var& agent) {
            static_cast<void>(agent->DecodeNotification(command.GetPointer(), notification.GetPointer()));
          },
          endsEvent};
}
// The notification of the pointer over what the step before checked.
Step DecodeOver(char const* name, QORHandle<QORNotification> notification) {
  return Decode(name, std::move(notification), true);
}
Step Host(char const* name, std::function<void()> const& change) {
  return {name, [change](QORLinkAgent_var&) { change(); }};
}
Step Reads() {
  return {"the reads", [](QORLinkAgent_var& agent) {
            // The check first: a raise through it leaves the step nothing done.
            static_cast<void>(agent->CheckPath(nullptr, 3));
            static_cast<void>(agent->GetLastPointOfRubberBand());
            QORListValQORMathPoint2D points;
            points.Append(QORMathPoint2D(-1.5, 2.25));
            agent->GetPointsForOrthoMode(points);
            EXPECT_GE(points.Size(), 1);
            agent->ModifyLastPointOfRubberBand(QORMathPoint2D(7.25, 3.5));
            EXPECT_EQ(agent->IsAKindOf("QORPathElementAgent"), 1);
          }};
}

// A schematic link with the grid on and height snap, from a port whose
// routes turn at the junction over free space, a port, a component and a
// route, then angled routing asked for by the represented route, a null
// notification, the reads, a reset and an origin moved in place; the pointer
// read from mouse events through the window's view object at the end.
Script Schematic() {
  MakeSchematicWindowCurrent();
  QORSimHost::State().settings.snapToGrid = 1;
  QORHandle<QORSimSchPort> const origin = MakeSchematicPort({0, 0}, {1, 0}, 2);
  QORHandle<QORSimSchPort> const port = MakeSchematicPort({100, 40}, {-1, 0});
  QORHandle<QORSimSchComponent> const component = MakeSchematicComponent(200, 260, 0, 40);
  QORHandle<QORSimSchRoute> const route = MakeSchematicRoute({{0, 100}, {200, 100}, {200, 200}});
  QORHandle<QORSimSchRoute> const angled = MakeAngledEditionRoute(30.5);
  Script script;
  script.objects = {origin, port, component, route, angled};
  script.steps = {
      Construct(),
      {"SetStraightRouteMode",
       [](QORLinkAgent_var& agent) { agent->SetStraightRouteMode(0, 0, 0, 1, Snapping::SnapByDistance, 2.5, 1.5); }},
      {"SetOrigin on a port", [origin](QORLinkAgent_var& agent) { agent->SetOrigin(0, 0, 0, 0, origin, 1); }},
      Decode("over free space", MakeIndicationNotification(31, 11)),
      Decode("over free space again", MakeIndicationNotification(43, 27)),
      Precheck("over a port", PathTo(port)),
      DecodeOver("over a port", MakeIndicationNotification(101, 38)),
      Precheck("over a port on the way", PathTo(port)),
      Precheck("over a component", PathTo(component)),
      DecodeOver("over a component", MakeIndicationNotification(211, 19)),
      Precheck("over a route", PathTo(route)),
      DecodeOver("over a route", MakeIndicationNotification(99, 103)),
      {"UpdateRepresentedRoute",
       [angled](QORLinkAgent_var& agent) { EXPECT_S_OK(agent->UpdateRepresentedRoute(angled.GetPointer())); }},
      Decode("angled", MakeIndicationNotification(-21, -33)),
      Decode("angled again", MakeIndicationNotification(57, 61)),
      {"UpdateRepresentedRoute to none",
       [](QORLinkAgent_var& agent) { EXPECT_S_OK(agent->UpdateRepresentedRoute(nullptr)); }},
      {"DecodeNotification without a notification",
       [](QORLinkAgent_var& agent) {
         static_cast<void>(agent->DecodeNotification(MakeCommand().GetPointer(), nullptr));
       }},
      Reads(),
      {"ResetAgent", [](QORLinkAgent_var& agent) { EXPECT_S_OK(agent->ResetAgent()); }},
      {"SetOrigin in place", [](QORLinkAgent_var& agent) { agent->SetOrigin(5, 15, 0, 1, NULL_var, 1); }},
      Host("3D viewpoint", [] { QORSimHost::State().settings.use3DViewpoint = 1; }),
      Decode("from the mouse", MakeMouseNotification(420, 290)),
      Destroy(),
  };
  return script;
}

// A diagram in an FL editor window that auto-routes new connections: the
// origin on a box by path, in global coordinates, the pointer over a port
// occurrence, a minimized instance, another box, a handler selection and free
// space, then an origin on a box in view coordinates and the pointer over it.
Script Diagram() {
  MakeFLEditorWindowCurrent();
  QORSimHost::State().settings.autoRoutingForNewConnection = 1;
  QORSimHost::State().settings.snapToGrid = 1;
  QORSimHost::State().viewPositionX = 12.5f;
  QORSimHost::State().viewPositionY = -4.0f;
  QORHandle<QORSimInstanceOccurrence> const box = MakeBoxInstance(100, 100, 80, 40);
  QORHandle<QORSimInstanceOccurrence> const minimized = MakeMinimizedInstance(300, 340, 0, 30);
  QORHandle<QORSimPortOccurrence> const port = MakePortOccurrence(400, 50, DirectionLeft);
  QORHandle<QORSimInstanceOccurrence> const other = MakeBoxInstance(-200, 60, 50, 70);
  Script script;
  script.objects = {box, minimized, port, other};
  script.steps = {
      Construct(),
      {"SetOrigin on a path",
       [box](QORLinkAgent_var& agent) { agent->SetOrigin(PathTo(box).GetPointer(), 1, QORMathPoint2D(110, 121), 1); }},
      Precheck("over a port", PathTo(port)),
      DecodeOver("over a port", MakeIndicationNotification(401, 52)),
      Precheck("over a minimized instance", PathTo(minimized)),
      DecodeOver("over a minimized instance", MakeIndicationNotification(311, 9)),
      Precheck("over a box", PathTo(other)),
      DecodeOver("over a box", MakeIndicationNotification(-180, 90)),
      Precheck("over a handler", QORSimMakeHandlerPath(port)),
      DecodeOver("over a handler", MakeIndicationNotification(395, 45)),
      Decode("over free space", MakeIndicationNotification(503, 498)),
      {"SetOrigin on a box in view coordinates",
       [other](QORLinkAgent_var& agent) { agent->SetOrigin(-190, 70, 2, 0, other, 1); }},
      Precheck("over the origin box", PathTo(box)),
      DecodeOver("over the origin box", MakeIndicationNotification(150, 111)),
      Reads(),
      Destroy(),
  };
  return script;
}

// The 3D viewpoint: an origin found through an FL type instance in FLITF
// mode, the mouse mapped through the FL editor window's view object, then a
// diagram in global coordinates where the pointer meets the graphic elements
// and straight connections are the default.
Script Viewpoint() {
  MakeFLEditorWindowCurrent();
  QORSimHostState& host = QORSimHost::State();
  host.settings.flitfMode = 1;
  host.settings.use3DViewpoint = 1;
  host.settings.straightConnectionByDefault = 1;
  QORHandle<QORSimInstanceOccurrence> const typed = MakeBoxInstance(0, 0, 100, 50);
  QORHandle<QORSimInstanceOccurrence> const target = MakeBoxInstance(200, 0, 60, 30);
  QORHandle<QORPathElement> const path = QORSimMakePath(
      {QORMake<QORBaseUnknown>(), typed, QORMake<QORSimFLTypeExpositionInstance>(), QORMake<QORSimFLTypeInstance>()});
  Script script;
  script.objects = {typed, target};
  script.steps = {
      Construct(),
      {"SetOrigin through a type",
       [path](QORLinkAgent_var& agent) { agent->SetOrigin(path.GetPointer(), 1, QORMathPoint2D(110, 26), 2); }},
      Decode("from the mouse", MakeMouseNotification(300, 200)),
      {"SetOrigin in global coordinates",
       [typed](QORLinkAgent_var& agent) { agent->SetOrigin(10, 10, 1, 0, typed, 1); }},
      Precheck("over a box", PathTo(target)),
      DecodeOver("at an intersection", MakeIntersectionNotification(210, 15, 4)),
      Decode("at an intersection over free space", MakeIntersectionNotification(120, -40)),
      Destroy(),
  };
  return script;
}

// A schematic link from a route, before any origin is set: the pointer over
// another route records the segment marks, and so does the origin on the
// route, with angled routing on.
Script SchematicFromARoute() {
  MakeSchematicWindowCurrent();
  QORSimHost::State().settings.snapToGrid = 1;
  QORHandle<QORSimSchRoute> const origin = MakeSchematicRoute({{0, 0}, {0, 100}, {100, 100}});
  QORHandle<QORSimSchRoute> const target = MakeSchematicRoute({{-50, 200}, {150, 200}});
  Script script;
  script.objects = {origin, target};
  script.steps = {
      Construct(),
      {"SetStraightRouteMode angled",
       [](QORLinkAgent_var& agent) { agent->SetStraightRouteMode(0, 1, 30, 0, Snapping::SnapByAngle, 0.05, 0.05); }},
      Precheck("over a route", PathTo(target)),
      DecodeOver("over a route", MakeIndicationNotification(21, 197)),
      {"SetOrigin on a route", [origin](QORLinkAgent_var& agent) { agent->SetOrigin(1, 52, 0, 0, origin, 1); }},
      Decode("over free space", MakeIndicationNotification(41, 63)),
      Precheck("over the other route", PathTo(target)),
      DecodeOver("over the other route", MakeIndicationNotification(77, 203)),
      Destroy(),
  };
  return script;
}

struct Scenario {
  char const* name;
  Script (*make)();
};

class HostErrorTest : public QORHostTestWithParam<Scenario> {};

// Every step of the scenario, every call of a service that may raise: the
// error reaches the caller, the agent is as the step found it, and the next
// step and the end of the link are as without the step.
TEST_P(HostErrorTest, ARaisedErrorLeavesTheAgentAsIfTheOperationHadNotHappened) {
  std::size_t const steps = GetParam().make().steps.size();
  QORSimHost::Reset();
  int raised = 0;
  for (std::size_t step = 0; step < steps; ++step) {
    QORSimHost::Reset();
    long const live = QORSimLedger::LiveObjects();
    std::vector<std::pair<std::string, long>> calls;
    std::string name;
    {
      Script const script = GetParam().make();
      name = script.steps[step].name;
      calls = CallsOfStep(script, step);
    }
    if (name == "destruction") {
      EXPECT_TRUE(calls.empty()) << "the destructor calls a service that may raise";
    }
    LaterSteps without;
    {
      QORSimHost::Reset();
      Script const script = GetParam().make();
      without = Play(script, step, nullptr);
    }
    for (auto const& [service, count] : calls) {
      for (long nth = 1; nth <= count; ++nth) {
        std::string trace = name;
        trace.append(": ").append(service).append(", call ").append(std::to_string(nth));
        SCOPED_TRACE(trace);
        QORSimHost::Reset();
        Script const script = GetParam().make();
        Raise const raise{step, service, nth};
        LaterSteps const with = Play(script, step, &raise);
        EXPECT_EQ(with.afterNext, without.afterNext) << "the next step differs";
        EXPECT_EQ(with.atEnd, without.atEnd) << "the end of the link differs";
        ++raised;
      }
    }
    QORSimHost::Reset();
    EXPECT_EQ(QORSimLedger::LiveObjects(), live) << name;
  }
  EXPECT_GT(raised, 30) << "the scenario raised too seldom to tell";
}

INSTANTIATE_TEST_SUITE_P(Links, HostErrorTest,
                         ::testing::Values(Scenario{"Schematic", Schematic},
                                           Scenario{"SchematicFromARoute", SchematicFromARoute},
                                           Scenario{"Diagram", Diagram}, Scenario{"Viewpoint", Viewpoint}),
                         [](::testing::TestParamInfo<Scenario> const& scenario) {
                           return std::string(scenario.param.name);
                         });

using HostErrorEventTest = QORAgentTest;

// The error raised while the pointer was over a component: the next event,
// over free space, is resolved there and not on the component.
TEST_F(HostErrorEventTest, TheObjectUnderThePointerCountsForTheFailedEventOnly) {
  MakeSchematicWindowCurrent();
  QORSimHost::State().settings.snapToGrid = 1;
  QORHandle<QORSimSchComponent> const component = MakeSchematicComponent(0, 40, -10, 10);
  _agent = MakeAgent();
  _agent->SetOrigin(0, 0, 0, 0, NULL_var, 1);
  QORHandle<QORCommand> const command = MakeCommand();
  static_cast<void>(_agent->PrecheckPath(PathTo(component).GetPointer()));
  QORSimFaults::RaiseCall("CheckAndUpdateConnectionPointPosition", 1);
  EXPECT_THROW(_agent->DecodeNotification(command.GetPointer(), MakeIndicationNotification(3, 4).GetPointer()),
               QORHostError);
  QORSimJournal::Enable(true);
  static_cast<void>(_agent->DecodeNotification(command.GetPointer(), MakeIndicationNotification(20, 0).GetPointer()));
  EXPECT_TRUE(QORSimJournal::EntriesOf("CheckAndUpdateConnectionPointPosition").empty());
  QORMathPoint2D const end = _agent->GetLastPointOfRubberBand();
  EXPECT_EQ(end.GetX(), 20.0);
  EXPECT_EQ(end.GetY(), 0.0);
}

// A conversion raising at any of the preview's points: the caller's list
// keeps what it held, and only that.
TEST_F(HostErrorEventTest, TheCallersOrthogonalPointsStayAsTheyWereWhenAConversionRaises) {
  _agent->SetOrigin(0, 0, 0, 0, NULL_var, 1);
  QORHandle<QORCommand> const command = MakeCommand();
  static_cast<void>(_agent->DecodeNotification(command.GetPointer(), MakeIndicationNotification(30, 20).GetPointer()));
  QORListValQORMathPoint2D converted;
  _agent->GetPointsForOrthoMode(converted);
  ASSERT_GE(converted.Size(), 2) << "the preview gives too few points to raise at the last";
  for (long nth = 1; nth <= converted.Size(); ++nth) {
    SCOPED_TRACE("conversion " + std::to_string(nth));
    QORListValQORMathPoint2D points;
    points.Append(QORMathPoint2D(-1.5, 2.25));
    QORSimFaults::RaiseCall("ConvertCoordinatesFromActiveSheetToActiveView", nth);
    EXPECT_THROW(_agent->GetPointsForOrthoMode(points), QORHostError);
    QORSimFaults::Reset();
    ASSERT_EQ(points.Size(), 1);
    EXPECT_EQ(points[1].GetX(), -1.5);
    EXPECT_EQ(points[1].GetY(), 2.25);
  }
}

}  // namespace

namespace {

using HostErrorOriginTest = QORHostTest;

// An origin on a route marks the kind of segment it lies on; when the host
// raises its error through a call after that (the preview's start object,
// its added point), the marks go back with the rest of the origin; a raise
// through the undo's own call leaves no second error, which would end the
// program.
TEST_F(HostErrorOriginTest, ARaisedOriginOnARoutePutsTheSegmentMarksBack) {
  for (char const* service : {"SetStartObject", "AddPoint"}) {
    for (QORSimFaults::Mode const mode : {QORSimFaults::Mode::Once, QORSimFaults::Mode::FromThenOn}) {
      SCOPED_TRACE(std::string(service) + (mode == QORSimFaults::Mode::Once ? " once" : " onwards"));
      QORSimHost::Reset();
      MakeSchematicWindowCurrent();
      QORLinkAgent_var agent = MakeAgent();
      QORRFLPLMLinkAgentProbe const state(*agent);
      QORHandle<QORSimSchRoute> const origin = QORMake<QORSimSchRoute>();
      QORHandle<QORSimDifRoute> const route = QORMake<QORSimDifRoute>();
      route->points = {{-100.0, 0.0}, {100.0, 0.0}};
      origin->difRoute = route;
      QORSimFaults::RaiseCall(service, 1, mode);
      EXPECT_THROW(agent->SetOrigin(5.0f, 0.0f, 0, 0, origin, 1), QORHostError);
      QORSimFaults::Reset();
      EXPECT_EQ(state.OriginOnHorizontalSegment(), 0);
      EXPECT_EQ(state.OriginOnVerticalSegment(), 0);
      EXPECT_EQ(state.OriginSet(), 0);
    }
  }
}

}  // namespace

namespace {

// The host raises its error through a QueryInterface of SetOrigin, after the
// preview took the new start object, and again through the SetStartObject
// with which the origin's undo gives the old one back: the first error
// reaches the caller, the second is dropped (two at once would end the
// program), and the agent's own origin is as the call found it.
TEST_F(HostErrorOriginTest, AnUndoThatTheHostRaisesThroughEndsNothing) {
  for (long const nth : {1L, 2L, 3L}) {
    SCOPED_TRACE("QueryInterface call " + std::to_string(nth));
    QORSimHost::Reset();
    MakeSchematicWindowCurrent();
    QORLinkAgent_var agent = MakeAgent();
    QORRFLPLMLinkAgentProbe const state(*agent);
    agent->SetOrigin(1.0f, 2.0f, 0, 0, NULL_var, 1);
    QORHandle<QORSimSchPort> const port = MakeSchematicPort({40, 50}, {0, 1});
    QORSimFaults::RaiseCall("QueryInterface", nth);
    QORSimFaults::RaiseCall("SetStartObject", 2, QORSimFaults::Mode::FromThenOn);
    std::string caught;
    try {
      agent->SetOrigin(40.0f, 50.0f, 0, 0, port, 1);
    } catch (QORHostError const& error) {
      caught = error.what();
    }
    QORSimFaults::Reset();
    EXPECT_EQ(caught, "host error raised by QueryInterface, call " + std::to_string(nth));
    EXPECT_FALSE(state.OriginObject()) << "the origin object is as the call found it";
    EXPECT_EQ(state.OriginPoint().GetX(), 1.0);
    EXPECT_EQ(state.OriginPoint().GetY(), 2.0);
    // The agent goes on: the next origin is set as if nothing had happened.
    agent->SetOrigin(40.0f, 50.0f, 0, 0, port, 1);
    EXPECT_TRUE(state.OriginObject() == port.GetPointer());
  }
}

}  // namespace
