/// \file
/// QORHostError, the one error the host raises, and ThrowErrorNullVar.
///
/// Threading: an exception object; raised on the thread whose call failed.
#pragma once

#include <stdexcept>

#include "QORHostExport.h"

/// The one error the host raises: a call through a null handle, or a value list
/// read out of its range. The library never catches it and never throws its own.
class QOR_HOST_API QORHostError : public std::runtime_error {
 public:
  /// An error that says `what`.
  explicit QORHostError(char const* what);
  ~QORHostError() override;
};

/// Raises QORHostError for a call through a null handle of `interfaceName`.
[[noreturn]] QOR_HOST_API void ThrowErrorNullVar(char const* interfaceName);
