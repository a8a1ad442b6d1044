/*
 * Each QOR_HOST_SERVICE entry of the included table becomes one ServiceRow, built on the first
 * call of HostServiceRows and kept until the program ends, so the reference and pointers handed
 * out stay good. FindHostService scans the same rows in order and returns the first match.
 */
#include "HostServiceTable.h"

#include <string_view>

namespace replay {
namespace {

// "@a b c[]" gives Object, Plain, List. Doubled spaces add no slot, and a bare "[]" counts as
// Plain because a list needs a name before its brackets.
std::vector<SlotKind> Slots(std::string_view names) {
  std::vector<SlotKind> slots;
  while (!names.empty()) {
    std::size_t const end = names.find(' ');
    std::string_view const name = names.substr(0, end);
    if (!name.empty()) {
      // A list's elements may be objects ("@connections[]"): a list still.
      bool const list = name.size() > 2 && name.substr(name.size() - 2) == "[]";
      if (list) {
        slots.push_back(SlotKind::List);
      } else {
        slots.push_back(name.front() == '@' ? SlotKind::Object : SlotKind::Plain);
      }
    }
    names = end == std::string_view::npos ? std::string_view() : names.substr(end + 1);
  }
  return slots;
}

ServiceRow Row(std::string_view name, ServiceKind kind, std::string_view raises, std::string_view inputs,
               std::string_view outputs) {
  return ServiceRow{name, kind, raises != "Never", Slots(inputs), Slots(outputs)};
}

}  // namespace

std::vector<ServiceRow> const& HostServiceRows() {
  static std::vector<ServiceRow> const rows = {
#define QOR_HOST_SERVICE(id, name, kind, after, raises, caller, inputs, outputs) \
  Row(name, ServiceKind::kind, #raises, inputs, outputs),
#include "QORHostServices.def"
  };
  return rows;
}

ServiceRow const* FindHostService(std::string_view name) {
  for (ServiceRow const& row : HostServiceRows()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

}  // namespace replay
