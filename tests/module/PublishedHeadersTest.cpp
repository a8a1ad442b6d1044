// The status codes keep the values the host gives them, also when
// <windows.h>, included first, defines them as its own macros.
#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <cstdint>
#include <ios>

#include "QORStatus.h"
#include "QORTestFixture.h"

namespace {

using PublishedHeadersTest = QORHostTest;

// After <windows.h> the status codes are its macros: they must be the values
// the host gives them.
TEST_F(PublishedHeadersTest, StatusCodesKeepTheirValuesBesideThePlatformHeaders) {
  struct Row {
    HRESULT code;
    std::uint32_t bits;
  };
  Row const rows[] = {{S_OK, 0u},
                      {S_FALSE, 1u},
                      {E_FAIL, 0x80004005u},
                      {E_INVALIDARG, 0x80070057u},
                      {E_NOINTERFACE, 0x80004002u},
                      {E_NOTIMPL, 0x80004001u},
                      {E_OUTOFMEMORY, 0x8007000Eu}};
  for (Row const& row : rows) {
    EXPECT_EQ(static_cast<std::uint32_t>(row.code), row.bits) << std::hex << row.bits;
    EXPECT_EQ(QORFailed(row.code), (row.bits & 0x80000000u) != 0) << std::hex << row.bits;
  }
}

}  // namespace
