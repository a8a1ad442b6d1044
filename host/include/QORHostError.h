// The one error the host raises: a call through a null handle, or a value list
// read out of its range. The library never catches it and never throws its own.
#pragma once

#include <stdexcept>

class QORHostError : public std::runtime_error {
 public:
  explicit QORHostError(char const* what);
  ~QORHostError() override;
};

// Raises QORHostError for a call through a null handle of `interfaceName`.
[[noreturn]] void ThrowErrorNullVar(char const* interfaceName);
