// The rubber-band preview polyline: its points, its state, its class
// allocator's refusals and its orthogonal-mode path.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <random>
#include <vector>

#include "QORPolylinePreviewWrapper.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimPreviewChanges.h"
#include "qorsim/QORSimScenes.h"

namespace {

// Direction codes as the preview takes them. For the orthogonal path left and right mean a
// horizontal run, up and down a vertical one; kFree and kNone set no axis, and neither does a
// value outside these six, such as the 5092 used below.
constexpr int kFree = 0;
constexpr int kNone = 1;
constexpr int kLeft = 2;
constexpr int kUp = 8;
constexpr int kRight = 32;
constexpr int kDown = 128;

class PreviewTest : public QORHostTest {
 protected:
  QORHandle<QORPolylinePreviewWrapper> MakePreview(int type = 2) {
    return QORMake<QORPolylinePreviewWrapper>(&_owner, type);
  }
  // A fixture member rather than a counted handle: it outlives the previews that a test body holds
  // in local handles.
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
  // The modifying calls return 0 when the position exists and -1 when it does not.
  EXPECT_EQ(preview->ModifyPoint(1, {5.0, 6.0}, kUp), 0);
  EXPECT_EQ(preview->ModifyLastPoint({7.0, 8.0}, kLeft), 0);

  QORMathPoint2D point;
  // Starts at a value other than the expected kUp, so the check fails if GetPoint leaves the
  // direction unwritten.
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
  // An empty preview has no last point to change, and the call does not add one.
  EXPECT_EQ(preview->ModifyLastPoint({1.0, 1.0}, kUp), -1);
  preview->AddPoint({1.0, 2.0}, kDown);
  // With one point, 1 is the sole valid position: 0 is just below it, 2 just past the end, and -1
  // negative.
  for (int position : {0, 2, -1}) {
    SCOPED_TRACE(position);
    // Marker values that differ from the stored point, to show that a failed read leaves both
    // outputs untouched.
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
  // The same object stands at both ends, so clearing the end must leave the start's reference in
  // place.
  preview->SetEndObject(NULL_var);
  EXPECT_TRUE(!preview->GetEndObject());
  EXPECT_TRUE(preview->GetStartObject() == object);
}

TEST_F(PreviewTest, TheClassAllocatorRefusesWhenTheFaultIsArmed) {
  // Arms the second allocation from here: the first succeeds, and the second gives null because
  // the nothrow form reports failure that way.
  QORSimFaults::FailCall("QORPolylinePreviewWrapper::new", 2);
  auto first = QORAdopt(new (std::nothrow) QORPolylinePreviewWrapper(&_owner, 1));
  EXPECT_TRUE(first);
  QORPolylinePreviewWrapper* second = new (std::nothrow) QORPolylinePreviewWrapper(&_owner, 1);
  EXPECT_EQ(second, nullptr);
  // Arming again restarts the count, so 1 means the very next allocation. Plain new reports the
  // same refusal as std::bad_alloc.
  QORSimFaults::FailCall("QORPolylinePreviewWrapper::new", 1);
  EXPECT_THROW(static_cast<void>(new QORPolylinePreviewWrapper(&_owner, 1)), std::bad_alloc);
}

// Points go in with their directions; expected holds the path alone, without the point the list
// already contains before the call.
struct OrthoCase {
  char const* name;
  std::vector<std::pair<QORMathPoint2D, int>> points;
  std::vector<QORMathPoint2D> expected;
};

TEST_F(PreviewTest, OrthogonalModeDrawsAxisAlignedRunsBetweenThePoints) {
  // Two horizontal ends meet halfway in x: from (0, 0) to (10, 20) the vertical run stands at x =
  // 5. Two vertical ends meet halfway in y, at y = 10. Mixed or free ends need one corner.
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
    auto preview = MakePreview();
    for (auto const& [point, direction] : c.points) preview->AddPoint(point, direction);
    QORListValQORMathPoint2D points;
    points.Append({-1, -1});  // what the list held stays in front
    preview->GetPointsForOrthoMode(points);
    ASSERT_EQ(points.Size(), static_cast<int>(c.expected.size()) + 1);
    EXPECT_EQ(points[1], QORMathPoint2D(-1, -1));
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      // List positions start at 1 and the first is taken by the point put in beforehand, so
      // expected item 0 is at position 2.
      EXPECT_EQ(points[static_cast<int>(i) + 2], c.expected[i]) << "point " << i + 1;
    }
  }
}

// The orthogonal-mode path built whole from the points, as its contract
// states it: what the preview's path, kept up to date edit by edit, must
// equal after every edit.
int AxisOf(int direction) {
  // Returns 1 for horizontal, 2 for vertical and 0 when the direction sets no axis.
  if (direction == kLeft || direction == kRight) return 1;
  if (direction == kUp || direction == kDown) return 2;
  return 0;
}

// Adds a point while keeping the path minimal: a repeat of the last point is dropped, and a last
// point lying on the straight run from the one before it to p is replaced by p. With (0, 0), (5,
// 0) and then (10, 0), the path becomes (0, 0), (10, 0).
void Put(std::vector<QORMathPoint2D>& path, QORMathPoint2D const& p) {
  std::size_t const n = path.size();
  if (n >= 1 && path[n - 1] == p) return;
  if (n >= 2) {
    QORMathPoint2D const& a = path[n - 2];
    QORMathPoint2D const& b = path[n - 1];
    // Accepts the middle value in either order, but not a turn back: after (0, 0) and (10, 0),
    // adding (5, 0) keeps (10, 0), because 10 does not lie between 0 and 5.
    auto const between = [](double x, double y, double z) { return (x <= y && y <= z) || (z <= y && y <= x); };
    bool const vertical = a.GetX() == b.GetX() && b.GetX() == p.GetX() && between(a.GetY(), b.GetY(), p.GetY());
    bool const horizontal = a.GetY() == b.GetY() && b.GetY() == p.GetY() && between(a.GetX(), b.GetX(), p.GetX());
    if (vertical || horizontal) {
      path[n - 1] = p;
      return;
    }
  }
  path.push_back(p);
}

// Walks the points in order, putting the corners of the link from the previous point before the
// point itself. Corners are offered without checking whether they are needed; Put drops those that
// fall on a point or a straight run.
std::vector<QORMathPoint2D> PathOf(std::vector<std::pair<QORMathPoint2D, int>> const& points) {
  std::vector<QORMathPoint2D> path;
  for (std::size_t i = 0; i < points.size(); ++i) {
    QORMathPoint2D const& b = points[i].first;
    if (i > 0) {
      QORMathPoint2D const& a = points[i - 1].first;
      int const leave = AxisOf(points[i - 1].second);
      int const enter = AxisOf(points[i].second);
      if (leave == 1 && enter == 1) {
        Put(path, {(a.GetX() + b.GetX()) / 2.0, a.GetY()});
        Put(path, {(a.GetX() + b.GetX()) / 2.0, b.GetY()});
      } else if (leave == 2 && enter == 2) {
        Put(path, {a.GetX(), (a.GetY() + b.GetY()) / 2.0});
        Put(path, {b.GetX(), (a.GetY() + b.GetY()) / 2.0});
      } else if (leave == 2 || enter == 1) {
        Put(path, {a.GetX(), b.GetY()});
      } else {
        Put(path, {b.GetX(), a.GetY()});
      }
    }
    Put(path, b);
  }
  return path;
}

std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  // Copying the bytes is the defined way to see a double's bits; reading it through a pointer of
  // another type would be undefined behaviour.
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Stricter than ==: it tells 0.0 from -0.0, so the updated path has to come from the same
// arithmetic as the rebuilt one.
bool SameBits(QORMathPoint2D const& a, QORMathPoint2D const& b) {
  return BitsOf(a.GetX()) == BitsOf(b.GetX()) && BitsOf(a.GetY()) == BitsOf(b.GetY());
}

std::vector<QORMathPoint2D> PathNow(QORPolylinePreviewWrapper const& preview) {
  // A fresh list for each read, because GetPointsForOrthoMode appends to what it is given.
  QORListValQORMathPoint2D list;
  preview.GetPointsForOrthoMode(list);
  return std::vector<QORMathPoint2D>(list.begin(), list.end());
}

// A list as it was marked, with the changes told since, gives the list now.
template <class T, class Read, class Same>
void ExpectChangesRebuild(std::vector<T> const& marked, QORPolylinePreviewChanges::List const& list, Read read,
                          std::vector<T> const& now, Same same) {
  // The kept run starts at keptFrom in the marked list and at head in the present one. For 300
  // items with both ends changed, head and keptFrom are 1 and kept is 298. The bounds are asserted
  // before the loops index with them; a failed assertion leaves this helper, not the calling test.
  ASSERT_EQ(list.size, now.size());
  ASSERT_LE(list.keptFrom + list.kept, marked.size());
  ASSERT_LE(list.head + list.kept, list.size);
  for (std::size_t i = 0; i < list.kept; ++i) {
    ASSERT_TRUE(same(marked[list.keptFrom + i], now[list.head + i])) << "kept item " << i;
  }
  for (std::size_t i = 0; i < now.size(); ++i) ASSERT_TRUE(same(read(i), now[i])) << "item " << i;
}

// Edits as the agent makes them (appends, the origin and the moving end
// moved) and anywhere else, over a small grid so that equal points, runs
// and corners that fall on points come often, one to seven of them between
// two reads (the path follows when it is read): at each read the path is the
// one built whole, and every few reads what the changes tell rebuilds both
// lists from those marked.
TEST_F(PreviewTest, ThePathKeptUpToDateIsThePathBuiltWhole) {
  auto preview = MakePreview();
  // The fixed seed gives the same edits on each run of a build, so a failure can be repeated and
  // the traced read number found again.
  std::mt19937 random(20270104);
  int const directions[] = {kFree, kNone, kLeft, kUp, kRight, kDown, 5092};
  std::vector<std::pair<QORMathPoint2D, int>> points;
  std::vector<std::pair<QORMathPoint2D, int>> markedPoints;
  std::vector<QORMathPoint2D> markedPath;
  // Made while the preview is still empty, which matches the empty marked lists the first
  // comparison starts from.
  QORPolylinePreviewChanges const changes(*preview);
  for (int read = 0; read < 2000; ++read) {
    SCOPED_TRACE(read);
    for (auto edits = 1 + random() % 7; edits > 0; --edits) {
      // x is one of -1, 0, 1, 2 and y one of 0, 0.5, 1, 1.5: few enough places for points to
      // coincide or line up often.
      QORMathPoint2D const at(static_cast<double>(random() % 4) - 1.0, static_cast<double>(random() % 4) * 0.5);
      int const direction = directions[random() % 7];
      // An empty preview can only be appended to: there is no point to modify, and the remainder
      // by points.size() below would divide by zero.
      unsigned const kind = points.empty() ? 0 : random() % 4;
      if (kind == 0) {
        preview->AddPoint(at, direction);
        // The plain vector gets the same edit as the preview, so PathOf can build the expected
        // path without asking the preview for its points.
        points.emplace_back(at, direction);
      } else if (kind == 1) {
        EXPECT_EQ(preview->ModifyPoint(1, at, direction), 0);
        points.front() = {at, direction};
      } else if (kind == 2) {
        EXPECT_EQ(preview->ModifyLastPoint(at, direction), 0);
        points.back() = {at, direction};
      } else {
        std::size_t const index = random() % points.size();
        // The vector counts from 0 and the preview from 1.
        EXPECT_EQ(preview->ModifyPoint(static_cast<int>(index) + 1, at, direction), 0);
        points[index] = {at, direction};
      }
    }
    std::vector<QORMathPoint2D> const path = PathNow(*preview);
    std::vector<QORMathPoint2D> const expected = PathOf(points);
    ASSERT_EQ(path.size(), expected.size());
    for (std::size_t i = 0; i < path.size(); ++i) ASSERT_TRUE(SameBits(path[i], expected[i])) << "item " << i;
    // Goes on to the comparison at reads 4, 9, 14 and so on, so the changes told cover five
    // batches, between 5 and 35 edits, rather than a single one.
    if (read % 5 != 4) continue;
    ExpectChangesRebuild(
        markedPoints, changes.Points(),
        [&](std::size_t i) {
          int d = 0;
          QORMathPoint2D const p = changes.PointAt(i, d);
          return std::make_pair(p, d);
        },
        points, [](auto const& a, auto const& b) { return SameBits(a.first, b.first) && a.second == b.second; });
    ExpectChangesRebuild(
        markedPath, changes.OrthoMode(), [&](std::size_t i) { return changes.OrthoModeAt(i); }, path, SameBits);
    // Mark and the two copies must describe the same moment, and must follow the comparisons:
    // marking earlier would measure the changes from the new lists while the old copies were still
    // in use.
    changes.Mark();
    markedPoints = points;
    markedPath = path;
  }
}

// The gesture that made traces grow with the square of their steps: a long
// preview whose origin and moving end move. The changes keep all but the
// items at both ends, and a write of what a point holds changes nothing.
TEST_F(PreviewTest, ChangesAtBothEndsKeepTheRunBetween) {
  auto preview = MakePreview();
  // Directions alternate between horizontal and vertical, so neighbouring points are joined by a
  // single corner and the path is long enough to show what is kept.
  for (int i = 0; i < 300; ++i) preview->AddPoint({3.25 * i, 1.5 * (i % 7)}, i % 2 == 0 ? kRight : kUp);
  QORPolylinePreviewChanges const changes(*preview);
  changes.Mark();
  unsigned long long const count = changes.Count();
  // The first point was added as (0, 0) leaving right, so this writes what it already holds and
  // the change count must stay put.
  EXPECT_EQ(preview->ModifyPoint(1, {0.0, 0.0}, kRight), 0);  // as it was
  EXPECT_EQ(changes.Count(), count);
  EXPECT_EQ(changes.Points().kept, 300u);

  EXPECT_EQ(preview->ModifyPoint(1, {900.75, 4.5}, kDown), 0);
  EXPECT_EQ(preview->ModifyLastPoint({905.5, 3.0}, kLeft), 0);
  QORPolylinePreviewChanges::List const points = changes.Points();
  EXPECT_EQ(points.head, 1u);
  EXPECT_EQ(points.keptFrom, 1u);
  // 300 points less the first and the last, which both moved; the 298 between stay at their old
  // positions.
  EXPECT_EQ(points.kept, 298u);
  QORPolylinePreviewChanges::List const path = changes.OrthoMode();
  // Four items are allowed at each end: the moved point, up to two corners towards its neighbour,
  // and the neighbour itself, which may join or leave a straight run.
  EXPECT_LE(path.head, 4u);
  EXPECT_LE(path.size - path.head - path.kept, 4u);
  EXPECT_GE(path.kept, path.size - 8);
}

TEST_F(PreviewTest, NoTwoPreviewsShareASerial) {
  auto first = MakePreview();
  auto second = MakePreview();
  // Both previews are alive and empty, so their contents cannot tell them apart; the serial has
  // to.
  EXPECT_NE(QORPolylinePreviewChanges(*first).Serial(), QORPolylinePreviewChanges(*second).Serial());
  // With no points in the preview there is nothing to keep.
  EXPECT_EQ(QORPolylinePreviewChanges(*first).Points().kept, 0u);
}

}  // namespace
