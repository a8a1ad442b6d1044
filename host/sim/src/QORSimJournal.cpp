// The journal's storage and argument formatting.
#include "qorsim/QORSimJournal.h"

#include <cstdio>

#include "QORBaseUnknown.h"

namespace {
std::vector<QORSimJournalEntry>& Storage() {
  static std::vector<QORSimJournalEntry> entries;
  return entries;
}

std::string Format(int digits, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
  return buffer;
}
}  // namespace

void QORSimJournal::Enable(bool on) noexcept { enabled_ = on; }
void QORSimJournal::Clear() { Storage().clear(); }
std::vector<QORSimJournalEntry> const& QORSimJournal::Entries() { return Storage(); }

std::vector<QORSimJournalEntry> QORSimJournal::EntriesOf(char const* service) {
  std::vector<QORSimJournalEntry> result;
  for (auto const& entry : Storage()) {
    if (entry.service == service) result.push_back(entry);
  }
  return result;
}

void QORSimJournal::Append(QORSimJournalEntry entry) { Storage().push_back(std::move(entry)); }

std::string QORSimJournal::Text(float value) { return Format(9, static_cast<double>(value)); }
std::string QORSimJournal::Text(double value) { return Format(17, value); }
std::string QORSimJournal::Text(int value) { return std::to_string(value); }
std::string QORSimJournal::Text(long value) { return std::to_string(value); }
std::string QORSimJournal::Text(unsigned value) { return std::to_string(value); }
std::string QORSimJournal::Text(unsigned char value) { return std::to_string(static_cast<unsigned>(value)); }
std::string QORSimJournal::Text(char const* value) { return value != nullptr ? value : "null"; }
std::string QORSimJournal::Text(std::string const& value) { return value; }
std::string QORSimJournal::Text(std::nullptr_t) { return "null"; }
std::string QORSimJournal::Text(QORBaseUnknown const* object) {
  return object != nullptr ? std::string(object->IsA()) : std::string("null");
}
