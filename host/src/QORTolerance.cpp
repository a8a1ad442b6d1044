// The host's tolerances: a default-constructed tolerance takes the host
// state's current values; an error it reports is recorded in the journal.
#include "QORMath.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"

QORTolerance::QORTolerance() noexcept
    : _length(QORSimHost::State().tolerances.length),
      _snapGuard(QORSimHost::State().tolerances.heightSnapGuard),
      _error(QORSimHost::State().tolerances.reportsError) {}

double QORTolerance::GetLengthTolerance() const noexcept { return _length; }
double QORTolerance::GetSnapGuard() const noexcept { return _snapGuard; }
int QORTolerance::ReportsError() const noexcept { return _error ? 1 : 0; }

void QORToleranceError(QORTolerance const& tolerance) {
  QORSimJournal::Call("QORToleranceError", tolerance.GetLengthTolerance(), tolerance.GetSnapGuard());
}

QORTolerance const& QORGetDefaultTolerance() {
  // Refreshed on every call, so that it follows the host state's values.
  static QORTolerance tolerance;
  tolerance = QORTolerance();
  return tolerance;
}
