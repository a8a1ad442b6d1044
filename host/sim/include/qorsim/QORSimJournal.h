// The journal of host calls: a record of which host services were called,
// in order, with their arguments as text.
//
// Every registered host service (QORSimFaults) is journaled: a service body
// records its call with its arguments; one that records nothing is recorded
// by name when it asks for its answer. QueryInterface is not journaled:
// every handle conversion makes one.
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

#include "QORHostExport.h"

class QORBaseUnknown;

struct QOR_HOST_API QORSimJournalEntry {
  std::string service;
  std::vector<std::string> args;
};

class QOR_HOST_API QORSimJournal {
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
    recorded_ = service;
  }

  // For the answer switch: `service` is answering; recorded by name unless
  // its body has just recorded it.
  static void Answering(char const* service) {
    if (enabled_) RecordAnswering(service);
  }

  // The name the journal gives `object` from now on (a scene's id, say).
  static void Name(QORBaseUnknown const* object, std::string name);
  // Forgets what the journal knows of an object that goes away.
  static void Forget(QORBaseUnknown const* object) {
    if (knowsObjects_) ForgetKnown(object);
  }
  // Forgets every name and number; the host's Reset does.
  static void ForgetObjects();

  // How arguments are written: numbers in full precision ("%.9g" for floats,
  // "%.17g" for doubles), objects by their name (Name) or else by their class
  // and the number of their first appearance in the journal
  // ("QORSimGphObject#2"), a null object as "null".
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
  static void ForgetKnown(QORBaseUnknown const* object);
  static void RecordAnswering(char const* service);
  // Defined once, in the host's library, for every module that records.
  static bool enabled_;
  static bool knowsObjects_;
  static char const* recorded_;  // the service recorded last, until it answers
};
