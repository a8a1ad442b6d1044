// The host's 2D line: setting it through two points.
#include "QORMath.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

// Stores a, the vector from a to b and its inverse squared length: (1,1) to (4,5) gives 3, 4 and
// 0.04. A zero or non-finite squared length returns E_FAIL with the line unchanged.
HRESULT QORMathLine2D::Set(QORMathPoint2D const& a, QORMathPoint2D const& b) noexcept {
  QORSimJournal::Call("QORMathLine2D::Set", a.GetX(), a.GetY(), b.GetX(), b.GetY());
  return QORSimAnswered("QORMathLine2D::Set", [&] {
    double const dx = b.GetX() - a.GetX();
    double const dy = b.GetY() - a.GetY();
    double const squared = dx * dx + dy * dy;
    if (!(squared > 0.0) || !std::isfinite(squared)) return E_FAIL;
    _a = a;
    _dx = dx;
    _dy = dy;
    _inverseSquared = 1.0 / squared;
    return S_OK;
  });
}
