// The host state singleton and its reset.
#include "qorsim/QORSimHost.h"

#include <utility>
#include <vector>

#include "QORFrmLayout.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QORSimHostState& QORSimHost::State() noexcept {
  static QORSimHostState state;
  return state;
}

namespace {
std::vector<QORBaseUnknown_var>& Kept() {
  static std::vector<QORBaseUnknown_var> kept;
  return kept;
}
}  // namespace

void QORSimHost::KeepUntilReset(QORBaseUnknown_var object) { Kept().push_back(std::move(object)); }

void QORSimHost::Reset() {
  State() = QORSimHostState{};
  QORSimJournal::Enable(false);
  QORSimJournal::Clear();
  QORSimJournal::ForgetObjects();
  QORSimFaults::Reset();
  // What dropping the state kept alive goes last; releasing one may keep more.
  while (!Kept().empty()) {
    std::vector<QORBaseUnknown_var> kept;
    kept.swap(Kept());
  }
}
