// The box-side rule: the side of a box nearest to a point, found with the
// box's diagonals, and the anchor on that side, snapped to the grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>

#include "LinkEndDirection.h"
#include "QORAgentScenes.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimJournal.h"

namespace {

struct BoxCase {
  char const* name;
  float x, y, width, height;
  float anchorX, anchorY;
  std::uint32_t direction;
};

class CheckPositionTest : public QORAgentTest {
 protected:
  void ExpectCases(BoxCase const* begin, BoxCase const* end) {
    QORRFLPLMLinkAgentProbe const probe(*_agent);
    for (BoxCase const* c = begin; c != end; ++c) {
      SCOPED_TRACE(c->name);
      float anchorX = -1.0f;
      float anchorY = -1.0f;
      std::uint32_t direction = DirectionUnresolved;
      probe.CheckPosition(c->x, c->y, c->width, c->height, anchorX, anchorY, direction);
      EXPECT_EQ(anchorX, c->anchorX);
      EXPECT_EQ(anchorY, c->anchorY);
      EXPECT_EQ(direction, c->direction);
    }
  }
};

TEST_F(CheckPositionTest, TheDiagonalsChooseTheSideAndTheAnchorLiesOnIt) {
  BoxCase const cases[] = {
      {"left", 10, 25, 100, 50, 0, 25, DirectionLeft},
      {"centre", 50, 25, 100, 50, 50, 0, DirectionDown},
      {"right", 99, 40, 100, 50, 100, 40, DirectionRight},
      {"right, near the top: margin", 99, 48.5f, 100, 50, 100, 46, DirectionRight},
      {"top, near the right: margin", 98, 49.9f, 100, 50, 96, 50, DirectionUp},
      {"on the falling diagonal above the rising one", 25, 37.5f, 100, 50, 0, 37.5f, DirectionLeft},
      {"on the rising diagonal above the falling one", 75, 37.5f, 100, 50, 75, 50, DirectionUp},
      {"bottom", 75, 12.5f, 100, 50, 75, 0, DirectionDown},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(CheckPositionTest, CornersAndPointsOutsideTheBox) {
  BoxCase const cases[] = {
      {"corner (0, 0)", 0, 0, 100, 50, 0, 0, DirectionDown},
      {"corner (100, 0)", 100, 0, 100, 50, 96, 0, DirectionDown},
      {"corner (0, 50)", 0, 50, 100, 50, 0, 46, DirectionLeft},
      {"corner (100, 50)", 100, 50, 100, 50, 96, 50, DirectionUp},
      {"outside left", -10, 25, 100, 50, 0, 25, DirectionLeft},
      {"outside right", 110, 25, 100, 50, 100, 25, DirectionRight},
      {"outside top", 50, 60, 100, 50, 50, 50, DirectionUp},
      {"outside bottom", 50, -5, 100, 50, 50, 0, DirectionDown},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

// Points that lie on a diagonal as the quotient-first products round it, and
// off it as any other order of the same operations rounds it: (h * x) / w,
// h * (x / w) or x / (w / h) for the rising one, h - (x / w) * h,
// (w - x) / w * h and the like for the falling one. Each would move the point
// into a neighbouring region.
TEST_F(CheckPositionTest, TheDiagonalsRoundAsQuotientFirstProducts) {
  BoxCase const cases[] = {
      // rising 1.80000007 above y, falling 1.19999993 below it
      {"5 by 3: just below the rising diagonal", 3, 1.8f, 5, 3, 5, 0, DirectionRight},
      // rising 7.20000029 above y
      {"5 by 8: just below the rising diagonal", 4.5f, 7.2f, 5, 8, 5, 4, DirectionRight},
      // falling 1.39999986 below y
      {"5 by 7: just above the falling diagonal", 4, 1.4f, 5, 7, 5, 1.4f, DirectionRight},
      // falling 2.69999981 below y, rising 0.3 below it too
      {"1 by 3: just above the falling diagonal", 0.1f, 2.7f, 1, 3, 0, 3, DirectionUp},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(CheckPositionTest, NoRegionForAZeroWidthAtXZeroOrAValueThatIsNotANumber) {
  float const nan = std::numeric_limits<float>::quiet_NaN();
  BoxCase const cases[] = {
      {"width 0, x 0", 0, 25, 0, 50, 0, 25, DirectionNone},
      {"height not a number", 10, 25, 100, nan, 10, 25, DirectionNone},
  };
  ExpectCases(std::begin(cases), std::end(cases));

  // A width of 0 away from x = 0 divides to infinities and still finds a side.
  BoxCase const rightOfZeroWidth[] = {{"width 0, x 5", 5, 25, 0, 50, 0, 25, DirectionRight}};
  ExpectCases(std::begin(rightOfZeroWidth), std::end(rightOfZeroWidth));
}

TEST_F(CheckPositionTest, OnASideShorterThanTheMarginTheAnchorStaysOnTheOutline) {
  BoxCase const cases[] = {
      {"narrow box, top", 2, 60, 3, 50, 0, 50, DirectionUp},
      {"narrow box, bottom", 2, -5, 3, 50, 0, 0, DirectionDown},
      {"flat box, right", 99, 2, 100, 3, 100, 0, DirectionRight},
      {"flat box, left", 1, 1.5f, 100, 3, 0, 0, DirectionLeft},
      {"side of exactly the margin", 3, 60, 4, 50, 0, 50, DirectionUp},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST_F(CheckPositionTest, TheAnchorIsSnappedToTheGridWithoutLimitsAndKeepsItsDirection) {
  Host().settings.snapToGrid = 1;
  QORSimJournal::Enable(true);
  BoxCase const cases[] = {{"right, near the top", 99, 48.5f, 100, 50, 100, 50, DirectionRight}};
  ExpectCases(std::begin(cases), std::end(cases));
  auto const snaps = QORSimJournal::EntriesOf("GetPositionSnapToGrid(limits)");
  ASSERT_EQ(snaps.size(), 1u);
  EXPECT_EQ(snaps[0].args, (std::vector<std::string>{"100", "46", "-100000", "100000", "-100000", "100000", "0"}));
}

}  // namespace
