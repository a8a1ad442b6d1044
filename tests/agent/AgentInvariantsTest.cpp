// The invariant checker that the fault sweep and the API fuzzer rely on: each
// rule fires on the change it forbids and stays quiet on the changes an
// operation may make, so that a clean sweep means something.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "QORAgentInvariants.h"
#include "QORTestFixture.h"

namespace {

using Op = QORAgentOperation;

// One row of the table. The test builds two equal snapshots, lets `change` edit either or both,
// and hands them to the checker as the state before and after `operation`. An edit made in both
// leaves them equal to each other but different from the construction snapshot, which `change`
// never gets.
struct InvariantCase {
  char const* name;
  Op operation;
  std::function<void(QORAgentSnapshot& before, QORAgentSnapshot& after)> change;
  char const* expected;  // part of the one violation reported; null: none
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// InvariantCase; without it a failing case would be shown as raw bytes instead of its name.
void PrintTo(InvariantCase const& c, std::ostream* out) { *out << c.name; }

// Stand-ins for objects: only their addresses are compared.
int g_someObject = 0;
// A second address, needed where a row swaps the preview: Typical() already uses the first one for
// it.
int g_otherObject = 0;
template <class T>
T const* Fake(int& object) {
  // The result points at an int, not a T, so it may be compared but never dereferenced.
  return reinterpret_cast<T const*>(&object);
}

// The state that every row starts from. It has to satisfy the rules by itself, or the rows that
// expect no violation would fail.
QORAgentSnapshot Typical() {
  QORAgentSnapshot s;
  s.OriginSide = DirectionRight;
  s.TargetSide = DirectionLeft;
  s.ViewMode = 1;
  s.Preview = Fake<QORPolylinePreviewWrapper>(g_someObject);
  s.previewType = 2;
  // Two points, so that the preview is not empty: a ResetAgent row has to clear them unless it
  // expects the "not empty" violation.
  s.previewDirections = {DirectionRight, DirectionFree};
  s.ViewOffsetX = 3.0f;
  s.ViewOffsetY = -2.0f;
  return s;
}

class AgentInvariantsTest : public QORHostTestWithParam<InvariantCase> {};

TEST_P(AgentInvariantsTest, RuleFiresOnlyOnWhatItForbids) {
  InvariantCase const& c = GetParam();
  // Kept apart from the other two and never edited, so a view offset set to 9 in both of them
  // still differs from the -2 here.
  QORAgentSnapshot const construction = Typical();
  QORAgentSnapshot before = Typical();
  QORAgentSnapshot after = Typical();
  c.change(before, after);
  std::vector<std::string> violations;
  QORCheckAgentInvariants(c.operation, construction, before, after, violations);
  if (c.expected == nullptr) {
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);
    return;
  }
  // Stops the test here on a wrong count, since violations[0] is read next. Exactly one is
  // required, so a row must not break a second rule by accident.
  ASSERT_EQ(violations.size(), 1u) << ::testing::PrintToString(violations);
  EXPECT_NE(violations[0].find(c.expected), std::string::npos) << violations[0];
  // Searching backwards from position 0 can match only at the very start, so this checks that the
  // message begins with the operation's name.
  EXPECT_EQ(violations[0].rfind(QORAgentOperationName(c.operation), 0), 0u) << "names the operation";
}

// The NaN row needs a comparison by bits, as a NaN is never equal to itself with ==.
InvariantCase const kCases[] = {
    {"nothing changes", Op::GetPointsForOrthoMode, [](auto&, auto&) {}, nullptr},
    {"a NaN kept bit for bit is unchanged", Op::CheckPath,
     [](auto& b, auto& a) { b.CurrentPoint = a.CurrentPoint = QORMathPoint2D(std::nan(""), 0.0); }, nullptr},
    {"the target outlives the notification", Op::DecodeNotification,
     [](auto&, auto& a) { a.TargetObject = Fake<QORBaseUnknown>(g_someObject); }, "_TargetObject is still set"},
    {"PrecheckPath may set the target", Op::PrecheckPath,
     [](auto&, auto& a) { a.TargetObject = Fake<QORBaseUnknown>(g_someObject); }, nullptr},
    {"PrecheckPath may not touch the origin", Op::PrecheckPath,
     [](auto&, auto& a) { a.OriginObject = Fake<QORBaseUnknown>(g_otherObject); }, "_OriginObject changed"},
    {"the origin mark goes back to 0", Op::SetOriginAtPoint, [](auto& b, auto&) { b.OriginSet = 1; },
     "_OriginSet went back"},
    {"the origin mark goes up", Op::SetOriginAtPoint, [](auto&, auto& a) { a.OriginSet = 1; }, nullptr},
    {"a segment mark goes back to 0", Op::DecodeNotification, [](auto& b, auto&) { b.OriginOnVerticalSegment = 1; },
     "_OriginOnVerticalSegment went back"},
    {"a segment mark holds 2", Op::DecodeNotification, [](auto&, auto& a) { a.OriginOnHorizontalSegment = 2; },
     "not 0 or 1"},
    {"ResetAgent moves the origin", Op::ResetAgent,
     [](auto&, auto& a) {
       a.OriginPoint = QORMathPoint2D(1.0, 0.0);
       // Leaves the moved origin as the only violation; with the two points kept, the "not empty"
       // rule would fire too.
       a.previewDirections.clear();
     },
     "_OriginPoint changed"},
    {"ResetAgent swaps the preview for an empty one", Op::ResetAgent,
     [](auto&, auto& a) {
       a.Preview = Fake<QORPolylinePreviewWrapper>(g_otherObject);
       a.previewDirections.clear();
     },
     nullptr},
    {"ResetAgent leaves points in the preview", Op::ResetAgent, [](auto&, auto&) {}, "not empty"},
    {"ResetAgent changes the preview's type", Op::ResetAgent,
     [](auto&, auto& a) {
       a.previewType = 1;
       a.previewDirections.clear();
     },
     "another type"},
    {"a view offset moves", Op::SetStraightRouteMode, [](auto& b, auto& a) { b.ViewOffsetY = a.ViewOffsetY = 9.0f; },
     "view offsets"},
    {"the auto-routing preview appears", Op::DecodeNotification,
     [](auto& b, auto& a) { b.AutoRoutePreview = a.AutoRoutePreview = Fake<QORAutoRoutePreview>(g_someObject); },
     "_AutoRoutePreview changed"},
    {"an origin side that is no code", Op::DecodeNotification, [](auto&, auto& a) { a.OriginSide = 3; },
     "_OriginSide is 3"},
    {"a preview point with no code", Op::DecodeNotification, [](auto&, auto& a) { a.previewDirections[1] = 64; },
     "preview point 2 has direction 64"},
    {"the preview changes outside ResetAgent", Op::DecodeNotification,
     [](auto&, auto& a) { a.Preview = Fake<QORPolylinePreviewWrapper>(g_otherObject); }, "_Preview changed"},
    {"SetStraightRouteMode moves the view mode", Op::SetStraightRouteMode, [](auto&, auto& a) { a.ViewMode = 0; },
     "_ViewMode changed"},
    {"UpdateRepresentedRoute names a route", Op::UpdateRepresentedRoute,
     [](auto&, auto& a) { a.RepresentedRoute = Fake<QORBaseUnknown>(g_someObject); }, nullptr},
    {"GetLastPointOfRubberBand moves the end", Op::GetLastPointOfRubberBand,
     [](auto&, auto& a) { a.RubberBandEnd = QORMathPoint2D(0.0, -0.0 - 1e-300); }, "_RubberBandEnd changed"},
};

// Cases are numbered by their place in the table, from 0, so inserting a row in the middle
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(EveryRule, AgentInvariantsTest, ::testing::ValuesIn(kCases));

}  // namespace
