// The stamp's digest, against sha256sum's for the lengths around the block
// and padding boundaries (55 bytes fit the length in the same block, 56 do
// not; 64 fill a block exactly).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "QORTestFixture.h"
#include "Sha256.h"

namespace replay {
namespace {

struct DigestCase {
  std::size_t length;  // of a run of 'q'
  char const* hex;
};

class Sha256Test : public QORHostTestWithParam<DigestCase> {};

TEST_P(Sha256Test, MatchesSha256sum) { EXPECT_EQ(Sha256Hex(std::string(GetParam().length, 'q')), GetParam().hex); }

INSTANTIATE_TEST_SUITE_P(
    Lengths, Sha256Test,
    testing::Values(DigestCase{0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                    DigestCase{1, "8e35c2cd3bf6641bdb0e2050b76932cbb2e6034a0ddacc1d9bea82a6ba57f7cf"},
                    DigestCase{55, "85528b5baff5639cb8e7daca79d085ac29ac0978e873ed7527158616b2b6c379"},
                    DigestCase{56, "f8ce2f8d6990c639668fe404262f35ed72d8bb145ad6bae786af7284447386df"},
                    DigestCase{63, "9b49777003a4143d8c3f4d3002eb631c6bda8b030a3ccc87f8a21d5f61c89e87"},
                    DigestCase{64, "ee8e658590c9a5e119400a774415a01db104de1ee6e2c29ec69aa73ef46544d2"},
                    DigestCase{65, "2b6c3f7f12b1b12fc5409626dc4e5302d8d37082cbeddea7755eac43aba039c8"},
                    DigestCase{119, "c8bc8a6e9626586bb888ad131d44ed2bd37fc608e902904ade3c566c4208e6ca"},
                    DigestCase{120, "77a2d49d72a11e41678c51f8f0cb67f5cb570f30370c3aeffe266a0d1ee43209"},
                    DigestCase{128, "652713bcb795a6978fa84aa8d071d13e9ee581a8e716e8ab18daa49d1e920360"}),
    [](testing::TestParamInfo<DigestCase> const& c) { return "Length" + std::to_string(c.param.length); });

class Sha256TextTest : public QORHostTest {};

// Bytes with the high bit set must not be sign-extended into the words.
TEST_F(Sha256TextTest, KnownTexts) {
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("\xff\x80\xfe"), "eead71784b9e9a1171d2b155aa5d7e726aa88c9f2135c77757bcfd5e0ff93dbc");
}

// A file is hashed in the pieces its reads return: every split of a text
// that crosses the block boundaries gives the one-shot digest.
TEST_F(Sha256TextTest, PiecesGiveTheSameDigest) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += static_cast<char>('a' + i % 23);
  std::string const whole = Sha256Hex(text);
  for (std::size_t first = 0; first <= text.size(); first += 7) {
    for (std::size_t second : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}}) {
      Sha256 digest;
      digest.Add(std::string_view(text).substr(0, first));
      digest.Add(std::string_view(text).substr(first, second));
      digest.Add(std::string_view(text).substr(std::min(text.size(), first + second)));
      EXPECT_EQ(digest.Hex(), whole) << first << " + " << second;
    }
  }
}

}  // namespace
}  // namespace replay
