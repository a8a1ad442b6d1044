/// \file
/// Status codes and class/interface ids of the host component model.
///
/// A status succeeds when it is not negative.
///
/// Every operation with outputs says, in a line "On failure:", what a failing
/// status leaves in each output:
/// - `unchanged`: what the caller put there before the call;
/// - `written`: a value the host chose, as stated, that the caller may use
///   (an object output is null or a live object, never garbage; a list keeps
///   its elements and may have more);
/// - `unspecified`: anything; the caller must not read it.
/// An operation without a status to fail with says how it fails, or that it
/// never fails.
///
/// Ids are 128-bit values; the host derives the id of a class or an
/// interface from its name, so an id can be computed at compile time and
/// looked up by name at run time.
///
/// Threading: values and constant expressions only; usable on any thread.
#pragma once

#include <cstdint>

#include "QORHostExport.h"

/// A status code: it succeeds when it is not negative.
using HRESULT = long;

// <windows.h>, included first, defines these codes as macros of the same
// values.
#ifndef S_OK
/// Success.
inline constexpr HRESULT S_OK = 0;
#endif
#ifndef S_FALSE
/// Success, with a negative answer.
inline constexpr HRESULT S_FALSE = 1;
#endif
#ifndef E_FAIL
/// Unspecified failure (0x80004005).
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(static_cast<std::int32_t>(0x80004005u));
#endif
#ifndef E_INVALIDARG
/// An argument is not valid (0x80070057).
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(static_cast<std::int32_t>(0x80070057u));
#endif
#ifndef E_NOINTERFACE
/// The object does not offer the interface asked for (0x80004002).
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(static_cast<std::int32_t>(0x80004002u));
#endif
#ifndef E_NOTIMPL
/// The operation is not implemented (0x80004001).
inline constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(static_cast<std::int32_t>(0x80004001u));
#endif
#ifndef E_OUTOFMEMORY
/// The host refused an allocation (0x8007000E).
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(static_cast<std::int32_t>(0x8007000Eu));
#endif

/// True when `status` is not negative.
[[nodiscard]] constexpr bool QORSucceeded(HRESULT status) noexcept { return status >= 0; }
/// True when `status` is negative.
[[nodiscard]] constexpr bool QORFailed(HRESULT status) noexcept { return status < 0; }

/// A 128-bit class or interface id.
struct QOR_HOST_API QORGuid {
  std::uint32_t Data1 = 0;     ///< the first 32 bits
  std::uint16_t Data2 = 0;     ///< the next 16 bits
  std::uint16_t Data3 = 0;     ///< the next 16 bits
  std::uint8_t Data4[8] = {};  ///< the last 64 bits

  friend constexpr bool operator==(QORGuid const& a, QORGuid const& b) noexcept {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i) {
      if (a.Data4[i] != b.Data4[i]) return false;
    }
    return true;
  }
  friend constexpr bool operator!=(QORGuid const& a, QORGuid const& b) noexcept { return !(a == b); }
};

#ifndef _WIN32
// On Windows these two names are the platform's own GUID types, which
// <windows.h> declares; there, use QORGuid.
/// An interface id.
using IID = QORGuid;
/// A class id.
using CLSID = QORGuid;
#endif

/// The id the host gives to a class or interface name: two FNV-1a passes over
/// the name spread over the 128 bits.
[[nodiscard]] constexpr QORGuid QORMakeGuid(char const* name) noexcept {
  std::uint64_t h1 = 0xcbf29ce484222325ull;
  std::uint64_t h2 = 0x84222325cbf29ce4ull;
  for (char const* c = name; *c != '\0'; ++c) {
    h1 = (h1 ^ static_cast<unsigned char>(*c)) * 0x100000001b3ull;
    h2 = (h2 ^ static_cast<unsigned char>(*c)) * 0x100000001b3ull;
    h2 ^= h2 >> 29;
  }
  QORGuid g;
  g.Data1 = static_cast<std::uint32_t>(h1 >> 32);
  g.Data2 = static_cast<std::uint16_t>(h1 >> 16);
  g.Data3 = static_cast<std::uint16_t>(h1);
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<std::uint8_t>(h2 >> (8 * i));
  return g;
}

/// Declares the id of an interface inside its class body, and the
/// IID_<Name> constant next to it.
#define QOR_INTERFACE(Name)                                                      \
 public:                                                                         \
  static constexpr QORGuid InterfaceId() noexcept { return QORMakeGuid(#Name); } \
  static constexpr char const* InterfaceName() noexcept { return #Name; }

/// Defines IID_<Name>, the id of the interface Name, at namespace scope.
#define QOR_DEFINE_IID(Name) inline constexpr QORGuid IID_##Name = QORMakeGuid(#Name)
