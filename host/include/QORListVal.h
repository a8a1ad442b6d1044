/// \file
/// QORListVal<T>: the host's value lists, 1-based, and the list types the
/// library uses.
///
/// Threading: a list is a plain value, one thread at a time; a list of handles
/// counts references and so belongs to the host's user-interface thread.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

#include "QORHandle.h"
#include "QORHostError.h"
#include "QORHostExport.h"
#include "QORString.h"

/// Raises QORHostError for a list read at `index` outside 1..`size`.
[[noreturn]] QOR_HOST_API void QORThrowListIndexError(int index, int size);

/// The host's value list, 1-based.
///
/// Positions run from 1 to Size(). Copies copy the elements (handles take a
/// reference). The first `InlineCount` elements are kept inline, so short
/// lists never touch the heap. Reading a position outside 1..Size() raises
/// QORHostError.
template <class T, int InlineCount = 8>
class QORListVal {
  static_assert(InlineCount > 0, "a list keeps at least one element inline");

 public:
  /// An empty list.
  QORListVal() noexcept = default;
  /// A list of copies of `other`'s elements.
  QORListVal(QORListVal const& other) {
    Reserve(other._size);
    for (int i = 0; i < other._size; ++i) new (Slot(i)) T(other.Data()[i]);
    _size = other._size;
  }
  /// Takes `other`'s elements over; `other` becomes empty.
  QORListVal(QORListVal&& other) noexcept(std::is_nothrow_move_constructible_v<T>) { StealFrom(other); }
  /// Replaces the elements by copies of `other`'s.
  QORListVal& operator=(QORListVal const& other) {
    if (this != &other) {
      QORListVal copy(other);
      *this = std::move(copy);
    }
    return *this;
  }
  /// Replaces the elements by `other`'s; `other` becomes empty.
  QORListVal& operator=(QORListVal&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (this != &other) {
      Destroy();
      StealFrom(other);
    }
    return *this;
  }
  ~QORListVal() { Destroy(); }

  /// The number of elements.
  int Size() const noexcept { return _size; }

  /// The element at `position`, from 1; QORHostError outside 1..Size().
  T& operator[](int position) {
    CheckPosition(position);
    return Data()[position - 1];
  }
  /// The element at `position`, from 1; QORHostError outside 1..Size().
  T const& operator[](int position) const {
    CheckPosition(position);
    return Data()[position - 1];
  }

  /// Appends a copy of `value` (which may be an element of this list).
  void Append(T const& value) {
    if (_size == _capacity) {
      T copy(value);  // value may live in this list
      Grow();
      new (Slot(_size)) T(std::move(copy));
    } else {
      new (Slot(_size)) T(value);
    }
    ++_size;
  }

  /// Position of the first element equal to `value` at or after `from`, 0 when absent.
  int Locate(T const& value, int from = 1) const {
    for (int i = (std::max)(from, 1); i <= _size; ++i) {  // parenthesised: <windows.h> may define max
      if (Data()[i - 1] == value) return i;
    }
    return 0;
  }

  /// Makes room for `count` elements with at most one allocation, so that a
  /// caller who knows the final size fills the list without regrowing it.
  void Reserve(int count) {
    if (count > _capacity) GrowTo(count > _capacity * 2 ? count : _capacity * 2);
  }

  /// Removes every element.
  void RemoveAll() noexcept {
    for (int i = 0; i < _size; ++i) Data()[i].~T();
    _size = 0;
  }

  /// The first element, for range-based loops.
  T* begin() noexcept { return Data(); }
  /// Past the last element.
  T* end() noexcept { return Data() + _size; }
  /// The first element, for range-based loops.
  T const* begin() const noexcept { return Data(); }
  /// Past the last element.
  T const* end() const noexcept { return Data() + _size; }

 private:
  T* Data() noexcept { return _heap != nullptr ? _heap : reinterpret_cast<T*>(_inlineSlots); }
  T const* Data() const noexcept { return _heap != nullptr ? _heap : reinterpret_cast<T const*>(_inlineSlots); }
  void* Slot(int i) noexcept { return Data() + i; }

  void CheckPosition(int position) const {
    if (position < 1 || position > _size) QORThrowListIndexError(position, _size);
  }

  void Grow() { GrowTo(_capacity * 2); }

  void GrowTo(int capacity) {
    T* heap = static_cast<T*>(::operator new(sizeof(T) * static_cast<std::size_t>(capacity)));
    for (int i = 0; i < _size; ++i) {
      new (heap + i) T(std::move(Data()[i]));
      Data()[i].~T();
    }
    if (_heap != nullptr) ::operator delete(_heap);
    _heap = heap;
    _capacity = capacity;
  }

  void Destroy() noexcept {
    RemoveAll();
    if (_heap != nullptr) ::operator delete(_heap);
    _heap = nullptr;
    _capacity = InlineCount;
  }

  void StealFrom(QORListVal& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
    if (other._heap != nullptr) {
      _heap = other._heap;
      _capacity = other._capacity;
      _size = other._size;
      other._heap = nullptr;
      other._capacity = InlineCount;
      other._size = 0;
      return;
    }
    for (int i = 0; i < other._size; ++i) new (Slot(i)) T(std::move(other.Data()[i]));
    _size = other._size;
    other.RemoveAll();
  }

  alignas(T) unsigned char _inlineSlots[sizeof(T) * InlineCount];
  T* _heap = nullptr;
  int _size = 0;
  int _capacity = InlineCount;
};

/// A list of object handles.
using QORListValQORBaseUnknown_var = QORListVal<QORBaseUnknown_var>;
/// A list of strings.
using QORListValQORString = QORListVal<QORString>;
/// A flat list of doubles (a route's coordinates as X, Y pairs, for instance).
using QORRawColldouble = QORListVal<double, 16>;
