// The journal's storage and argument formatting.
#include "qorsim/QORSimJournal.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "QORBaseUnknown.h"

namespace {
// Held in a function-local static, so it is constructed on first use and does not depend on the
// initialization order of other translation units.
std::vector<QORSimJournalEntry>& Storage() {
  static std::vector<QORSimJournalEntry> entries;
  return entries;
}

// Objects are keyed by raw address and no reference is taken. An entry must be erased when its
// object goes, or a new object placed at the same address would inherit the old name or number.
struct Known {
  std::map<QORBaseUnknown const*, std::string> names;
  std::map<QORBaseUnknown const*, long> numbers;
  // ForgetKnown leaves this counter alone, so a number is not handed out twice: with #1 and #2
  // given and #1 forgotten, the next object of that class becomes #3. ForgetObjects starts the
  // count again.
  std::map<std::string, long> lastNumberOfClass;
};

Known& Objects() {
  static Known known;
  return known;
}

std::string Format(int digits, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}
}  // namespace

bool QORSimJournal::enabled_ = false;
bool QORSimJournal::knowsObjects_ = false;
char const* QORSimJournal::recorded_ = nullptr;

void QORSimJournal::Enable(bool on) noexcept { enabled_ = on; }
void QORSimJournal::Clear() {
  Storage().clear();
  recorded_ = nullptr;
}

void QORSimJournal::RecordAnswering(char const* service) {
  char const* const recorded = recorded_;
  // The mark serves one answer only. It is cleared before the comparison, so a second answer by
  // the same service, with no new mark set, gets its own entry.
  recorded_ = nullptr;
  // The text is compared, not the pointers, because equal literals may have different addresses. A
  // match means the call is not entered a second time.
  if (recorded != nullptr && std::strcmp(recorded, service) == 0) return;
  if (std::strcmp(service, "QueryInterface") == 0) return;
  Append(QORSimJournalEntry{service, {}});
}

void QORSimJournal::Name(QORBaseUnknown const* object, std::string name) {
  if (object == nullptr) return;
  Objects().names[object] = std::move(name);
  knowsObjects_ = true;
}

void QORSimJournal::ForgetKnown(QORBaseUnknown const* object) {
  Known& known = Objects();
  known.names.erase(object);
  known.numbers.erase(object);
}

void QORSimJournal::ForgetObjects() {
  Objects() = Known{};
  knowsObjects_ = false;
}
std::vector<QORSimJournalEntry> const& QORSimJournal::Entries() { return Storage(); }

std::vector<QORSimJournalEntry> QORSimJournal::EntriesOf(char const* service) {
  std::vector<QORSimJournalEntry> result;
  for (auto const& entry : Storage()) {
    if (entry.service == service) result.push_back(entry);
  }
  return result;
}

void QORSimJournal::Append(QORSimJournalEntry entry) { Storage().push_back(std::move(entry)); }

// Nine significant digits for a float and seventeen for a double are enough to read the same value
// back, so different values give different texts: 0.1f becomes 0.100000001.
std::string QORSimJournal::Text(float value) { return Format(9, static_cast<double>(value)); }
std::string QORSimJournal::Text(double value) { return Format(17, value); }
std::string QORSimJournal::Text(int value) { return std::to_string(value); }
std::string QORSimJournal::Text(long value) { return std::to_string(value); }
std::string QORSimJournal::Text(unsigned value) { return std::to_string(value); }
std::string QORSimJournal::Text(unsigned char value) { return std::to_string(static_cast<unsigned>(value)); }
std::string QORSimJournal::Text(char const* value) { return value != nullptr ? value : "null"; }
std::string QORSimJournal::Text(std::string const& value) { return value; }
std::string QORSimJournal::Text(std::nullptr_t) { return "null"; }
// A name given through Name wins. Otherwise the object gets its class name and a number on first
// sight and keeps it, so the text depends on the order in which objects are first formatted.
std::string QORSimJournal::Text(QORBaseUnknown const* object) {
  if (object == nullptr) return "null";
  Known& known = Objects();
  knowsObjects_ = true;
  auto const named = known.names.find(object);
  if (named != known.names.end()) return named->second;
  std::string const className = object->IsA();
  auto numbered = known.numbers.find(object);
  if (numbered == known.numbers.end()) {
    // A class not seen before starts at 0 in the map and is incremented before use, so its first
    // object ends in #1.
    numbered = known.numbers.emplace(object, ++known.lastNumberOfClass[className]).first;
  }
  return className + "#" + std::to_string(numbered->second);
}
