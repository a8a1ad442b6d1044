// The rubber-band preview polyline: its points, its state, its class
// allocator's refusals and its orthogonal-mode path.
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "QORPolylinePreviewWrapper.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimScenes.h"

namespace {

constexpr int kFree = 0;
constexpr int kNone = 1;
// In the orthogonal cases below, kLeft and kRight make a run meet its point horizontally, kUp and
// kDown vertically, while kFree and kNone leave the choice to the other end or to the default.
constexpr int kLeft = 2;
constexpr int kUp = 8;
constexpr int kRight = 32;
constexpr int kDown = 128;

class PreviewTest : public QORHostTest {
 protected:
  QORHandle<QORPolylinePreviewWrapper> MakePreview(int type = 2) {
    return QORMake<QORPolylinePreviewWrapper>(&_owner, type);
  }
  // The previews get the address of this member. It outlives them because the handles are locals
  // of the test bodies, which are destroyed before the fixture is.
  QORBaseUnknown _owner;
};

TEST_F(PreviewTest, StartsEmptyVisibleAndNotStraight) {
  auto preview = MakePreview(2);
  EXPECT_EQ(preview->MyType(), 2);
  EXPECT_EQ(preview->GetOwner(), &_owner);
  EXPECT_EQ(preview->GetNumberOfPoints(), 0);
  EXPECT_EQ(preview->GetVisibility(), 1);
  EXPECT_EQ(preview->GetStraightRouteMode(), 0);
  EXPECT_TRUE(!preview->GetStartObject());
  EXPECT_TRUE(!preview->GetEndObject());
  EXPECT_STREQ(preview->IsA(), "QORPolylinePreviewWrapper");
}

TEST_F(PreviewTest, PointsAreAddedReadAndReplacedFromPositionOne) {
  auto preview = MakePreview();
  preview->AddPoint({1.0, 2.0}, kDown);
  preview->AddPoint({3.0, 4.0}, kFree);
  // Positions count from 1, so this replaces the first point, and ModifyLastPoint then acts on
  // position 2. Both return 0 on success and -1 when there is no such point.
  EXPECT_EQ(preview->ModifyPoint(1, {5.0, 6.0}, kUp), 0);
  EXPECT_EQ(preview->ModifyLastPoint({7.0, 8.0}, kLeft), 0);

  QORMathPoint2D point;
  // The starting direction differs from both expected ones, so a call that left it alone would be
  // noticed.
  int direction = kDown;
  EXPECT_S_OK(preview->GetPoint(1, point, direction));
  EXPECT_EQ(point, QORMathPoint2D(5.0, 6.0));
  EXPECT_EQ(direction, kUp);
  EXPECT_S_OK(preview->GetPoint(2, point, direction));
  EXPECT_EQ(point, QORMathPoint2D(7.0, 8.0));
  EXPECT_EQ(direction, kLeft);
}

TEST_F(PreviewTest, PositionsOutsideThePointsChangeAndWriteNothing) {
  auto preview = MakePreview();
  // An empty preview has no last point to replace, so the call is refused and does not add one.
  EXPECT_EQ(preview->ModifyLastPoint({1.0, 1.0}, kUp), -1);
  preview->AddPoint({1.0, 2.0}, kDown);
  // With a single point only position 1 exists. The three values are the one just before it, the
  // one just after it and a negative one.
  for (int position : {0, 2, -1}) {
    SCOPED_TRACE(position);
    // Recognisable values that no point of this preview has, to show that a refused read leaves
    // both outputs as the caller set them.
    QORMathPoint2D point(9.0, 9.0);
    int direction = kRight;
    EXPECT_STATUS(preview->GetPoint(position, point, direction), E_INVALIDARG);
    EXPECT_EQ(point, QORMathPoint2D(9.0, 9.0));
    EXPECT_EQ(direction, kRight);
    EXPECT_EQ(preview->ModifyPoint(position, {0.0, 0.0}, kUp), -1);
  }
  EXPECT_EQ(preview->GetNumberOfPoints(), 1);
}

TEST_F(PreviewTest, EndObjectsHoldAReferenceUntilReplaced) {
  auto preview = MakePreview();
  QORBaseUnknown_var object = QORMake<QORBaseUnknown>();
  preview->SetStartObject(object);
  preview->SetEndObject(object);
  EXPECT_TRUE(preview->GetEndObject() == object);
  // One object serves both ends, so clearing the end must drop only that reference; the start has
  // to keep its own.
  preview->SetEndObject(NULL_var);
  EXPECT_TRUE(!preview->GetEndObject());
  EXPECT_TRUE(preview->GetStartObject() == object);
}

TEST_F(PreviewTest, TheClassAllocatorRefusesWhenTheFaultIsArmed) {
  // The count starts when the fault is armed: the first allocation succeeds and the second is
  // refused.
  QORSimFaults::FailCall("QORPolylinePreviewWrapper::new", 2);
  auto first = QORAdopt(new (std::nothrow) QORPolylinePreviewWrapper(&_owner, 1));
  EXPECT_TRUE(first);
  // With the nothrow form a refused allocation gives null and the constructor does not run, so
  // there is nothing to release.
  QORPolylinePreviewWrapper* second = new (std::nothrow) QORPolylinePreviewWrapper(&_owner, 1);
  EXPECT_EQ(second, nullptr);
  // The fault is armed again for the very next allocation, this time to check that the plain form
  // reports the refusal by throwing.
  QORSimFaults::FailCall("QORPolylinePreviewWrapper::new", 1);
  EXPECT_THROW(static_cast<void>(new QORPolylinePreviewWrapper(&_owner, 1)), std::bad_alloc);
}

struct OrthoCase {
  char const* name;
  std::vector<std::pair<QORMathPoint2D, int>> points;
  std::vector<QORMathPoint2D> expected;
};

TEST_F(PreviewTest, OrthogonalModeDrawsAxisAlignedRunsBetweenThePoints) {
  // Two horizontal ends meet halfway in x: from (0,0) to (10,20) the middle is 5, giving corners
  // (5,0) and (5,20). Two vertical ends use the middle y, 10. Mixed ends need one corner. In the
  // three-point case the corners are (0,10) and (20,10), and the middle point (10,10) vanishes
  // because it lies on the straight run between them.
  OrthoCase const cases[] = {
      {"no point", {}, {}},
      {"one point", {{{3, 4}, kUp}}, {{3, 4}}},
      {"horizontal to horizontal: run halfway",
       {{{0, 0}, kRight}, {{10, 20}, kLeft}},
       {{0, 0}, {5, 0}, {5, 20}, {10, 20}}},
      {"vertical to vertical", {{{0, 0}, kUp}, {{10, 20}, kDown}}, {{0, 0}, {0, 10}, {10, 10}, {10, 20}}},
      {"horizontal to vertical: one corner", {{{0, 0}, kRight}, {{10, 20}, kUp}}, {{0, 0}, {10, 0}, {10, 20}}},
      {"vertical to horizontal: one corner", {{{0, 0}, kDown}, {{10, 20}, kLeft}}, {{0, 0}, {0, 20}, {10, 20}}},
      {"free end after a vertical start", {{{0, 0}, kDown}, {{10, 20}, kFree}}, {{0, 0}, {0, 20}, {10, 20}}},
      {"no constraint: horizontal first", {{{0, 0}, kNone}, {{10, 20}, 5092}}, {{0, 0}, {10, 0}, {10, 20}}},
      {"aligned points: one run", {{{0, 0}, kRight}, {{10, 0}, kLeft}}, {{0, 0}, {10, 0}}},
      {"equal points dropped", {{{1, 1}, kDown}, {{1, 1}, kFree}}, {{1, 1}}},
      {"a point on a straight run dropped", {{{0, 0}, kRight}, {{5, 0}, kRight}, {{10, 0}, kLeft}}, {{0, 0}, {10, 0}}},
      {"three points", {{{0, 0}, kUp}, {{10, 10}, kRight}, {{20, 0}, kFree}}, {{0, 0}, {0, 10}, {20, 10}, {20, 0}}},
  };
  for (OrthoCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a fresh preview, because AddPoint appends and the points of the previous
    // case would otherwise stay in front.
    auto preview = MakePreview();
    for (auto const& [point, direction] : c.points) preview->AddPoint(point, direction);
    QORListValQORMathPoint2D points;
    points.Append({-1, -1});  // what the list held stays in front
    preview->GetPointsForOrthoMode(points);
    // The extra one is the marker put in beforehand. This is an assertion because the loop below
    // would read past the end of a shorter list.
    ASSERT_EQ(points.Size(), static_cast<int>(c.expected.size()) + 1);
    EXPECT_EQ(points[1], QORMathPoint2D(-1, -1));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // The list counts from 1 and its first place holds the marker, so expected point 0 is found
      // at position 2.
      EXPECT_EQ(points[static_cast<int>(i) + 2], c.expected[i]) << "point " << i + 1;
    }
  }
}

}  // namespace
