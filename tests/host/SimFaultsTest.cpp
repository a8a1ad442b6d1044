// The simulated host's fault switch: which call fails, and what is counted.
#include <gtest/gtest.h>

#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"

namespace {

using SimFaultsTest = QORHostTest;

TEST_F(SimFaultsTest, DisarmedServicesNeverFailAndAreNotCounted) {
  EXPECT_FALSE(QORSimFaults::ShouldFail("Service"));
  EXPECT_EQ(QORSimFaults::CallCount("Service"), 0);
  EXPECT_FALSE(QORSimFaults::IsActive());
}

TEST_F(SimFaultsTest, OnceFailsOnlyTheNthCallFromThenOnFailsItAndEveryLaterOne) {
  QORSimFaults::FailCall("Once", 2, QORSimFaults::Mode::Once);
  QORSimFaults::FailCall("Always", 2, QORSimFaults::Mode::FromThenOn);
  bool const once[] = {QORSimFaults::ShouldFail("Once"), QORSimFaults::ShouldFail("Once"),
                       QORSimFaults::ShouldFail("Once")};
  bool const always[] = {QORSimFaults::ShouldFail("Always"), QORSimFaults::ShouldFail("Always"),
                         QORSimFaults::ShouldFail("Always")};
  EXPECT_FALSE(once[0]);
  EXPECT_TRUE(once[1]);
  EXPECT_FALSE(once[2]);
  EXPECT_FALSE(always[0]);
  EXPECT_TRUE(always[1]);
  EXPECT_TRUE(always[2]);
  EXPECT_EQ(QORSimFaults::CallCount("Once"), 3);
}

TEST_F(SimFaultsTest, AServiceArmedBeforeItsFirstCallIsListedOnce) {
  QORSimFaults::StartCounting();
  static_cast<void>(QORSimFaults::ShouldFail("Counted"));
  QORSimFaults::FailCall("Armed", 1);
  QORSimFaults::FailCall("Counted", 1);
  static_cast<void>(QORSimFaults::ShouldFail("Armed"));
  std::vector<std::string> const expected{"Counted", "Armed"};
  EXPECT_EQ(QORSimFaults::CountedServices(), expected);
}

}  // namespace
