// The host services' table (QORHostServices.def) as the capture's reader and
// the host that answers from a capture see it: each row's name, kind, whether
// it may raise, and the kinds of its inputs and outputs in order. A row added
// to the table is read here with no code of its own.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace replay {

// What one named value of a row is: "@name" an object, "name[]" a list,
// anything else a plain value (a number, or a text such as a class name).
enum class SlotKind { Object, List, Plain };

// Void: no result (a setter); its outputs are all it answers.
enum class ServiceKind { Status, Value, Object, Void };

struct ServiceRow {
  std::string_view name;
  ServiceKind kind = ServiceKind::Status;
  bool mayRaise = true;
  std::vector<SlotKind> inputs;
  std::vector<SlotKind> outputs;  // for a Value or an Object, the result is the first
};

// Every row, in the table's order.
std::vector<ServiceRow> const& HostServiceRows();

// The row of that name, or null.
ServiceRow const* FindHostService(std::string_view name);

}  // namespace replay
