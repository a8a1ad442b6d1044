// The simulated RFLP UI services: the view position and both forms of the
// grid snap, with what they record in the journal.
#include <gtest/gtest.h>

#include "QORRFLPLMBaseUIServices.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

namespace {

using UIServicesTest = QORHostTest;

TEST_F(UIServicesTest, ViewPositionComesFromTheHostAndAFailureWritesNothing) {
  Host().viewPositionX = 4.5f;
  Host().viewPositionY = -2.0f;
  float x = 0.0f;
  float y = 0.0f;
  // The view may be null here; the position then comes from the values set on the host above.
  EXPECT_S_OK(QORRFLPLMBaseUIServices::GetViewPosition(NULL_var, x, y));
  EXPECT_EQ(x, 4.5f);
  EXPECT_EQ(y, -2.0f);

  // Makes the next call fail and leave its outputs alone. The values of 1 below differ from the
  // host's position, so a write would show.
  QORSimFaults::FailCallWithoutWriting("GetViewPosition", 1);
  float untouchedX = 1.0f;
  float untouchedY = 1.0f;
  EXPECT_E_FAIL(QORRFLPLMBaseUIServices::GetViewPosition(NULL_var, untouchedX, untouchedY));
  EXPECT_EQ(untouchedX, 1.0f);
  EXPECT_EQ(untouchedY, 1.0f);
}

struct SnapCase {
  char const* name;
  unsigned char snapSetting;
  // A non-zero flag snaps even when the host setting is off.
  unsigned char flag;
  float x, y;
  float expectedX, expectedY;
  // The expected return value: 1 when the position was changed, 0 when it already lay on the grid
  // or no snapping took place.
  unsigned char moved;
};

TEST_F(UIServicesTest, LimitsFormRoundsToThePitchWhenSnappingIsOnOrForced) {
  // The results follow a pitch of 10: 14 is 1.4 steps and goes to 10, 26 is 2.6 steps and goes to
  // 30. Positions outside the limits end on the limit, so 1000 becomes 100.
  SnapCase const cases[] = {
      {"snapping on", 1, 0, 14.0f, 26.0f, 10.0f, 30.0f, 1},
      {"on a grid point", 1, 0, 20.0f, -30.0f, 20.0f, -30.0f, 0},
      {"snapping off", 0, 0, 14.0f, 26.0f, 14.0f, 26.0f, 0},
      {"snapping off, flag 1", 0, 1, 14.0f, 26.0f, 10.0f, 30.0f, 1},
      {"beyond the limits", 1, 0, 1000.0f, -1000.0f, 100.0f, -100.0f, 1},
  };
  for (SnapCase const& c : cases) {
    SCOPED_TRACE(c.name);
    Host().settings.snapToGrid = c.snapSetting;
    float x = c.x;
    float y = c.y;
    // The same variables are input and output, so this also checks that the snap works when both
    // are one.
    EXPECT_EQ(QORRFLPLMBaseUIServices::GetPositionSnapToGrid(x, y, x, y, -100.0f, 100.0f, -100.0f, 100.0f, c.flag),
              c.moved);
    EXPECT_EQ(x, c.expectedX);
    EXPECT_EQ(y, c.expectedY);
  }
}

TEST_F(UIServicesTest, PointersFormSnapsWhenForcedAndGivesTheGridLinesAround) {
  Host().gridPitch = 5.0f;
  float x = 0.0f;
  float y = 0.0f;
  float lowerX = 0.0f, upperX = 0.0f, lowerY = 0.0f, upperY = 0.0f;
  // With a pitch of 5, 7 is 1.4 steps and snaps to 5, while -3 is -0.6 steps and snaps to -5. The
  // lines around are the next lower and the next higher one, for negative values too: -3 lies
  // between -5 and 0.
  EXPECT_EQ(QORRFLPLMBaseUIServices::GetPositionSnapToGrid(7.0f, -3.0f, x, y, 1, &lowerX, &upperX, &lowerY, &upperY),
            1);
  EXPECT_EQ(x, 5.0f);
  EXPECT_EQ(y, -5.0f);
  EXPECT_EQ(lowerX, 5.0f);
  EXPECT_EQ(upperX, 10.0f);
  EXPECT_EQ(lowerY, -5.0f);
  EXPECT_EQ(upperY, 0.0f);

  // Without the flag the host setting decides, and this test leaves it at its default, which does
  // not snap. The outputs still receive the position, and each of the four line pointers may be
  // null.
  EXPECT_EQ(QORRFLPLMBaseUIServices::GetPositionSnapToGrid(7.0f, -3.0f, x, y, 0, nullptr, nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(x, 7.0f);
  EXPECT_EQ(y, -3.0f);
}

TEST_F(UIServicesTest, TheJournalShowsEachFormsArguments) {
  QORSimJournal::Enable(true);
  float x = 1.5f;
  float y = 2.5f;
  QORRFLPLMBaseUIServices::GetPositionSnapToGrid(x, y, x, y, -1.0f, 2.0f, -3.0f, 4.0f, 0);
  float upper = 0.0f;
  // This call starts from what the first one left in x and y. The journal shows 1.5 and 2.5 again
  // because that call did not snap.
  QORRFLPLMBaseUIServices::GetPositionSnapToGrid(x, y, x, y, 1, nullptr, &upper, nullptr, nullptr);

  auto const limits = QORSimJournal::EntriesOf("GetPositionSnapToGrid(limits)");
  ASSERT_EQ(limits.size(), 1u);
  // Only inputs are recorded: the two output coordinates are absent, so nine arguments give seven
  // entries. Whole numbers appear without decimals.
  EXPECT_EQ(limits[0].args, (std::vector<std::string>{"1.5", "2.5", "-1", "2", "-3", "4", "0"}));
  auto const pointers = QORSimJournal::EntriesOf("GetPositionSnapToGrid(pointers)");
  ASSERT_EQ(pointers.size(), 1u);
  // Optional pointers are noted as set or null rather than by address, which keeps the entries the
  // same from run to run.
  EXPECT_EQ(pointers[0].args, (std::vector<std::string>{"1.5", "2.5", "1", "null", "set", "null", "null"}));
}

}  // namespace
