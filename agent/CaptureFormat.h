// How a capture keeps a recorded public call: a run of fixed-size records,
// which its JSON Lines writer turns into one line. Objects are kept by their
// addresses: the writer numbers them, over the calls it writes, so that the
// recorder keeps no table of ids that a long session would grow. Internal to
// the agent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "CaptureRecords.h"

namespace capture_records {

enum class RecordTag : std::uint8_t {
  Number,   // `number`
  Object,   // `number` holds the object's address (its bytes), null for none
  List,     // a list starts: `code` its number of elements, whose values follow
  ListEnd,  // the list ends: `code` 1 when it was cut at kMaxListElements
  Text,     // `code` the characters in `number` (up to 8), kNullText for a null text
  Call,     // a host call starts: `code` the HostService
  End,      // the host call returned: `code` its status
  Raised,   // the host's error came through the call or operation running
};

struct Record {
  RecordTag tag = RecordTag::Number;
  Part part = Part::Argument;
  std::uint32_t code = 0;
  double number = 0.0;
};

// A text longer than this is cut: class names and the like are short.
constexpr std::size_t kMaxTextLength = 256;
constexpr std::uint32_t kNullText = 0xFFFFFFFFu;

struct CapturedEvent {
  std::uint64_t sequence = 0;   // from 1, in the order the calls were made
  void const* agent = nullptr;  // the agent, by its address
  Operation operation = Operation::Construct;
  bool incomplete = false;  // a record found no room and was left out
  std::vector<Record> records;
};

// The capture's kept events, oldest first.
TOLVARIN_LOCAL void ForEachKeptEvent(QORLinkAgentCapture const& capture, void (*visit)(CapturedEvent const&, void*),
                                     void* context);

}  // namespace capture_records
