// How a route leaves a schematic port, from the simulated diagram port's data:
// whether the editor manages the orientation, and the axis a route takes from
// the port towards a point.
#include "QORSchSymbolModelServices.h"

#include <cmath>

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimSchematic.h"

namespace {
// Both methods cast the port handle to the simulated port and work from its stored data; a failed
// cast gives 0 from the first and E_INVALIDARG from the second. The direction depends on the port
// and the point alone: the connections and the other port only reach the journal there.
QORSimDifPort* SimPort(QORIDifPort_var const& port) { return dynamic_cast<QORSimDifPort*>(port.GetPointer()); }
}  // namespace

int QORSchSymbolModelServices::IsRouteExtremityOrientationToBeManaged(QORIDifPort_var port,
                                                                      QORListValQORBaseUnknown_var connections) {
  QORSimJournal::Call("IsRouteExtremityOrientationToBeManaged", port, connections.Size());
  return QORSimAnsweredValue("IsRouteExtremityOrientationToBeManaged", 0, [&] {
    QORSimDifPort const* sim = SimPort(port);
    // An empty connection list gives 0 whatever the port's own setting says.
    if (sim == nullptr || connections.Size() == 0) return 0;
    return sim->manageRouteExtremityOrientation;
  });
}

HRESULT QORSchSymbolModelServices::GetOrientationAtRouteExtremityJunction(QORListValQORBaseUnknown_var connections,
                                                                          QORIDifPort_var port,
                                                                          QORIDifPort_var otherPort,
                                                                          QORMathPoint2D const& point,
                                                                          double& orientationX, double& orientationY) {
  QORSimJournal::Call("GetOrientationAtRouteExtremityJunction", connections.Size(), port, otherPort, point.GetX(),
                      point.GetY());
  auto const work = [&] {
    QORSimDifPort const* sim = SimPort(port);
    if (sim == nullptr) return E_INVALIDARG;
    double const dx = point.GetX() - sim->position.GetX();
    double const dy = point.GetY() - sim->position.GetY();
    // A point exactly on the port favours no axis, so the port's stored orientation is handed out
    // as it is.
    if (dx == 0.0 && dy == 0.0) {
      orientationX = sim->orientation.GetX();
      orientationY = sim->orientation.GetY();
      return S_OK;
    }
    // The longer offset picks the axis and a tie goes to x: offsets (3, -5) give (0, -1), while
    // (-4, 4) gives (-1, 0).
    bool const horizontal = std::fabs(dx) >= std::fabs(dy);
    // Only the sign of the chosen offset is used, so the result has length 1 however far away the
    // point is.
    orientationX = horizontal ? std::copysign(1.0, dx) : 0.0;
    orientationY = horizontal ? 0.0 : std::copysign(1.0, dy);
    return S_OK;
  };
  return QORSimAnswered("GetOrientationAtRouteExtremityJunction", work, orientationX, orientationY);
}
