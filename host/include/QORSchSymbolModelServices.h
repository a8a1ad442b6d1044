/// \file
/// The host services QORSchSymbolModelServices.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORListVal.h"
#include "QORMath.h"

class QORIDifPort;

/// Model services of schematic symbols: how a route leaves a port.
class QOR_HOST_API QORSchSymbolModelServices {
 public:
  /// 1 when the orientation at the extremity of a route connected at `port`
  /// (`connections` being the port's connections) is to be managed by the
  /// editor, else 0; 0 for an empty list or a port the host does not know.
  static int IsRouteExtremityOrientationToBeManaged(QORHandle<QORIDifPort> port,
                                                    QORListValQORBaseUnknown_var connections);
  /// The orientation in which a route leaves `port` towards `point` (active
  /// view), written into (orientationX, orientationY). `otherPort` is the port
  /// at the other end, when known.
  ///
  /// The orientation is a unit vector. E_INVALIDARG for a port the host does
  /// not know.
  /// On failure: `orientationX`, `orientationY` unchanged.
  [[nodiscard]] static HRESULT GetOrientationAtRouteExtremityJunction(QORListValQORBaseUnknown_var connections,
                                                                      QORHandle<QORIDifPort> port,
                                                                      QORHandle<QORIDifPort> otherPort,
                                                                      QORMathPoint2D const& point, double& orientationX,
                                                                      double& orientationY);
};
