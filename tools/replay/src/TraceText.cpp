#include "TraceText.h"

#include <algorithm>
#include <utility>

namespace replay {
namespace {

struct ElidedList {
  char const* full;
  char const* kept;
  char const* added;
};

constexpr ElidedList kElided[] = {{"points", "pointsKept", "pointsAdded"},
                                  {"orthoMode", "orthoModeKept", "orthoModeAdded"}};

OrderedJson const* ListIn(OrderedJson const* preview, char const* key) {
  if (preview == nullptr || !preview->is_object() || !preview->contains(key)) return nullptr;
  OrderedJson const& list = preview->at(key);
  return list.is_array() ? &list : nullptr;
}

std::size_t CommonPrefix(OrderedJson const& a, OrderedJson const& b) {
  std::size_t const n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The preview with one list replaced by its kept count and added tail, the
// keys in their places.
OrderedJson Elide(OrderedJson const& preview, ElidedList const& names, std::size_t kept) {
  OrderedJson out = OrderedJson::object();
  for (auto const& [key, value] : preview.items()) {
    if (key != names.full) {
      out[key] = value;
      continue;
    }
    out[names.kept] = kept;
    out[names.added] = OrderedJson(value.begin() + static_cast<std::ptrdiff_t>(kept), value.end());
  }
  return out;
}

}  // namespace

void PreviewElision::Apply(OrderedJson& line) {
  if (!line.is_object() || !line.contains("preview")) {
    _previous = nullptr;
    return;
  }
  OrderedJson& preview = line["preview"];
  // The full preview moves out, and is copied back only into a line that
  // keeps nothing: the usual short preview.
  OrderedJson full = std::move(preview);
  OrderedJson written;
  for (ElidedList const& names : kElided) {
    OrderedJson const& from = written.is_null() ? full : written;
    OrderedJson const* now = ListIn(&from, names.full);
    OrderedJson const* then = ListIn(&_previous, names.full);
    if (now == nullptr || then == nullptr) continue;
    std::size_t const kept = CommonPrefix(*now, *then);
    if (kept >= kKeptPointsElided) written = Elide(from, names, kept);
  }
  preview = written.is_null() ? full : std::move(written);
  _previous = std::move(full);
}

std::string TraceJsonl(Trace const& trace) {
  std::string text;
  for (TraceStep const& step : trace.steps) text += DumpLine(step.line) + "\n";
  return text;
}

}  // namespace replay
