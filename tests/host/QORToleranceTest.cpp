// The simulated tolerances: values from the host state, and the error
// handling that the journal records.
#include <gtest/gtest.h>

#include "QORMath.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimJournal.h"

namespace {

using ToleranceTest = QORHostTest;

TEST_F(ToleranceTest, ADefaultToleranceTakesTheHostsCurrentValues) {
  // The order is length tolerance, snap guard and whether errors are reported.
  Host().tolerances = {0.25, 0.5, true};
  QORTolerance const tolerance;
  EXPECT_EQ(tolerance.GetLengthTolerance(), 0.25);
  EXPECT_EQ(tolerance.GetSnapGuard(), 0.5);
  EXPECT_EQ(tolerance.ReportsError(), 1);
  EXPECT_EQ(QORGetDefaultTolerance().GetLengthTolerance(), 0.25);
  // Changing the host after the first reading shows that the default is read afresh at each call
  // here, not kept from before.
  Host().tolerances.length = 2.0;
  EXPECT_EQ(QORGetDefaultTolerance().GetLengthTolerance(), 2.0);
}

TEST_F(ToleranceTest, AToleranceErrorIsRecorded) {
  // The journal has to be on before the error is raised, or there is no entry to read back. Its
  // arguments are kept as text.
  QORSimJournal::Enable(true);
  Host().tolerances = {0.25, 0.5, true};
  QORToleranceError(QORTolerance());
  auto const errors = QORSimJournal::EntriesOf("QORToleranceError");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].args, (std::vector<std::string>{"0.25", "0.5"}));
}

}  // namespace
