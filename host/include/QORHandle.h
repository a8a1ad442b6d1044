// QORHandle<T>: the host's interface handle (the `_var` types).
//
// A handle holds one pointer and one reference on it:
// - built from a pointer of T (or of a class derived from T), or copied: it
//   takes a reference;
// - built or assigned from a pointer or a handle of another interface: it asks
//   the object for T with QueryInterface and is null when T is unsupported;
// - assignment releases the old object and takes the new; destruction releases.
// Calling through a null handle calls ThrowErrorNullVar, which raises
// QORHostError; the call does not go on.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "QORBaseUnknown.h"
#include "QORHostError.h"

template <class T>
class QORHandle {
 public:
  using Interface = T;

  QORHandle() noexcept = default;
  QORHandle(std::nullptr_t) noexcept {}  // NOLINT(google-explicit-constructor)
  template <class U>
  QORHandle(U* object) {  // NOLINT(google-explicit-constructor)
    Acquire(object);
  }
  QORHandle(QORHandle const& other) noexcept : _p(other._p) {
    if (_p != nullptr) _p->AddRef();
  }
  QORHandle(QORHandle&& other) noexcept : _p(other._p) { other._p = nullptr; }
  template <class U>
  QORHandle(QORHandle<U> const& other) {  // NOLINT(google-explicit-constructor)
    Acquire(other.GetPointer());
  }
  ~QORHandle() {
    if (_p != nullptr) _p->Release();
  }

  QORHandle& operator=(QORHandle const& other) {
    QORHandle(other).Swap(*this);
    return *this;
  }
  QORHandle& operator=(QORHandle&& other) noexcept {
    QORHandle(std::move(other)).Swap(*this);
    return *this;
  }
  template <class U>
  QORHandle& operator=(QORHandle<U> const& other) {
    QORHandle(other).Swap(*this);
    return *this;
  }
  template <class U>
  QORHandle& operator=(U* object) {
    QORHandle(object).Swap(*this);
    return *this;
  }
  QORHandle& operator=(std::nullptr_t) noexcept {
    QORHandle().Swap(*this);
    return *this;
  }

  T* operator->() const {
    if (_p == nullptr) ThrowErrorNullVar(T::InterfaceName());
    return _p;
  }
  T& operator*() const { return *operator->(); }

  int operator!() const noexcept { return _p == nullptr ? 1 : 0; }
  explicit operator bool() const noexcept { return _p != nullptr; }

  // Identity comparisons: two pointers name the same object when their
  // QORBaseUnknown sub-objects are the same.
  int operator==(QORBaseUnknown const* object) const noexcept { return Identity() == object ? 1 : 0; }
  int operator!=(QORBaseUnknown const* object) const noexcept { return Identity() != object ? 1 : 0; }
  template <class U>
  int operator==(QORHandle<U> const& other) const noexcept {
    return Identity() == other.Identity() ? 1 : 0;
  }
  template <class U>
  int operator!=(QORHandle<U> const& other) const noexcept {
    return Identity() != other.Identity() ? 1 : 0;
  }

  // The pointer, without a reference.
  T* GetPointer() const noexcept { return _p; }
  QORBaseUnknown* Identity() const noexcept { return _p; }

  // Adopts a pointer that already carries a reference for the caller.
  void Attach(T* object) noexcept {
    QORHandle().Swap(*this);
    _p = object;
  }
  // Gives up the pointer together with its reference.
  [[nodiscard]] T* Detach() noexcept {
    T* object = _p;
    _p = nullptr;
    return object;
  }
  void Swap(QORHandle& other) noexcept { std::swap(_p, other._p); }

 private:
  template <class U>
  void Acquire(U* object) {
    if (object == nullptr) return;
    if constexpr (std::is_convertible_v<U*, T*>) {
      _p = object;
      _p->AddRef();
    } else {
      void* out = nullptr;
      QORBaseUnknown* base = object;
      if (QORSucceeded(base->QueryInterface(T::InterfaceId(), &out)) && out != nullptr) {
        _p = static_cast<T*>(out);
      }
    }
  }

  T* _p = nullptr;
};

// A handle adopting a pointer that already carries the caller's reference.
template <class T>
[[nodiscard]] QORHandle<T> QORAdopt(T* object) noexcept {
  QORHandle<T> handle;
  handle.Attach(object);
  return handle;
}

using QORBaseUnknown_var = QORHandle<QORBaseUnknown>;

inline QORBaseUnknown_var const NULL_var;
