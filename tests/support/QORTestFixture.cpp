/*
 * Compares two statuses for gtest and words a mismatch in hex.
 */
#include "QORTestFixture.h"

#include <cstdio>

::testing::AssertionResult QORStatusIs(char const* expression, char const* /*expectedExpression*/, HRESULT actual,
                                       HRESULT expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  char buffer[96];
  // The masks keep 32 bits; a negative status widened to a 64-bit long would otherwise print
  // sixteen digits.
  std::snprintf(buffer, sizeof buffer, "0x%08lx, expected 0x%08lx", static_cast<unsigned long>(actual) & 0xffffffffUL,
                static_cast<unsigned long>(expected) & 0xffffffffUL);
  return ::testing::AssertionFailure() << expression << " returned " << buffer;
}
