// Every gesture, replayed with one host failure injected at each call it
// makes: each counted service that can fail (QueryInterface included; a kind
// test or a size has no failure, only answers) at each of its call indices,
// failing once and failing from then on. After each run: nothing
// raised, every invariant of the agent held, and every object the run made
// released.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QORGestures.h"
#include "QORPublishedHeaders.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"

namespace {

// The injectable host services a run called, in first-call order, and how
// often.
struct Census {
  std::vector<std::string> services;
  std::map<std::string, long> calls;
};

struct Outcome {
  std::vector<std::string> violations;
  long leaked = 0;
  std::vector<std::string> hostBreaches;  // what the simulated host saw of its contract broken
  Census census;                          // counted from the gesture's beginning to the agent's end
};

// Plays `gesture` in a fresh host; `arm` runs where the gesture begins.
Outcome Play(QORGesture const& gesture, std::function<void()> const& arm) {
  QORSimHost::Reset();
  static_cast<void>(QORSimLedger::TakeViolations());
  long const live = QORSimLedger::LiveObjects();
  Outcome outcome;
  {
    QORGestureRun run(arm);
    gesture.play(run);
    run.End();
    outcome.violations = run.Violations();
    outcome.census.services = QORSimFaults::CountedServices();
    // By name too: a service armed before its first call is counted but not
    // listed.
    for (std::string const& s : QORInjectableServices()) outcome.census.calls[s] = QORSimFaults::CallCount(s.c_str());
    for (std::string const& s : outcome.census.services) outcome.census.calls[s] = QORSimFaults::CallCount(s.c_str());
  }
  QORSimHost::Reset();
  outcome.leaked = QORSimLedger::LiveObjects() - live;
  outcome.hostBreaches = QORSimLedger::TakeViolations();
  return outcome;
}

// The host calls the agent needs to find the window it unregisters from.
std::set<std::string> const kUnregistrationPath = {"GetCurrentLayout", "GetCurrentWindow", "QueryInterface",
                                                   "UnregisterAutoRoutingPreview"};

bool CanFail(std::string const& service) {
  return QORSimFaults::AfterFailure(service.c_str()) != QORSimAfterFailure::NoFailure;
}

class FaultInjectionTest : public QORHostTestWithParam<QORGesture> {};

TEST_P(FaultInjectionTest, EveryFailurePointKeepsTheContract) {
  QORGesture const& gesture = GetParam();
  Outcome const clean = Play(gesture, [] { QORSimFaults::StartCounting(); });
  Census const& census = clean.census;
  EXPECT_TRUE(clean.violations.empty()) << "without faults: " << ::testing::PrintToString(clean.violations);
  EXPECT_EQ(clean.leaked, 0) << "without faults";
  EXPECT_TRUE(clean.hostBreaches.empty()) << "without faults: " << ::testing::PrintToString(clean.hostBreaches);
  ASSERT_FALSE(census.services.empty()) << "the gesture calls no injectable host service";

  long runs = 0;
  long failedRuns = 0;
  for (std::string const& service : census.services) {
    if (!CanFail(service)) continue;
    for (long nth = 1; nth <= census.calls.at(service); ++nth) {
      for (QORSimFaults::Mode mode : {QORSimFaults::Mode::Once, QORSimFaults::Mode::FromThenOn}) {
        Outcome const outcome =
            Play(gesture, [&service, nth, mode] { QORSimFaults::FailCall(service.c_str(), nth, mode); });
        ++runs;
        // The same calls up to the armed one: the fault is met where it was aimed.
        EXPECT_GE(outcome.census.calls.at(service), nth) << service << " call " << nth << " was never made";
        // A host that fails the agent on its way to unregistering leaves the
        // registration outstanding itself: that breach is the host's.
        bool const breachesCount = kUnregistrationPath.count(service) == 0;
        bool const breached = breachesCount && !outcome.hostBreaches.empty();
        if (outcome.violations.empty() && outcome.leaked == 0 && !breached) continue;
        if (++failedRuns > 20) continue;  // enough to diagnose
        ADD_FAILURE() << service << " call " << nth << (mode == QORSimFaults::Mode::Once ? " once" : " onwards")
                      << ": leaked " << outcome.leaked << ", " << ::testing::PrintToString(outcome.violations)
                      << (breached ? ", host: " + ::testing::PrintToString(outcome.hostBreaches) : "");
      }
    }
  }
  // And a host where every one of these services fails from its first call.
  Outcome const dead = Play(gesture, [&census] {
    for (std::string const& service : census.services) {
      if (CanFail(service)) QORSimFaults::FailCall(service.c_str(), 1, QORSimFaults::Mode::FromThenOn);
    }
  });
  ++runs;
  EXPECT_TRUE(dead.violations.empty()) << "every service failing: " << ::testing::PrintToString(dead.violations);
  EXPECT_EQ(dead.leaked, 0) << "every service failing";
  EXPECT_EQ(failedRuns, 0) << "of " << runs << " runs";
  RecordProperty("injected_faults", static_cast<int>(runs));
  std::cout << "[ faults   ] " << gesture.name << ": " << census.services.size() << " services, " << runs
            << " injected runs\n";
}

INSTANTIATE_TEST_SUITE_P(EveryGesture, FaultInjectionTest, ::testing::ValuesIn(QORGestures()), QORGestureTestName);

}  // namespace

namespace {

// The gestures between them reach every injectable host service that the
// library calls, so that the sweep leaves none untried; and none that the
// table says nobody calls, so that a service is left out of the sweep only
// when that is true.
class FaultCoverageTest : public QORHostTest {};

TEST_F(FaultCoverageTest, GesturesReachEveryInjectableServiceAndNoOther) {
  std::set<std::string> reached;
  for (QORGesture const& gesture : QORGestures()) {
    Census const census = Play(gesture, [] { QORSimFaults::StartCounting(); }).census;
    reached.insert(census.services.begin(), census.services.end());
  }
  std::vector<std::string> missing;
  for (std::string const& service : QORInjectableServices()) {
    if (reached.count(service) == 0) missing.push_back(service);
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  std::vector<std::string> calledAfterAll;
  int notCalled = 0;
  for (QORHostServiceRow const& row : QORHostServiceTable()) {
    if (row.caller != "None") continue;
    ++notCalled;
    if (reached.count(row.name) != 0) calledAfterAll.push_back(row.name);
  }
  EXPECT_GT(notCalled, 0) << "the table's callers were not read";
  EXPECT_TRUE(calledAfterAll.empty()) << "reached, though the table says nobody calls them: "
                                      << ::testing::PrintToString(calledAfterAll);
}

}  // namespace

namespace {

// The operations the published host headers declare with a status result
// (HRESULT, or an int code), by name.
std::set<std::string> StatusOperationsOfThePublishedHeaders() {
  std::set<std::string> names;
  for (QORPublishedHeader const& header : QORPublishedHeaders()) {
    for (QORPublishedOperation const& operation : header.operations) {
      if (operation.returned == "HRESULT" || operation.returned == "int") names.insert(operation.name);
    }
  }
  return names;
}

}  // namespace

namespace {

// Operations with an int result that is a value, not a status.
std::set<std::string> const kIntValues = {
    "Compare",
    "GetKind",
    "GetLengthInByte",
    "GetLengthInChar",
    "GetMinimizeStatus",
    "GetNumberOfPoints",
    "GetVisibility",
    "IsABox",
    "IsAKindOf",
    "IsEqual",
    "IsNull",
    "IsRouteExtremityOrientationToBeManaged",
    "Kind",
    "Locate",
    "MyType",
    "ReportsError",
    "Size",
};

TEST_F(FaultCoverageTest, EveryStatusOperationOfThePublishedHeadersIsAnswerable) {
  std::set<std::string> const operations = StatusOperationsOfThePublishedHeaders();
  ASSERT_GT(operations.count("UseAutoRoutingForNewConnection"), 0u) << "the headers were not read";
  ASSERT_GT(operations.count("ModifyLastPoint"), 0u) << "int codes were not read";
  std::vector<std::string> missing;
  for (std::string const& operation : operations) {
    if (kIntValues.count(operation) == 0 && QORServicesNamed(operation).empty()) missing.push_back(operation);
  }
  EXPECT_TRUE(missing.empty()) << "not in the simulated host's registry: " << ::testing::PrintToString(missing);
  for (std::string const& value : kIntValues) EXPECT_GT(operations.count(value), 0u) << value << " is declared no more";
}

}  // namespace
