/// \file
/// Value types of the host's knowledge engine.
///
/// Threading: values only; usable on any thread.
#pragma once

#include <cstdint>

#include "QORHostExport.h"

namespace QORVrm {

/// The knowledge engine's yes/no: yes whenever its 16-bit value is not zero.
class QOR_HOST_API Boolean {
 public:
  constexpr Boolean() noexcept = default;
  /// The yes/no of the 16-bit `value`.
  constexpr explicit Boolean(std::uint16_t value) noexcept : _value(value) {}
  /// The 16-bit value: non-zero for yes.
  constexpr std::uint16_t Value() const noexcept { return _value; }

 private:
  std::uint16_t _value = 0;
};

}  // namespace QORVrm
