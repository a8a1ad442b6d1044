// A pointer event and a pick run one of two copies of the agent's code: one
// that asks at each host call whether a capture records it and at each
// decision whether a sink takes it, for an agent something may watch, and
// one that asks nothing, for an agent nothing watches. Both must make the
// same host calls with the same arguments in the same order, whatever
// watches, as the host answers and with its error raised part way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LinkAgentDecision.h"
#include "QORGestures.h"
#include "QORLinkAgentCapture.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"

namespace {

enum class Watcher { Nothing, Sink, Capture };

// Final, and never deleted through its base.
class CountingSink final : public LinkAgentDecisionSink {  // NOLINT(cppcoreguidelines-virtual-class-destructor)
 public:
  void Record(LinkAgentDecision const&) override { ++records; }
  int records = 0;
};

struct Played {
  std::vector<std::string> calls;  // the journal, a service and its arguments a line
  std::vector<std::string> violations;
  int records = 0;                 // what the sink took
  std::size_t recordedEvents = 0;  // what the capture kept
};

Played Play(QORGesture const& gesture, Watcher watcher, bool raising) {
  QORSimHost::Reset();
  Played played;
  CountingSink sink;
  QORLinkAgentCapture capture;
  {
    QORGestureRun run([raising] {
      QORSimJournal::Enable(true);
      // From the third conversion on: after the origin, inside the events.
      if (raising)
        QORSimFaults::RaiseCall("ConvertCoordinatesFromActiveSheetToActiveView", 3, QORSimFaults::Mode::FromThenOn);
    });
    if (watcher == Watcher::Sink) {
      run.OnAgentMade(
          [&sink](QORRFLPLMLinkAgentObject& agent) { QORRFLPLMLinkAgentProbe(agent).SetDecisionSink(&sink); });
    }
    if (watcher == Watcher::Capture) {
      QORLinkAgentCapture::Recording const recording(capture);
      gesture.play(run);
    } else {
      gesture.play(run);
    }
    run.End();
    played.violations = run.Violations();
  }
  for (QORSimJournalEntry const& entry : QORSimJournal::Entries()) {
    std::string line = entry.service;
    for (std::string const& arg : entry.args) line += " " + arg;
    played.calls.push_back(line);
  }
  played.records = sink.records;
  played.recordedEvents = capture.RecordedEvents();
  QORSimHost::Reset();
  return played;
}

class WatchedEventsTest : public QORHostTestWithParam<QORGesture> {};

TEST_P(WatchedEventsTest, WatchedOrNotTheAgentMakesTheSameHostCalls) {
  for (bool const raising : {false, true}) {
    SCOPED_TRACE(raising ? "the host raising its error" : "the host answering");
    Played const unwatched = Play(GetParam(), Watcher::Nothing, raising);
    Played const withSink = Play(GetParam(), Watcher::Sink, raising);
    Played const recorded = Play(GetParam(), Watcher::Capture, raising);
    EXPECT_EQ(withSink.calls, unwatched.calls);
    EXPECT_EQ(recorded.calls, unwatched.calls);
    EXPECT_EQ(unwatched.violations, std::vector<std::string>{});
    EXPECT_EQ(withSink.violations, unwatched.violations);
    EXPECT_EQ(recorded.violations, unwatched.violations);
    // Both watchers saw the agent's work: a gesture with an agent decides
    // something; one of the services alone makes no agent for either.
    EXPECT_EQ(withSink.records > 0, recorded.recordedEvents > 0) << withSink.records << " " << recorded.recordedEvents;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryGesture, WatchedEventsTest, ::testing::ValuesIn(QORGestures()), QORGestureTestName);

}  // namespace
