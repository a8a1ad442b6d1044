// SHA-256 of a byte string, for the stamp the replay tool leaves beside its
// files: it tells the tool's own output from anything else in a directory
// that it is asked to replace.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace replay {

// The digest as 64 lower-case hex digits, as sha256sum prints it.
std::string Sha256Hex(std::string_view bytes);

// The same digest over bytes given in pieces, for files read in pieces.
class Sha256 {
 public:
  void Add(std::string_view bytes);
  // The digest of everything added; the object is spent after it.
  std::string Hex();

 private:
  std::array<std::uint32_t, 8> _state = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<unsigned char, 64> _block{};
  std::size_t _filled = 0;
  std::uint64_t _length = 0;
};

}  // namespace replay
