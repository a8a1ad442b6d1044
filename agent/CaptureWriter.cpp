// The capture's JSON Lines writer: a header line, then one line per kept
// public call with the host calls inside it (docs/capture-format.md).
// Relies on nothing of the host.
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "CaptureFormat.h"
#include "QORLinkAgentCapture.h"

namespace capture_records {
namespace {

constexpr int kFormatVersion = 2;

// The ids of the objects the written calls name, by address: from 1, in the
// order the file first names them (an event's agent before its values).
class ObjectIds {
 public:
  std::uint32_t IdOf(void const* object) {
    if (object == nullptr) return 0;
    auto const found = _ids.emplace(object, _next);
    if (found.second) ++_next;
    return found.first->second;
  }

 private:
  std::unordered_map<void const*, std::uint32_t> _ids;
  std::uint32_t _next = 1;
};

constexpr char const* kServiceNames[] = {
#define QOR_HOST_SERVICE(id, name, kind, after, raises, caller, inputs, outputs) name,
#include "QORHostServices.def"
};

constexpr char const* kOperationNames[] = {
#define QOR_CAPTURE_OPERATION(name) #name,
#include "QORCaptureOperations.def"
};

char const* OperationName(Operation operation) { return kOperationNames[static_cast<std::size_t>(operation)]; }

// A text that reads back as the same double, whatever the host's locale;
// JSON has no NaN or infinity, which are written as strings.
void AppendNumber(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
    return;
  }
  if (std::isinf(value)) {
    out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
    return;
  }
  char buffer[40];
  if (std::fabs(value) < 1e15 && std::equal_to<double>{}(std::trunc(value), value)) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);  // a whole number, as such
    out += buffer;
    return;
  }
  // Seventeen significant digits read back as the same double, always.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  // The host's locale may write the decimal point as another character.
  char const point = *std::localeconv()->decimal_point;
  for (char* c = buffer; *c != '\0'; ++c) {
    if (*c == point) *c = '.';
  }
  out += buffer;
}

void AppendText(std::string& out, std::string const& text) {
  out += '"';
  for (char const c : text) {
    auto const byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      // Class names are ASCII; anything else is kept as its byte's code.
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(byte));
      out += buffer;
    } else {
      out += c;
    }
  }
  out += '"';
}

// A value goes after a comma unless it opens its array.
void Separate(std::string& array) {
  if (!array.empty() && array.back() != '[') array += ',';
}

// Writes one event's records as the fields of its line: the arguments, the
// host calls (each with its inputs and outputs), the result.
class EventWriter {
 public:
  EventWriter(std::string& out, ObjectIds& ids) : _out(out), _ids(ids) {}

  void Write(CapturedEvent const& event) {
    std::uint32_t const agent = _ids.IdOf(event.agent);
    for (Record const& record : event.records) Take(record);
    CloseCall(false);
    _out += "{\"event\":" + std::to_string(event.sequence) + ",\"agent\":" + std::to_string(agent) +
            ",\"operation\":\"" + OperationName(event.operation) + "\",\"arguments\":[" + _arguments + "],\"calls\":[" +
            _calls + "],\"result\":[" + _result + "]";
    if (_raised) _out += ",\"raised\":true";
    if (event.incomplete) _out += ",\"incomplete\":true";
    _out += "}\n";
  }

 private:
  void Take(Record const& record) {
    switch (record.tag) {
      case RecordTag::Call: OpenCall(static_cast<HostService>(record.code)); return;
      case RecordTag::End:
        _status = static_cast<std::int32_t>(record.code);
        CloseCall(false);
        return;
      case RecordTag::Raised:
        if (_inCall) {
          CloseCall(true);
        } else {
          _raised = true;
        }
        return;
      default: break;
    }
    std::string& array = ArrayOf(record.part);
    switch (record.tag) {
      case RecordTag::Number:
        Separate(array);
        AppendNumber(array, record.number);
        break;
      case RecordTag::Object: {
        void const* object = nullptr;
        std::memcpy(&object, &record.number, sizeof(object));
        std::uint32_t const id = _ids.IdOf(object);
        Separate(array);
        array += id == 0 ? std::string("null") : "{\"object\":" + std::to_string(id) + "}";
        break;
      }
      case RecordTag::List:
        Separate(array);
        array += '[';
        break;
      case RecordTag::ListEnd: array += record.code != 0 ? std::string(",\"cut\"]") : std::string("]"); break;
      case RecordTag::Text: TakeText(array, record); break;
      default: break;
    }
  }

  std::string& ArrayOf(Part part) {
    switch (part) {
      case Part::Argument: return _arguments;
      case Part::Result: return _result;
      case Part::In: return _in;
      case Part::Out: return _outputs;
    }
    return _arguments;
  }

  void TakeText(std::string& array, Record const& record) {
    if (record.code == kNullText) {
      Separate(array);
      array += "null";
      return;
    }
    char chunk[sizeof(double)];
    std::memcpy(chunk, &record.number, sizeof chunk);
    _text.append(chunk, record.code);
    if (record.code == sizeof(double)) return;  // more follows
    Separate(array);
    AppendText(array, _text);
    _text.clear();
  }

  void OpenCall(HostService service) {
    CloseCall(false);
    _service = service;
    _inCall = true;
    _status = 0;
  }

  void CloseCall(bool raised) {
    if (!_inCall) return;
    Separate(_calls);
    _calls += "{\"service\":\"";
    _calls += kServiceNames[static_cast<std::size_t>(_service)];
    _calls += "\",\"in\":[" + _in + "],\"out\":[" + _outputs + "]";
    if (raised) {
      _calls += ",\"raised\":true";
    } else if (KindOf(_service) == ServiceKind::Status) {
      _calls += ",\"status\":" + std::to_string(_status);
    }
    _calls += '}';
    _in.clear();
    _outputs.clear();
    _inCall = false;
  }

  std::string& _out;
  ObjectIds& _ids;
  std::string _arguments;
  std::string _calls;
  std::string _result;
  std::string _in;
  std::string _outputs;
  std::string _text;
  bool _inCall = false;
  bool _raised = false;
  HostService _service = HostService::GetSnapGrid;
  std::int32_t _status = 0;
};

}  // namespace

std::string JsonLines(QORLinkAgentCapture const& capture) {
  std::string out = "{\"format\":\"tolvarin-capture\",\"version\":" + std::to_string(kFormatVersion) +
                    ",\"kept\":" + std::to_string(capture.KeptEvents()) +
                    ",\"recorded\":" + std::to_string(capture.RecordedEvents()) + "}\n";
  struct Writing {
    std::string& out;
    ObjectIds ids;
  } writing{out, {}};
  ForEachKeptEvent(
      capture,
      [](CapturedEvent const& event, void* context) {
        auto& w = *static_cast<Writing*>(context);
        EventWriter(w.out, w.ids).Write(event);
      },
      &writing);
  return out;
}

}  // namespace capture_records

HRESULT QORLinkAgentCapture::WriteJsonLines(void (*write)(char const* text, std::size_t size, void* context),
                                            void* context) const {
  if (write == nullptr) return E_INVALIDARG;
  std::string text;
  try {
    text = capture_records::JsonLines(*this);
  } catch (...) {
    return E_OUTOFMEMORY;
  }
  write(text.data(), text.size(), context);
  return S_OK;
}

HRESULT QORLinkAgentCapture::WriteJsonLines(char const* path) const {
  if (path == nullptr) return E_INVALIDARG;
  std::string text;
  try {
    text = capture_records::JsonLines(*this);
  } catch (...) {
    return E_FAIL;  // no room for the text: nothing is written
  }
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return E_FAIL;
  bool const written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  bool const closed = std::fclose(file) == 0;
  return written && closed ? S_OK : E_FAIL;
}
