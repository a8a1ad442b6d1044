/*
 * Computes SHA-256 incrementally. Add cuts the input into 64-byte blocks and runs Compress on each
 * full one, keeping the remainder in _block; Hex pads that remainder, compresses it and prints the
 * state. Between calls _filled stays below 64, which both methods rely on. Sha256Hex wraps the two
 * for input that is already in memory.
 */
#include "Sha256.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace replay {
namespace {

// Compress adds entry i in round i, so the order matters as much as the values.
constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

using State = std::array<std::uint32_t, 8>;

// n must be 1 to 31, since a shift by 32 is undefined; the callers pass 2 to 25.
std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void Compress(State& h, unsigned char const* block) {
  std::array<std::uint32_t, 64> w{};
  for (std::size_t i = 0; i < 16; ++i) {
    // Big-endian whatever the host: 61 62 63 80 becomes 0x61626380. Widening first matters, as a
    // byte of 0x80 or more would overflow a signed int when shifted by 24.
    w[i] = std::uint32_t{block[4 * i]} << 24 | std::uint32_t{block[4 * i + 1]} << 16 |
           std::uint32_t{block[4 * i + 2]} << 8 | std::uint32_t{block[4 * i + 3]};
  }
  for (std::size_t i = 16; i < 64; ++i) {
    std::uint32_t const s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    std::uint32_t const s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    // Unsigned sums wrap modulo 2^32, as the algorithm needs. For i = 16 the inputs are words 0,
    // 1, 9 and 14.
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  State v = h;
  for (std::size_t i = 0; i < 64; ++i) {
    std::uint32_t const s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
    std::uint32_t const choose = (v[4] & v[5]) ^ (~v[4] & v[6]);
    std::uint32_t const t1 = v[7] + s1 + choose + kRound[i] + w[i];
    std::uint32_t const s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
    std::uint32_t const majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
    std::uint32_t const t2 = s0 + majority;
    v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
  }
  // The rounds work on the copy v because the old state is needed here, to be added to their
  // result.
  for (std::size_t i = 0; i < 8; ++i) h[i] += v[i];
}

}  // namespace

// Tops up a partial block first, then compresses full blocks straight from the input, then stores
// the rest. With 10 bytes held, adding 130 uses 54 to fill the block, compresses 64 more and keeps
// 12.
void Sha256::Add(std::string_view bytes) {
  auto const* data = reinterpret_cast<unsigned char const*>(bytes.data());
  std::size_t size = bytes.size();
  _length += size;
  if (_filled > 0) {
    std::size_t const take = std::min(size, _block.size() - _filled);
    std::memcpy(_block.data() + _filled, data, take);
    _filled += take;
    data += take;
    size -= take;
    if (_filled < _block.size()) return;
    Compress(_state, _block.data());
    _filled = 0;
  }
  for (; size >= 64; data += 64, size -= 64) Compress(_state, data);
  if (size > 0) std::memcpy(_block.data(), data, size);
  _filled = size;
}

std::string Sha256::Hex() {
  // The tail, the 0x80 marker and the length in bits fill one or two blocks.
  std::array<unsigned char, 128> tail{};
  if (_filled > 0) std::memcpy(tail.data(), _block.data(), _filled);
  tail[_filled] = 0x80;
  // The marker takes one byte and the length eight, so 55 held bytes just fit one block (55 + 1 +
  // 8 = 64) and 56 need a second.
  std::size_t const blocks = _filled < 56 ? 1 : 2;
  std::uint64_t const bits = _length * 8;
  // Writes the length big-endian, lowest byte last: three bytes of input give 24 bits, so the
  // final byte is 0x18.
  for (int i = 0; i < 8; ++i)
    tail[blocks * 64 - 1 - static_cast<std::size_t>(i)] = static_cast<unsigned char>(bits >> (8 * i));
  for (std::size_t b = 0; b < blocks; ++b) Compress(_state, tail.data() + 64 * b);

  static char const kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(64);
  for (std::uint32_t word : _state) {
    for (int shift = 28; shift >= 0; shift -= 4) hex += kHex[(word >> shift) & 0xf];
  }
  return hex;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 digest;
  digest.Add(bytes);
  return digest.Hex();
}

}  // namespace replay
