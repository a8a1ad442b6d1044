// The simulated host's answer switch: which call answers otherwise, what it
// writes and returns, what is counted, and which arming is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QORDialog.h"
#include "QORFrmLayout.h"
#include "QORHostError.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMBaseSettingsReader.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORSchematic2DGraphTools.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimWindows.h"

namespace {

using Mode = QORSimFaults::Mode;
using SimFaultsTest = QORHostTest;

// Counting starts with an arming or with StartCounting, so a question about an untouched service
// answers false and leaves its count at 0 and the switch inactive.
TEST_F(SimFaultsTest, DisarmedServicesAnswerThemselvesAndAreNotCounted) {
  EXPECT_FALSE(QORSimFaults::ShouldFail("GetSnapGrid"));
  EXPECT_EQ(QORSimFaults::CallCount("GetSnapGrid"), 0);
  EXPECT_FALSE(QORSimFaults::IsActive());
}

// Both services are armed for call 2 and asked three times. Once gives false, true, false;
// FromThenOn gives false, true, true. The two armings stand side by side, so each service must
// keep its own count.
TEST_F(SimFaultsTest, OnceAnswersOnlyTheNthCallFromThenOnItAndEveryLaterOne) {
  QORSimFaults::FailCall("GetSnapGrid", 2, Mode::Once);
  QORSimFaults::FailCall("GetViewPosition", 2, Mode::FromThenOn);
  // Elements of a braced list are evaluated left to right, so these are calls 1, 2 and 3 in that
  // order. Passing the calls as function arguments would not fix the order.
  bool const once[] = {QORSimFaults::ShouldFail("GetSnapGrid"), QORSimFaults::ShouldFail("GetSnapGrid"),
                       QORSimFaults::ShouldFail("GetSnapGrid")};
  bool const always[] = {QORSimFaults::ShouldFail("GetViewPosition"), QORSimFaults::ShouldFail("GetViewPosition"),
                         QORSimFaults::ShouldFail("GetViewPosition")};
  EXPECT_FALSE(once[0]);
  EXPECT_TRUE(once[1]);
  EXPECT_FALSE(once[2]);
  EXPECT_FALSE(always[0]);
  EXPECT_TRUE(always[1]);
  EXPECT_TRUE(always[2]);
  // The count covers the calls that the service answered itself as well as the failed one: three
  // calls, of which only the second failed.
  EXPECT_EQ(QORSimFaults::CallCount("GetSnapGrid"), 3);
}

// The two services reach the list by opposite routes: GetSnapGrid is called while counting and
// armed afterwards, GetViewPosition is armed first and called afterwards. Neither route may enter
// a name twice.
TEST_F(SimFaultsTest, AServiceArmedBeforeItsFirstCallIsListedOnce) {
  QORSimFaults::StartCounting();
  static_cast<void>(QORSimFaults::ShouldFail("GetSnapGrid"));
  QORSimFaults::FailCall("GetViewPosition", 1);
  QORSimFaults::FailCall("GetSnapGrid", 1);
  static_cast<void>(QORSimFaults::ShouldFail("GetViewPosition"));
  std::vector<std::string> const expected{"GetSnapGrid", "GetViewPosition"};
  EXPECT_EQ(QORSimFaults::CountedServices(), expected);
}

// Each arming must throw std::invalid_argument at once, so that a misspelt name or an impossible
// answer shows where the test arms it and not as a fault that silently does not happen. Names must
// match exactly: one case adds an "s", another only changes a capital. S_FALSE is refused for a
// failure because it is a success code, which a caller testing with SUCCEEDED would take as
// success.
TEST_F(SimFaultsTest, ArmingWhatNoServiceCanAnswerIsRefused) {
  struct Case {
    char const* what;
    std::function<void()> arm;
  } const cases[] = {
      {"an unknown name", [] { QORSimFaults::FailCall("GetSnapGrids", 1); }},
      {"an unknown name, answered", [] { QORSimFaults::AnswerCall("Snap", 1, Mode::Once, S_OK); }},
      {"no name", [] { QORSimFaults::FailCall(nullptr, 1); }},
      {"a failure that succeeds", [] { QORSimFaults::FailCall("GetSnapGrid", 1, Mode::Once, S_FALSE); }},
      {"more values than outputs",
       [] {
         // GetViewPosition has two outputs, x and y, so a third value would have nowhere to go.
         QORSimFaults::AnswerCall("GetViewPosition", 1, Mode::Once, S_OK, {1, 2, 3});
       }},
      {"a status for a value", [] { QORSimFaults::AnswerCall("IsStraightCnxAsDefaultType", 1, Mode::Once, E_FAIL); }},
      {"an unknown name, raised", [] { QORSimFaults::RaiseCall("GetSnapgrid", 1); }},
      {"no name, raised", [] { QORSimFaults::RaiseCall(nullptr, 2, Mode::FromThenOn); }},
      {"a raise where the header promises none", [] { QORSimFaults::RaiseCall("ModifyLastPoint", 1); }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(c.arm(), std::invalid_argument);
  }
  // Nothing is reset between the cases, so this one check after the loop covers them all: an
  // arming that threw but still left something behind would show here.
  EXPECT_FALSE(QORSimFaults::IsActive()) << "a refused arming arms nothing";
  EXPECT_THROW(static_cast<void>(QORSimFaults::Outputs("GetSnapGrids")), std::invalid_argument);
}

// The registry answers for exact names only. An unknown name is an error for MayRaise and Outputs,
// while IsService simply answers false.
TEST_F(SimFaultsTest, TheRegistryNamesEachServiceOnceWithItsOutputs) {
  EXPECT_TRUE(QORSimFaults::MayRaise("GetSnapGrid"));
  EXPECT_FALSE(QORSimFaults::MayRaise("GetPoint"));
  // If an unknown name answered false instead of throwing, it could not be told from a service
  // that is declared to raise nothing.
  EXPECT_THROW(static_cast<void>(QORSimFaults::MayRaise("GetPoints")), std::invalid_argument);
  std::vector<std::string> names = QORSimFaults::Services();
  // std::adjacent_find compares neighbours only, so the names are sorted first to bring duplicates
  // next to each other.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_TRUE(QORSimFaults::IsService("UseAutoRoutingForNewConnection"));
  // Only the first letter differs from the name above: lookup is case sensitive.
  EXPECT_FALSE(QORSimFaults::IsService("useAutoRoutingForNewConnection"));
  std::vector<std::string> const point{"x", "y", "direction"};
  EXPECT_EQ(QORSimFaults::Outputs("GetPoint"), point);
}

// What one call gave: its status (or int result) and its outputs.
struct Observed {
  // Holds whatever the call returns as a number: an HRESULT, an int code such as -1, or a byte
  // result such as 1 for "moved". A call that returns an object has no status, and its entry
  // reports S_OK whatever happened.
  long status;
  // Outputs in the order the entry lists them, widened to double so that one comparison serves
  // floats, bytes and 32-bit integers, all of which a double holds exactly. An object is recorded
  // as 1 when given and 0 when null.
  std::vector<double> outputs;
};

// Expected in an integer output that a failure leaves unspecified. The value is below 2^31, so it
// reads the same through the unsigned int of Invoke and the long of GetIDsOfNames.
constexpr double kPoisonCode = 0x5A5A5A5A;

// Each call starts its outputs at values a service would not write, so that
// "left as they were" shows.
struct Service {
  // The registry's name, used both to find the entry and to arm the service, so the spelling must
  // match in both places.
  char const* name;
  // Sets up the host state it needs, makes the call and reports what the caller sees. The setup
  // belongs inside because the tests reset the host just before they run this.
  std::function<Observed()> call;
};

// One entry for each service the tests below drive. Objects are created inside the lambdas and
// held by handles, so they are released when the lambda returns or when a raised error unwinds it;
// the live-object checks depend on that.
Service const kServices[] = {
    {"GetViewPosition",
     [] {
       // 4.25 and -3.5 are exact in binary, so the float outputs equal the expected doubles
       // without a tolerance. x and y start at different values, so an exchange of the two would
       // show as well.
       QORSimHost::State().viewPositionX = 4.25f;
       QORSimHost::State().viewPositionY = -3.5f;
       float x = 7.0f;
       float y = 8.0f;
       HRESULT const status = QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), x, y);
       return Observed{status, {x, y}};
     }},
    {"UseAutoRoutingForNewConnection",
     [] {
       unsigned char value = 7;
       HRESULT const status = QORRFLPLMBaseSettingsReader::UseAutoRoutingForNewConnection(value);
       return Observed{status, {static_cast<double>(value)}};
     }},
    {"ConvertCoordinatesFromActiveSheetToActiveView",
     [] {
       // This transform takes (1, 1) to (2.5, 3.0). Both coordinates change, so an untouched point
       // cannot pass for a converted one.
       QORSimHost::State().sheetToView = {2.0, 3.0, 0.5, 0.0};
       QORMathPoint2D point(1.0, 1.0);
       HRESULT const status = QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(&point);
       return Observed{status, {point.GetX(), point.GetY()}};
     }},
    {"GetPoint",
     [] {
       QORHandle<QORPolylinePreviewWrapper> const preview = QORAdopt(new QORPolylinePreviewWrapper(nullptr, 2));
       // The only point added, read back below as point 1: indexes start at 1, not 0.
       preview->AddPoint({1.5, -2.5}, 32);
       QORMathPoint2D point(7.0, 7.0);
       int direction = 7;
       HRESULT const status = preview->GetPoint(1, point, direction);
       return Observed{status, {point.GetX(), point.GetY(), static_cast<double>(direction)}};
     }},
    {"GetAnchorDirection",
     [] {
       QORHandle<QORSimGphObject> const node = QORAdopt(new QORSimGphObject);
       node->anchorDirection = 8;
       std::uint32_t direction = 7;
       HRESULT const status = node->GetAnchorDirection(0, direction);
       return Observed{status, {static_cast<double>(direction)}};
     }},
    {"ModifyLastPoint",
     [] {
       QORHandle<QORPolylinePreviewWrapper> const preview = QORAdopt(new QORPolylinePreviewWrapper(nullptr, 2));
       preview->AddPoint({1.5, -2.5}, 32);
       // The result is an int code, and it is -1 both when the call fails without working and when
       // it works and is then answered a failure. Reading the point back tells the two apart: x
       // 1.5 and direction 32 if nothing changed, 4.0 and 8 if the point was modified.
       int const result = preview->ModifyLastPoint({4.0, 5.0}, 8);
       QORMathPoint2D point;
       int direction = 0;
       QORSimFaults::Reset();  // reads back without the answer
       static_cast<void>(preview->GetPoint(1, point, direction));
       return Observed{result, {point.GetX(), static_cast<double>(direction)}};
     }},
    {"GetPositionSnapToGrid(limits)",
     [] {
       // With a pitch of 10, the position (13, 26) goes to the nearest grid point, (10, 30), which
       // lies within the limits of -100 to 100.
       QORSimHost::State().gridPitch = 10.0f;
       QORSimHost::State().settings.snapToGrid = 1;
       float x = 13.0f;
       float y = 26.0f;
       // The same variables are passed for both coordinate pairs, so the snapped position replaces
       // the given one. On a failure they still hold 13 and 26.
       unsigned char const moved = QORRFLPLMBaseUIServices::GetPositionSnapToGrid(x, y, x, y, -100, 100, -100, 100, 0);
       return Observed{moved, {x, y}};
     }},
    {"GetDifPort",
     [] {
       QORHandle<QORSimSchPort> const port = QORAdopt(new QORSimSchPort);
       port->difPort = QORAdopt(new QORSimDifPort);
       QORIDifPort* out = nullptr;
       HRESULT const status = port->GetDifPort(&out);
       bool const given = out != nullptr;
       // An object handed out carries a reference that the caller must release. Without this the
       // port would outlive the call and the live-object count would not return to its start.
       if (given) out->Release();
       return Observed{status, {given ? 1.0 : 0.0}};
     }},
    {"Invoke",
     [] {
       QORHandle<QORBaseUnknown> const object = QORAdopt(new QORBaseUnknown);
       unsigned int argError = 7;
       HRESULT const status = object->Invoke(0, IID_QORBaseUnknown, 0, 0, nullptr, nullptr, nullptr, &argError);
       return Observed{status, {static_cast<double>(argError)}};
     }},
    {"GetIDsOfNames",
     [] {
       QORHandle<QORBaseUnknown> const object = QORAdopt(new QORBaseUnknown);
       // Two slots for a request of one name: a failure poisons the first, and the second must
       // still be 7, which shows that the service writes no further than the count it was given.
       long ids[2] = {7, 7};
       HRESULT const status = object->GetIDsOfNames(IID_QORBaseUnknown, nullptr, 1, 0, ids);
       return Observed{status, {static_cast<double>(ids[0]), static_cast<double>(ids[1])}};
     }},
    {"GetTypeInfoCount",
     [] {
       QORHandle<QORBaseUnknown> const object = QORAdopt(new QORBaseUnknown);
       unsigned int count = 7;
       HRESULT const status = object->GetTypeInfoCount(&count);
       return Observed{status, {static_cast<double>(count)}};
     }},
    {"GetCurrentWindow",
     [] {
       // The host state owns the window, so it stays alive after this lambda returns. The tests
       // therefore reset the host before they compare live objects.
       QORSimHost::State().currentWindow = QORAdopt(new QORSimFLEditorWindow);
       QORFrmWindow const* window = QORFrmLayout::GetCurrentLayout()->GetCurrentWindow();
       return Observed{S_OK, {window != nullptr ? 1.0 : 0.0}};
     }},
};

Service const& Find(char const* name) {
  for (Service const& s : kServices) {
    // The names are C strings, so one side becomes a std::string; a plain == would compare the
    // pointers and not the text.
    if (std::string(s.name) == name) return s;
  }
  // A name with no entry is a mistake in the test table. Throwing makes the test fail instead of
  // passing over the case.
  throw std::logic_error(name);
}

struct AnswerCase {
  char const* what;
  char const* service;
  // Kept apart from the call so that the test can reset the host and count live objects first. An
  // empty function leaves the service unarmed, which gives the service's own answer.
  std::function<void()> arm;
  Observed expected;
};

void ExpectObserved(Observed const& actual, Observed const& expected) {
  EXPECT_EQ(actual.status, expected.status);
  // The loop below indexes both vectors by the expected size, so the sizes must agree first.
  // ASSERT leaves only this helper; the calling test goes on with its next case.
  ASSERT_EQ(actual.outputs.size(), expected.outputs.size());
  for (std::size_t i = 0; i < expected.outputs.size(); ++i) {
    // NaN is not equal to itself, so an expected NaN needs its own check.
    if (std::isnan(expected.outputs[i])) {
      EXPECT_TRUE(std::isnan(actual.outputs[i])) << "output " << i << " is " << actual.outputs[i];
    } else {
      EXPECT_EQ(actual.outputs[i], expected.outputs[i]) << "output " << i;
    }
  }
}

// The table separates two ways of arming. FailCall stops the work: outputs are left, poisoned or
// written as the header states. AnswerCall lets the service do its work, then replaces the status
// and as many leading outputs as values were given. One value, -0.75, for GetPoint thus gives
// (-0.75, -2.5, 32), the last two being the service's own.
TEST_F(SimFaultsTest, EachServiceAnswersAsArmed) {
  AnswerCase const cases[] = {
      // Unarmed: the service's own answer.
      {"view position", "GetViewPosition", [] {}, {S_OK, {4.25, -3.5}}},
      {"conversion", "ConvertCoordinatesFromActiveSheetToActiveView", [] {}, {S_OK, {2.5, 3.0}}},
      {"preview point", "GetPoint", [] {}, {S_OK, {1.5, -2.5, 32}}},
      {"snap", "GetPositionSnapToGrid(limits)", [] {}, {1, {10.0, 30.0}}},
      // A failure leaves what the service's header says it leaves: here,
      // the outputs as they were.
      {"failure: floats left",
       "GetViewPosition",
       [] { QORSimFaults::FailCall("GetViewPosition", 1); },
       {E_FAIL, {7.0, 8.0}}},
      {"failure: a byte left",
       "UseAutoRoutingForNewConnection",
       [] { QORSimFaults::FailCall("UseAutoRoutingForNewConnection", 1, Mode::Once, E_OUTOFMEMORY); },
       {E_OUTOFMEMORY, {7}}},
      {"failure: a point by pointer left",
       "ConvertCoordinatesFromActiveSheetToActiveView",
       [] { QORSimFaults::FailCall("ConvertCoordinatesFromActiveSheetToActiveView", 1); },
       {E_FAIL, {1.0, 1.0}}},
      {"failure: a point and an int left",
       "GetPoint",
       [] { QORSimFaults::FailCall("GetPoint", 1); },
       {E_FAIL, {7.0, 7.0, 7}}},
      {"failure: a direction left",
       "GetAnchorDirection",
       [] { QORSimFaults::FailCall("GetAnchorDirection", 1); },
       {E_FAIL, {7}}},
      // Unspecified outputs get poison of their type; written ones the value
      // the header states.
      {"failure: an unspecified unsigned",
       "Invoke",
       [] { QORSimFaults::FailCall("Invoke", 1); },
       {E_FAIL, {kPoisonCode}}},
      {"failure: an unspecified long",
       "GetIDsOfNames",
       [] { QORSimFaults::FailCall("GetIDsOfNames", 1); },
       {E_FAIL, {kPoisonCode, 7}}},
      {"failure: a count written 0",
       "GetTypeInfoCount",
       [] { QORSimFaults::FailCall("GetTypeInfoCount", 1, Mode::Once, E_OUTOFMEMORY); },
       {E_OUTOFMEMORY, {0}}},
      {"unarmed: automation is not offered", "Invoke", [] {}, {E_NOTIMPL, {7}}},
      {"failure: an int code, nothing changed",
       "ModifyLastPoint",
       [] { QORSimFaults::FailCall("ModifyLastPoint", 1); },
       {-1, {1.5, 32}}},
      {"failure: an object out", "GetDifPort", [] { QORSimFaults::FailCall("GetDifPort", 1); }, {E_FAIL, {0}}},
      {"failure: an object result",
       "GetCurrentWindow",
       [] { QORSimFaults::FailCall("GetCurrentWindow", 1); },
       {S_OK, {0}}},
      // A value service cannot tell a failure: it gives its failure value, writing nothing.
      {"failure: a value",
       "GetPositionSnapToGrid(limits)",
       [] { QORSimFaults::FailCall("GetPositionSnapToGrid(limits)", 1); },
       {0, {13.0, 26.0}}},
      // Without writing: everything as it was.
      {"failure without writing",
       "GetPoint",
       [] { QORSimFaults::FailCallWithoutWriting("GetPoint", 1); },
       {E_FAIL, {7.0, 7.0, 7}}},
      // Answers: the values given, in order, and the status given.
      {"a value and a failure",
       "UseAutoRoutingForNewConnection",
       [] { QORSimFaults::AnswerCall("UseAutoRoutingForNewConnection", 1, Mode::Once, E_FAIL, {1}); },
       {E_FAIL, {1}}},
      {"fewer values than outputs",
       "GetPoint",
       [] { QORSimFaults::AnswerCall("GetPoint", 1, Mode::Once, S_FALSE, {-0.75}); },
       {S_FALSE, {-0.75, -2.5, 32}}},
      {"every output",
       "GetPoint",
       [] {
         // The values follow the registry's order for GetPoint: x, y, direction.
         QORSimFaults::AnswerCall("GetPoint", 1, Mode::Once, S_OK, {3.5, 4.5, 2});
       },
       {S_OK, {3.5, 4.5, 2}}},
      {"a status only",
       "ConvertCoordinatesFromActiveSheetToActiveView",
       [] { QORSimFaults::AnswerCall("ConvertCoordinatesFromActiveSheetToActiveView", 1, Mode::Once, E_INVALIDARG); },
       {E_INVALIDARG, {2.5, 3.0}}},
      {"an int code answered a failure after the work",
       "ModifyLastPoint",
       [] { QORSimFaults::AnswerCall("ModifyLastPoint", 1, Mode::Once, E_FAIL); },
       {-1, {4.0, 8}}},
      {"a value's result and outputs",
       "GetPositionSnapToGrid(limits)",
       [] {
         // For a service that returns a value, the first number is the result and the outputs
         // follow. Here 0 replaces the result 1, -1.25 replaces x, and y keeps the snapped 30.
         QORSimFaults::AnswerCall("GetPositionSnapToGrid(limits)", 1, Mode::Once, S_OK, {0, -1.25});
       },
       {0, {-1.25, 30.0}}},
      {"an object out answered a failure is released",
       "GetDifPort",
       [] { QORSimFaults::AnswerCall("GetDifPort", 1, Mode::Once, E_FAIL); },
       {E_FAIL, {0}}},
      {"an object out answered S_FALSE is given",
       "GetDifPort",
       [] { QORSimFaults::AnswerCall("GetDifPort", 1, Mode::Once, S_FALSE); },
       {S_FALSE, {1}}},
      {"an object result answered a failure",
       "GetCurrentWindow",
       [] { QORSimFaults::AnswerCall("GetCurrentWindow", 1, Mode::Once, E_FAIL); },
       {S_OK, {0}}},
      // The call index counts from the arming.
      {"not yet the armed call",
       "GetViewPosition",
       [] {
         // Armed for call 2 while the case makes only one call, so neither the values nor E_FAIL
         // may appear.
         QORSimFaults::AnswerCall("GetViewPosition", 2, Mode::Once, E_FAIL, {1, 2});
       },
       {S_OK, {4.25, -3.5}}},
  };
  for (AnswerCase const& c : cases) {
    SCOPED_TRACE(c.what);
    // The reset comes before the count and the arming, so that nothing an earlier case left in the
    // host is counted or answers in this one.
    QORSimHost::Reset();
    long const live = QORSimLedger::LiveObjects();
    c.arm();
    ExpectObserved(Find(c.service).call(), c.expected);
    // Lets go of what the call stored in the host state, such as the current window; only then can
    // the live count equal the one taken at the start.
    QORSimHost::Reset();
    EXPECT_EQ(QORSimLedger::LiveObjects(), live);
  }
}

// The raise mode, over services of every kind (a status, a value, an object
// out, an object result, one that poisons on failure): the armed calls raise, the others
// answer, and nothing a raising call began stays alive.
TEST_F(SimFaultsTest, ARaisedCallThrowsTheHostErrorAtTheArmedCallsOnly) {
  struct Case {
    Mode mode;
    // The first call that raises, counted from 1.
    long nth;
    std::vector<bool> raised;  // for the first four calls
  } const modes[] = {
      {Mode::Once, 1, {true, false, false, false}},
      {Mode::Once, 3, {false, false, true, false}},
      {Mode::FromThenOn, 2, {false, true, true, true}},
  };
  // RaiseCall refuses a service whose header promises no raise, so GetPoint and ModifyLastPoint
  // cannot stand in this list.
  char const* const services[] = {"GetViewPosition",  "GetPositionSnapToGrid(limits)",  "GetDifPort",
                                  "GetCurrentWindow", "UseAutoRoutingForNewConnection", "Invoke"};
  for (char const* service : services) {
    for (Case const& c : modes) {
      SCOPED_TRACE(std::string(service) + " from call " + std::to_string(c.nth));
      QORSimHost::Reset();
      long const live = QORSimLedger::LiveObjects();
      QORSimFaults::RaiseCall(service, c.nth, c.mode);
      std::vector<bool> raised;
      // Makes as many calls as there are expected flags. FromThenOn with nth 2, for example, must
      // record false, true, true, true.
      for (std::size_t i = 0; i < c.raised.size(); ++i) {
        try {
          static_cast<void>(Find(service).call());
          raised.push_back(false);
        } catch (QORHostError const&) {
          // Only the host's own error counts as a raise. Any other exception leaves the loop and
          // fails the test.
          raised.push_back(true);
        }
      }
      EXPECT_EQ(raised, c.raised);
      EXPECT_EQ(QORSimFaults::CallCount(service), static_cast<long>(c.raised.size())) << "a raising call counts";
      QORSimHost::Reset();
      EXPECT_EQ(QORSimLedger::LiveObjects(), live);
    }
  }
}

TEST_F(SimFaultsTest, ARaisingCallWritesNothingAndSaysWhichCallRaised) {
  QORSimHost::State().viewPositionX = 4.25f;
  QORSimFaults::RaiseCall("GetViewPosition", 2);
  float x = 7.0f;
  float y = 8.0f;
  EXPECT_S_OK(QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), x, y));
  // The first call wrote 4.25 here. Putting 7 back lets the last check tell a raising call that
  // wrote nothing from one that wrote the same position again.
  x = 7.0f;
  try {
    static_cast<void>(QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), x, y));
    // Reached only if the call returns. It records a failure without throwing, so it cannot be
    // confused with the error caught below.
    ADD_FAILURE() << "the second call did not raise";
  } catch (QORHostError const& error) {
    EXPECT_STREQ(error.what(), "host error raised by GetViewPosition, call 2");
  }
  EXPECT_EQ(x, 7.0f);
}

TEST_F(SimFaultsTest, ARaiseIsNeitherAskedUnarmedNorKeptAfterAReset) {
  QORSimFaults::RaiseCall("GetSnapGrid", 1, Mode::FromThenOn);
  {
    // The guard works for as long as it lives, so it needs a name: an unnamed temporary would be
    // gone at the end of its own statement, and the next line would raise.
    QORSimFaults::Unarmed const unarmed;
    EXPECT_NO_THROW(static_cast<void>(QORSimFaults::ShouldFail("GetSnapGrid")));
  }
  // The guard only suspended the raise. In this mode ShouldFail throws the error itself instead of
  // returning true.
  EXPECT_THROW(static_cast<void>(QORSimFaults::ShouldFail("GetSnapGrid")), QORHostError);
  QORSimFaults::Reset();
  EXPECT_NO_THROW(static_cast<void>(QORSimFaults::ShouldFail("GetSnapGrid")));
  // Arming another mode on the service replaces the raise.
  QORSimFaults::RaiseCall("GetSnapGrid", 1, Mode::FromThenOn);
  QORSimFaults::FailCall("GetSnapGrid", 1, Mode::FromThenOn);
  EXPECT_TRUE(QORSimFaults::ShouldFail("GetSnapGrid"));
}

// A script answers each call from what another host answered: the values,
// the objects and the status it gives, whatever the simulated host holds.
class RecordedScript final : public QORSimScript {
 public:
  std::optional<QORSimArmedAnswer> Answer(char const* service) override {
    // Recorded before the check for an empty list, so a call that ends in the raise below is
    // listed too.
    asked.emplace_back(service);
    // Running out of answers reaches the caller as a host error. The check must also come before
    // front(), which is undefined on an empty vector.
    if (answers.empty()) throw QORHostError("no answer left");
    QORSimArmedAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  // Consumed from the front, one for each call asked, whichever service asks; the order must
  // therefore be the order of the calls.
  std::vector<QORSimArmedAnswer> answers;
  std::vector<std::string> asked;
};

// Builds one answer: numbers, objects and lists are kept apart, each in output order. The object
// pointers are raw and no reference is taken here, so the caller must keep the objects alive until
// the answer has been used.
QORSimArmedAnswer Scripted(HRESULT status, std::vector<double> values, std::vector<QORBaseUnknown*> objects = {},
                           std::vector<std::vector<double>> lists = {}) {
  QORSimArmedAnswer answer;
  answer.status = status;
  answer.values = std::move(values);
  answer.objects = std::move(objects);
  answer.lists = std::move(lists);
  return answer;
}

TEST_F(SimFaultsTest, AScriptAnswersEveryCallWithItsValuesObjectsAndStatus) {
  Host().viewPositionX = 3.0f;
  QORHandle<QORPathElement> const path = QORSimMakePath({});
  QORHandle<QORPathElement> const other = QORSimMakePath({});
  RecordedScript script;
  // One answer for each call below, in call order. Each differs from what the host holds or the
  // caller passes in, so an answer from the wrong source shows. The first also pairs E_FAIL with
  // values, which must be written all the same.
  script.answers = {Scripted(E_FAIL, {12.5, -0.0}),                      // GetViewPosition
                    Scripted(S_OK, {0.0}),                               // IsStraightCnxAsDefaultType
                    Scripted(S_OK, {}, {other.GetPointer()}),            // PrecheckPath
                    Scripted(S_OK, {}, {nullptr}),                       // GetCurrentLayout
                    Scripted(E_INVALIDARG, {}, {}, {{1.5, 2.5, 4.0}})};  // GetRouteDescription
  Host().settings.straightConnectionByDefault = 1;
  QORSimFaults::SetScript(&script);
  float x = 0.0f;
  float y = 0.0f;
  EXPECT_E_FAIL(QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), x, y));
  EXPECT_EQ(x, 12.5f);
  // -0.0 compares equal to 0.0, which is also where y started, so only the sign bit shows that the
  // recorded value arrived.
  EXPECT_TRUE(std::signbit(y)) << "the value as recorded, not the host's";
  EXPECT_EQ(QORRFLPLMBaseSettingsReader::IsStraightCnxAsDefaultType(), 0);
  QORPathElementAgent agent(QORString("agent"), "", 0);
  EXPECT_EQ(agent.PrecheckPath(path.GetPointer()), other.GetPointer());
  EXPECT_EQ(QORFrmLayout::GetCurrentLayout(), nullptr) << "the host has a layout, the script none";
  QORRawColldouble coordinates;
  // An element already in the list: appending the three recorded values would give a size of 4,
  // replacing gives 3.
  coordinates.Append(9.0);
  EXPECT_STATUS(
      QORSchematic2DGraphTools::GetRouteDescription(QORHandle<QORIDifRoute>(), coordinates, QORBaseUnknown_var(), 0),
      E_INVALIDARG);
  ASSERT_EQ(coordinates.Size(), 3) << "the list as recorded, replacing what it held";
  // This collection is indexed from 1, so element 3 is the last of 1.5, 2.5 and 4.0. The ASSERT
  // above makes sure that it exists.
  EXPECT_EQ(coordinates[3], 4.0);
  std::vector<std::string> const asked{"GetViewPosition", "IsStraightCnxAsDefaultType", "PrecheckPath",
                                       "GetCurrentLayout", "GetRouteDescription"};
  EXPECT_EQ(script.asked, asked);
}

// The calls a service body makes while it runs, and those a tool makes
// unarmed, are the host's own: the script is not asked for them.
TEST_F(SimFaultsTest, AScriptIsAskedOnlyForCallsFromOutsideTheHost) {
  RecordedScript script;
  script.answers = {Scripted(S_OK, {1.0})};
  // The host would answer 0 and the script 1, so the value of snap tells which of them answered.
  Host().settings.snapToGrid = 0;
  QORSimFaults::SetScript(&script);
  unsigned char snap = 7;
  {
    // Stands for the time a service body is running. A call made in this scope goes to the host,
    // and the script's single answer stays unused.
    QORSimFaults::Inside const inside;
    EXPECT_S_OK(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
    EXPECT_EQ(snap, 0);
  }
  {
    QORSimFaults::Unarmed const unarmed;
    // The block above left 0 here, the very value expected next, so the start value is put back to
    // show that this call writes.
    snap = 7;
    EXPECT_S_OK(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
    EXPECT_EQ(snap, 0);
  }
  EXPECT_TRUE(script.asked.empty());
  // The first call from outside takes the script's only answer, which leaves the next one to
  // raise.
  EXPECT_S_OK(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  EXPECT_EQ(snap, 1);
  // The script's own raise comes through; a reset removes the script.
  EXPECT_THROW(static_cast<void>(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap)), QORHostError);
  QORSimFaults::Reset();
  EXPECT_EQ(QORSimFaults::Script(), nullptr);
  // With the script gone the host answers again; had it still been asked, its empty list would
  // have raised.
  EXPECT_S_OK(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  // The two are the answered call and the one that raised. The calls under the guards and the one
  // after the reset did not reach the script.
  EXPECT_EQ(script.asked.size(), 2u);
}

}  // namespace
