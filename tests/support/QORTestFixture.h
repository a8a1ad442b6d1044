// The fixture every test of the project uses: it resets the simulated host
// before the test and, after it, resets it again (dropping what the host state
// holds) and fails the test when objects the test made are still alive, or
// when the simulated host saw its contract broken (a window closed while an
// agent was registered with it, registrations and unregistrations that do
// not balance).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QORStatus.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimLedger.h"

class QORHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QORSimHost::Reset();
    static_cast<void>(QORSimLedger::TakeViolations());
    _liveAtStart = QORSimLedger::LiveObjects();
  }
  void TearDown() override {
    QORSimHost::Reset();
    EXPECT_EQ(QORSimLedger::LiveObjects(), _liveAtStart) << "objects made by the test are still alive";
    EXPECT_EQ(QORSimLedger::TakeViolations(), std::vector<std::string>()) << "the host's contract was broken";
  }
  static QORSimHostState& Host() { return QORSimHost::State(); }

 private:
  long _liveAtStart = 0;
};

// The same, for parameterised tests.
template <class Param>
class QORHostTestWithParam : public QORHostTest, public ::testing::WithParamInterface<Param> {};

// Prints a failing status as hex.
::testing::AssertionResult QORStatusIs(char const* expression, char const* expectedExpression, HRESULT actual,
                                       HRESULT expected);

#define EXPECT_STATUS(expr, expected) EXPECT_PRED_FORMAT2(QORStatusIs, expr, expected)
#define EXPECT_S_OK(expr) EXPECT_STATUS(expr, S_OK)
#define EXPECT_E_FAIL(expr) EXPECT_STATUS(expr, E_FAIL)
