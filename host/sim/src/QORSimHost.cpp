// The host state singleton and its reset.
#include "qorsim/QORSimHost.h"

#include "QORFrmLayout.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QORSimHostState& QORSimHost::State() noexcept {
  static QORSimHostState state;
  return state;
}

void QORSimHost::Reset() {
  State() = QORSimHostState{};
  QORSimJournal::Enable(false);
  QORSimJournal::Clear();
  QORSimFaults::Reset();
}
