// The journal of host calls: every host service a gesture calls is in it,
// and objects appear by name or by class and number, never as a bare class.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QORGestures.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

namespace {

struct Seen {
  std::set<std::string> called;     // by the answer switch's count
  std::set<std::string> journaled;  // by the journal
  std::set<std::string> bareObjects;
};

Seen Play(QORGesture const& gesture) {
  Seen seen;
  {
    QORGestureRun run([] {
      QORSimFaults::StartCounting();
      QORSimJournal::Enable(true);
    });
    gesture.play(run);
    run.End();
    for (std::string const& service : QORSimFaults::CountedServices()) seen.called.insert(service);
    for (QORSimJournalEntry const& entry : QORSimJournal::Entries()) {
      seen.journaled.insert(entry.service);
      // A class name asked for is an argument; an object is never written as one.
      bool const namesAClass = entry.service == "SendObject" || entry.service == "GetSubPath";
      for (std::size_t i = namesAClass ? entry.args.size() : 0; i < entry.args.size(); ++i) {
        std::string const& arg = entry.args[i];
        if (arg.rfind("QOR", 0) == 0 && arg.find('#') == std::string::npos) seen.bareObjects.insert(arg);
      }
    }
  }
  QORSimHost::Reset();
  return seen;
}

class HostJournalTest : public QORHostTestWithParam<QORGesture> {};

TEST_P(HostJournalTest, ListsEveryServiceTheGestureCalls) {
  Seen const seen = Play(GetParam());
  std::set<std::string> expected = seen.called;
  expected.erase("QueryInterface");  // not journaled: every handle conversion makes one
  std::set<std::string> journaledServices;
  for (std::string const& service : seen.journaled) {
    if (QORSimFaults::IsService(service.c_str())) journaledServices.insert(service);
  }
  EXPECT_EQ(journaledServices, expected);
  EXPECT_TRUE(seen.bareObjects.empty()) << ::testing::PrintToString(seen.bareObjects);
}

INSTANTIATE_TEST_SUITE_P(EveryGesture, HostJournalTest, ::testing::ValuesIn(QORGestures()), QORGestureTestName);

// The gestures between them touch every service the library calls.
using HostJournalCoverageTest = QORHostTest;

TEST_F(HostJournalCoverageTest, TheGesturesJournalEveryServiceTheLibraryCalls) {
  std::set<std::string> journaled;
  for (QORGesture const& gesture : QORGestures()) {
    QORSimHost::Reset();
    Seen const seen = Play(gesture);
    journaled.insert(seen.journaled.begin(), seen.journaled.end());
  }
  for (std::string const& service : QORInjectableServices()) {
    if (service == "QueryInterface") continue;
    EXPECT_EQ(journaled.count(service), 1u) << service;
  }
}

}  // namespace
