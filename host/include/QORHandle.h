/// \file
/// QORHandle<T>: the host's interface handle (the `_var` types).
///
/// Threading: a handle counts references on its object, which are not atomic:
/// the host's user-interface thread only.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "QORBaseUnknown.h"
#include "QORHostError.h"

/// What QORHandle needs to tell about its class T; not for direct use.
namespace qor_handle_detail {

/// True when T names one interface id of its own: an interface, or a class
/// that declares its own. A class that inherits several interfaces and
/// declares none has several, and `T::InterfaceId()` is ambiguous.
template <class T, class = void>
struct HasOwnInterfaceId : std::false_type {};
/// T names one interface id.
template <class T>
struct HasOwnInterfaceId<T, std::void_t<decltype(T::InterfaceId())>> : std::true_type {};

/// As HasOwnInterfaceId, for the interface name.
template <class T, class = void>
struct HasOwnInterfaceName : std::false_type {};
/// T names one interface name.
template <class T>
struct HasOwnInterfaceName<T, std::void_t<decltype(T::InterfaceName())>> : std::true_type {};

/// The name a null handle of T reports: T's interface name, or for a class
/// of several interfaces without a name of its own, words that say so (the
/// headers compile without run-time type information, so no type name).
template <class T>
constexpr char const* NullHandleName() noexcept {
  if constexpr (HasOwnInterfaceName<T>::value) {
    return T::InterfaceName();
  } else {
    return "a class of several interfaces";
  }
}

}  // namespace qor_handle_detail

/// The host's interface handle (the `_var` types).
///
/// A handle holds one pointer and one reference on it:
/// - built from a pointer of T (or of a class derived from T), or copied: it
///   takes a reference;
/// - built or assigned from a pointer or a handle of another interface: it asks
///   the object for T with QueryInterface and is null when T is unsupported;
/// - assignment releases the old object and takes the new; destruction releases.
/// Calling through a null handle calls ThrowErrorNullVar, which raises
/// QORHostError; the call does not go on.
///
/// T may be an interface or a host class. A class that inherits several
/// interfaces is held from its own pointers and handles (or a derived
/// class's); to be asked for with QueryInterface, from a pointer of another
/// type, it must declare an interface id of its own (InterfaceId and
/// InterfaceName, as QOR_INTERFACE gives), which its QueryInterface answers.
template <class T>
class QORHandle {
 public:
  using Interface = T;  ///< the interface the handle holds

  /// A null handle.
  QORHandle() noexcept = default;
  /// A null handle.
  QORHandle(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
  /// A handle on `object`: the object itself when U derives from T (taking a
  /// reference), else its T interface asked with QueryInterface (null when
  /// the object does not offer it, or when `object` is null).
  template <class U>
  QORHandle(U* object) {  // NOLINT(google-explicit-constructor)
    Acquire(object);
  }
  /// A copy: the same object, with a reference of its own.
  QORHandle(QORHandle const& other) noexcept : _p(other._p) {
    if (_p != nullptr) _p->AddRef();
  }
  /// Takes `other`'s pointer and reference over; `other` becomes null.
  QORHandle(QORHandle&& other) noexcept : _p(other._p) { other._p = nullptr; }
  /// A handle on the object `other` holds, asked for T as from a pointer.
  template <class U>
  QORHandle(QORHandle<U> const& other) {  // NOLINT(google-explicit-constructor)
    Acquire(other.GetPointer());
  }
  /// Releases the reference held, if any.
  ~QORHandle() {
    if (_p != nullptr) _p->Release();
  }

  /// Holds `other`'s object with a reference of its own; releases the old one.
  QORHandle& operator=(QORHandle const& other) {
    QORHandle(other).Swap(*this);
    return *this;
  }
  /// Takes `other`'s pointer and reference over; releases the old one.
  QORHandle& operator=(QORHandle&& other) noexcept {
    QORHandle(std::move(other)).Swap(*this);
    return *this;
  }
  /// Holds `other`'s object asked for T (null when unsupported); releases the old one.
  template <class U>
  QORHandle& operator=(QORHandle<U> const& other) {
    QORHandle(other).Swap(*this);
    return *this;
  }
  /// Holds `object` asked for T (null when unsupported); releases the old one.
  template <class U>
  QORHandle& operator=(U* object) {
    QORHandle(object).Swap(*this);
    return *this;
  }
  /// Releases the object held; the handle becomes null.
  QORHandle& operator=(std::nullptr_t) noexcept {
    QORHandle().Swap(*this);
    return *this;
  }

  /// The interface, to call through. A null handle calls ThrowErrorNullVar,
  /// which raises QORHostError: the call does not go on.
  T* operator->() const {
    if (_p == nullptr) ThrowErrorNullVar(qor_handle_detail::NullHandleName<T>());
    return _p;
  }
  /// The interface; raises QORHostError for a null handle, as operator->.
  T& operator*() const { return *operator->(); }

  /// 1 for a null handle, 0 otherwise.
  int operator!() const noexcept { return _p == nullptr ? 1 : 0; }
  /// True when the handle is not null.
  explicit operator bool() const noexcept { return _p != nullptr; }

  /// 1 when the handle holds `object`. Identity comparisons: two pointers
  /// name the same object when their QORBaseUnknown sub-objects are the same.
  int operator==(QORBaseUnknown const* object) const noexcept { return Identity() == object ? 1 : 0; }
  /// 1 when the handle holds another object than `object`.
  int operator!=(QORBaseUnknown const* object) const noexcept { return Identity() != object ? 1 : 0; }
  /// 1 when both handles hold the same object (or both are null).
  template <class U>
  int operator==(QORHandle<U> const& other) const noexcept {
    return Identity() == other.Identity() ? 1 : 0;
  }
  /// 1 when the handles hold different objects.
  template <class U>
  int operator!=(QORHandle<U> const& other) const noexcept {
    return Identity() != other.Identity() ? 1 : 0;
  }

  /// The pointer, without a reference.
  T* GetPointer() const noexcept { return _p; }
  /// The object's identity, its QORBaseUnknown; no reference is taken.
  QORBaseUnknown* Identity() const noexcept { return _p; }

  /// Adopts a pointer that already carries a reference for the caller.
  void Attach(T* object) noexcept {
    QORHandle().Swap(*this);
    _p = object;
  }
  /// Gives up the pointer together with its reference.
  [[nodiscard]] T* Detach() noexcept {
    T* object = _p;
    _p = nullptr;
    return object;
  }
  /// Exchanges the objects of two handles; no reference changes.
  void Swap(QORHandle& other) noexcept { std::swap(_p, other._p); }

 private:
  template <class U>
  void Acquire(U* object) {
    if (object == nullptr) return;
    if constexpr (std::is_convertible_v<U*, T*>) {
      _p = object;
      _p->AddRef();
    } else {
      static_assert(qor_handle_detail::HasOwnInterfaceId<T>::value,
                    "QORHandle<T> asks the object for T by T's interface id, and this T has none of its own "
                    "(a class of several interfaces): declare one, or hold one of its interfaces");
      void* out = nullptr;
      QORBaseUnknown* base = object;
      if (QORSucceeded(base->QueryInterface(T::InterfaceId(), &out)) && out != nullptr) {
        _p = static_cast<T*>(out);
      }
    }
  }

  T* _p = nullptr;
};

/// A handle adopting a pointer that already carries the caller's reference.
template <class T>
[[nodiscard]] QORHandle<T> QORAdopt(T* object) noexcept {
  QORHandle<T> handle;
  handle.Attach(object);
  return handle;
}

/// A handle on any host object.
using QORBaseUnknown_var = QORHandle<QORBaseUnknown>;

/// A null QORBaseUnknown_var, to pass where a handle is wanted and none is meant.
inline QORBaseUnknown_var const NULL_var;
