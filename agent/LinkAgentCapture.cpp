// The capture: a ring of recorded public calls, each a run of fixed-size
// records, objects kept by their addresses (the writer numbers them). Relies
// on nothing of the host beyond the objects' identity.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "CaptureFormat.h"
#include "CaptureRecords.h"
#include "QORLinkAgentCapture.h"
#include "QORRFLPLMLinkAgentObject.h"

class QORLinkAgentCaptureAccess {
 public:
  static capture_records::Recorder& RecorderOf(QORLinkAgentCapture const& capture);
};

namespace capture_records {

Recorder* active_recorder = nullptr;
bool recording = false;

namespace {

// Where an attached agent holds its capture, so that a capture that goes
// first leaves none holding it. A type of this file's own: a list of it is
// no part of the library's interface.
struct Holder {
  QORLinkAgentCapture** slot;
};

// The capture the agents constructed now are attached to (Recording).
QORLinkAgentCapture* capture_for_new_agents = nullptr;

}  // namespace

QORLinkAgentCapture* CaptureForNewAgents() noexcept { return capture_for_new_agents; }

class Recorder {
 public:
  Recorder(std::size_t events, std::size_t recordsPerEvent) : _capacity(events), _recordsPerEvent(recordsPerEvent) {
    if (_capacity == 0) return;
    _ring.resize(_capacity);
    for (CapturedEvent& event : _ring) event.records.reserve(_recordsPerEvent);
  }

  // False, and nothing recorded, when there is no room for the event. No
  // recording throws: the agent raises nothing of its own, and records in
  // its destructors.
  bool StartEvent(void const* agent, Operation operation) noexcept {
    CapturedEvent* event = nullptr;
    try {
      if (_capacity == 0) {
        event = &_ring.emplace_back();
        event->records.reserve(_recordsPerEvent);
      } else {
        event = &_ring[static_cast<std::size_t>(_recorded % _capacity)];
        event->records.clear();
      }
    } catch (...) {
      return false;
    }
    event->incomplete = false;
    event->sequence = ++_recorded;
    _current = event;
    event->agent = agent;
    event->operation = operation;
    return true;
  }

  // A record that finds no room is left out, and the event says so.
  void Add(Record const& record) noexcept {
    if (_current->incomplete) return;
    try {
      _current->records.push_back(record);
    } catch (...) {
      _current->incomplete = true;
    }
  }

  void Clear() noexcept {
    _recorded = 0;
    if (_capacity == 0) {
      _ring.clear();
      return;
    }
    for (CapturedEvent& event : _ring) {
      event.records.clear();
      event.sequence = 0;
    }
  }

  std::uint64_t Recorded() const noexcept { return _recorded; }
  std::size_t Kept() const noexcept {
    if (_capacity == 0) return _ring.size();
    return _recorded < _capacity ? static_cast<std::size_t>(_recorded) : _capacity;
  }

  // The kept events, oldest first.
  template <class Visit>
  void ForEachKept(Visit&& visit) const {
    std::size_t const kept = Kept();
    std::size_t const first =
        _capacity == 0 || _recorded <= _capacity ? 0 : static_cast<std::size_t>(_recorded % _capacity);
    for (std::size_t i = 0; i < kept; ++i) visit(_ring[(first + i) % _ring.size()]);
  }

  std::vector<Holder> holders;

 private:
  std::size_t _capacity;
  std::size_t _recordsPerEvent;
  std::vector<CapturedEvent> _ring;
  std::uint64_t _recorded = 0;
  CapturedEvent* _current = nullptr;
};

void BeginCall(Recorder& recorder, HostService service) {
  Record record;
  record.tag = RecordTag::Call;
  record.code = static_cast<std::uint32_t>(service);
  recorder.Add(record);
}

void EndCall(Recorder& recorder, std::int32_t status) {
  Record record;
  record.tag = RecordTag::End;
  record.code = static_cast<std::uint32_t>(status);
  recorder.Add(record);
}

void RaisedThrough(Recorder& recorder) {
  Record record;
  record.tag = RecordTag::Raised;
  recorder.Add(record);
}

void Number(Recorder& recorder, Part part, double value) {
  Record record;
  record.tag = RecordTag::Number;
  record.part = part;
  record.number = value;
  recorder.Add(record);
}

void Object(Recorder& recorder, Part part, void const* object) {
  Record record;
  record.tag = RecordTag::Object;
  record.part = part;
  static_assert(sizeof(object) <= sizeof(record.number), "an address fits a record's number");
  std::memcpy(&record.number, &object, sizeof(object));
  recorder.Add(record);
}

void ListStart(Recorder& recorder, Part part, int size) {
  Record record;
  record.tag = RecordTag::List;
  record.part = part;
  record.code = static_cast<std::uint32_t>(size < 0 ? 0 : size);
  recorder.Add(record);
}

void ListEnd(Recorder& recorder, Part part, bool cut) {
  Record record;
  record.tag = RecordTag::ListEnd;
  record.part = part;
  record.code = cut ? 1 : 0;
  recorder.Add(record);
}

void Text(Recorder& recorder, Part part, char const* text) {
  Record record;
  record.tag = RecordTag::Text;
  record.part = part;
  if (text == nullptr) {
    record.code = kNullText;
    recorder.Add(record);
    return;
  }
  // Eight characters a record; the last one holds fewer.
  std::size_t const length = std::strlen(text) < kMaxTextLength ? std::strlen(text) : kMaxTextLength;
  std::size_t done = 0;
  do {
    std::size_t const chunk = length - done < sizeof(double) ? length - done : sizeof(double);
    record.code = static_cast<std::uint32_t>(chunk);
    record.number = 0.0;
    std::memcpy(&record.number, text + done, chunk);
    recorder.Add(record);
    done += chunk;
  } while (done < length);
  if (length > 0 && length % sizeof(double) == 0) {
    // A text whose last record is full ends with an empty one; an empty
    // text is its one empty record already.
    record.code = 0;
    record.number = 0.0;
    recorder.Add(record);
  }
}

void OperationRecord::Start(QORLinkAgentCapture& capture, QORRFLPLMLinkAgentObject const* agent, Operation operation) {
  // An operation the agent calls from inside another (the angled detection
  // sets the routing options) belongs to the outer one.
  if (active_recorder != nullptr) return;
  Recorder& recorder = QORLinkAgentCaptureAccess::RecorderOf(capture);
  if (!recorder.StartEvent(agent, operation)) return;
  _recorder = &recorder;
  _previous = active_recorder;
  _uncaught = std::uncaught_exceptions();
  active_recorder = _recorder;
  recording = true;
}

void OperationRecord::Finish(bool raised) {
  if (raised) RaisedThrough(*_recorder);
  active_recorder = _previous;
  recording = _previous != nullptr;
}

void ForEachKeptEvent(QORLinkAgentCapture const& capture, void (*visit)(CapturedEvent const&, void*), void* context) {
  QORLinkAgentCaptureAccess::RecorderOf(capture).ForEachKept(
      [&](CapturedEvent const& event) { visit(event, context); });
}

}  // namespace capture_records

struct QORLinkAgentCapture::Impl {
  Impl(std::size_t events, std::size_t recordsPerEvent) : recorder(events, recordsPerEvent) {}
  capture_records::Recorder recorder;
};

capture_records::Recorder& QORLinkAgentCaptureAccess::RecorderOf(QORLinkAgentCapture const& capture) {
  return capture._impl->recorder;
}

QORLinkAgentCapture::QORLinkAgentCapture(std::size_t events, std::size_t recordsPerEvent)
    : _impl(new Impl(events, recordsPerEvent)) {}

QORLinkAgentCapture::~QORLinkAgentCapture() {
  for (capture_records::Holder const& holder : _impl->recorder.holders) *holder.slot = nullptr;
  delete _impl;
}

void QORLinkAgentCapture::Attach(QORRFLPLMLinkAgentObject& agent) noexcept {
  if (agent._Capture == this) return;
  if (agent._Capture != nullptr) agent._Capture->Detach(agent);
  try {
    _impl->recorder.holders.push_back(capture_records::Holder{&agent._Capture});
  } catch (...) {
    return;  // no room to note it: the agent goes unrecorded rather than the host failing
  }
  agent._Capture = this;
}

void QORLinkAgentCapture::Detach(QORRFLPLMLinkAgentObject& agent) noexcept {
  std::vector<capture_records::Holder>& holders = _impl->recorder.holders;
  for (auto it = holders.begin(); it != holders.end(); ++it) {
    if (it->slot == &agent._Capture) {
      holders.erase(it);
      break;
    }
  }
  if (agent._Capture == this) agent._Capture = nullptr;
}

QORLinkAgentCapture::Recording::Recording(QORLinkAgentCapture& capture) noexcept
    : _previous(capture_records::capture_for_new_agents) {
  capture_records::capture_for_new_agents = &capture;
}

QORLinkAgentCapture::Recording::~Recording() { capture_records::capture_for_new_agents = _previous; }

std::size_t QORLinkAgentCapture::KeptEvents() const noexcept { return _impl->recorder.Kept(); }

std::uint64_t QORLinkAgentCapture::RecordedEvents() const noexcept { return _impl->recorder.Recorded(); }

void QORLinkAgentCapture::Clear() noexcept { _impl->recorder.Clear(); }
