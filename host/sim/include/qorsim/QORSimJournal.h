// The journal of host calls: a record of which host services were called,
// in order, with their arguments as text.
//
// Off unless a test turns it on; when off, recording costs one test of a flag
// and formats nothing.
//
// A service with two forms names the form: "GetPositionSnapToGrid(limits)"
// and "GetPositionSnapToGrid(pointers)" (a pointer as "null" or "set"); both
// round to the host state's grid pitch.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class QORBaseUnknown;

struct QORSimJournalEntry {
  std::string service;
  std::vector<std::string> args;
};

class QORSimJournal {
 public:
  static void Enable(bool on) noexcept;
  static bool IsEnabled() noexcept { return enabled_; }
  static void Clear();
  static std::vector<QORSimJournalEntry> const& Entries();
  // Entries of one service, in call order.
  static std::vector<QORSimJournalEntry> EntriesOf(char const* service);

  template <class... Args>
  static void Call(char const* service, Args const&... args) {
    if (!enabled_) return;
    QORSimJournalEntry entry{service, {}};
    (entry.args.push_back(Text(args)), ...);
    Append(std::move(entry));
  }

  // How arguments are written: numbers in full precision ("%.9g" for floats,
  // "%.17g" for doubles), pointers and handles as "null" or the class name.
  static std::string Text(float value);
  static std::string Text(double value);
  static std::string Text(int value);
  static std::string Text(long value);
  static std::string Text(unsigned value);
  static std::string Text(unsigned char value);
  static std::string Text(char const* value);
  static std::string Text(std::string const& value);
  static std::string Text(std::nullptr_t);
  static std::string Text(QORBaseUnknown const* object);
  template <class T>
  static std::string Text(T* object) {
    return Text(static_cast<QORBaseUnknown const*>(object));
  }
  template <class H, class = decltype(std::declval<H const&>().GetPointer())>
  static std::string Text(H const& handle) {
    return Text(static_cast<QORBaseUnknown const*>(handle.GetPointer()));
  }

 private:
  static void Append(QORSimJournalEntry entry);
  static inline bool enabled_ = false;
};
