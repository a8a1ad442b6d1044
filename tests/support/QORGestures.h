// Representative link gestures and service calls, each a function that
// builds its scene, then calls QORGestureRun::Begin and drives the library
// through checked calls. The fault sweep plays every one of them once to
// count the host calls it makes and then again with a failure injected at
// each of those calls in turn; Begin is where counting or the fault starts,
// so that the scene builders themselves are never disturbed.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QORAgentInvariants.h"

class QORGestureRun {
 public:
  // `begin` runs at Begin: it arms the fault, or starts counting.
  explicit QORGestureRun(std::function<void()> begin);
  ~QORGestureRun();
  QORGestureRun(QORGestureRun const&) = delete;
  QORGestureRun& operator=(QORGestureRun const&) = delete;

  void Begin();
  // The checked agent, constructed at the first call, in the host as the
  // gesture has set it up; `made`, when set, is given it then.
  QORCheckedAgent& Agent();
  void OnAgentMade(std::function<void(QORRFLPLMLinkAgentObject&)> made) { _made = std::move(made); }
  // Destroys the agent, if any (the sweep does it before disarming).
  void End();

  void Violation(std::string what) { _violations.push_back(std::move(what)); }
  // Runs `call`; an exception that comes out of it is a violation: no
  // entry point of the library raises one.
  void Guard(char const* what, std::function<void()> const& call);
  std::vector<std::string> const& Violations() const noexcept { return _violations; }

 private:
  std::function<void()> _begin;
  std::function<void(QORRFLPLMLinkAgentObject&)> _made;
  std::vector<std::string> _violations;
  std::unique_ptr<QORCheckedAgent> _agent;
};

struct QORGesture {
  char const* name;
  void (*play)(QORGestureRun& run);
};

// Every gesture: schematic and diagram links in each kind of window, with
// each way of reading the pointer, each kind of origin and target, angled
// and height-snapped routing, and the view and metadata-frame services.
std::vector<QORGesture> const& QORGestures();
// Prints the gesture's name, so that a parameterised test shows it (and the
// test's name stays the same from run to run) instead of the bytes.
void PrintTo(QORGesture const& gesture, std::ostream* out);
// The gesture's name as a parameterised test's name:
// INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(QORGestures()), QORGestureTestName).
std::string QORGestureTestName(::testing::TestParamInfo<QORGesture> const& info);

// The host services the library calls whose bodies the simulated host does
// not run (the published headers define them), so that it can neither count
// nor answer them.
std::vector<std::string> const& QORUncountedServices();

// The name of every host service that the library calls and whose calls the
// simulated host counts and answers (QORSimFaults), QueryInterface and the
// preview's allocation included: the rows of the host services' table that
// the library calls, less the uncounted ones.
std::vector<std::string> const& QORInjectableServices();

// Services that may raise, by their headers, but that the agent calls once
// an operation has changed the preview: an event's end object and the base
// agent's decode after its points, an origin's added point after its moved
// one; and the start object, which an origin's undo sets back with a call
// that may raise again. A raise through them is not undone yet: the tests of
// a raised error leave them out. Their calls are recorded and counted like
// any other.
std::set<std::string> const& QORRaisesNotUndone();
