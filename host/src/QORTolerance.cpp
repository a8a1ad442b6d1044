// The host's tolerances: a default-constructed tolerance takes the host
// state's current values; an error it reports is recorded in the journal.
#include "QORMath.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"

// Every operation asks for its answer, so that the calls are counted; the
// values are the host state's, or what a test chose.
QORTolerance::QORTolerance() noexcept
    : _length(QORSimHost::State().tolerances.length),
      _snapGuard(QORSimHost::State().tolerances.heightSnapGuard),
      _error(QORSimHost::State().tolerances.reportsError) {
  static_cast<void>(QORSimFaults::Ask("QORTolerance"));
}

double QORTolerance::GetLengthTolerance() const noexcept {
  return QORSimAnsweredValue("GetLengthTolerance", 0.0, [this] { return _length; });
}
double QORTolerance::GetSnapGuard() const noexcept {
  return QORSimAnsweredValue("GetSnapGuard", 0.0, [this] { return _snapGuard; });
}
int QORTolerance::ReportsError() const noexcept {
  return QORSimAnsweredValue("ReportsError", 0, [this] { return _error ? 1 : 0; });
}

void QORToleranceError(QORTolerance const& tolerance) {
  double length = 0.0;
  double guard = 0.0;
  {
    QORSimFaults::Unarmed const own;  // the host's own reads, no calls of its caller's
    length = tolerance.GetLengthTolerance();
    guard = tolerance.GetSnapGuard();
  }
  QORSimJournal::Call("QORToleranceError", length, guard);
  QORSimAnsweredVoid("QORToleranceError", [] {});
}

QORTolerance const& QORGetDefaultTolerance() {
  static_cast<void>(QORSimFaults::Ask("QORGetDefaultTolerance"));
  // Refreshed on every call, so that it follows the host state's values; the
  // host's own construction is no call of its caller's.
  QORSimFaults::Unarmed const own;
  static QORTolerance tolerance;
  tolerance = QORTolerance();
  return tolerance;
}
