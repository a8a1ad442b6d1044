// Scene objects of the simulated 2D schematic editor: ports, components,
// symbols, routes and routables. Plain classes with public data: a test sets
// the data and hands the object to the agent.
//
// Coordinates: a diagram port's position, a symbol's box and the grid are in
// active-view coordinates; a route's points are in active-sheet coordinates
// (see QORSimDifRoute).
#pragma once

#include <string>
#include <vector>

#include "QORComponent.h"
#include "QORHostExport.h"
#include "QORIDifPort.h"
#include "QORIDifRoute.h"
#include "QORIDifRouteDescription.h"
#include "QORIDifSymbol.h"
#include "QORISch2DComponent.h"
#include "QORISch2DPort.h"
#include "QORISch2DRoute.h"
#include "QORISchRepresentedRoutable.h"
#include "QORMath.h"
#include "qorsim/QORSimFaults.h"

// The bases of the classes below, instantiated once in the host library
// and exported from it.
extern template class QOR_HOST_API QORComponent<QORIDifPort>;
extern template class QOR_HOST_API QORComponent<QORISch2DPort>;
extern template class QOR_HOST_API QORComponent<QORIDifSymbol>;
extern template class QOR_HOST_API QORComponent<QORISch2DComponent>;
extern template class QOR_HOST_API QORComponent<QORIDifRoute, QORIDifRouteDescription>;
extern template class QOR_HOST_API QORComponent<QORISch2DRoute>;
extern template class QOR_HOST_API QORComponent<QORISch2DPort, QORISch2DComponent, QORISch2DRoute>;
extern template class QOR_HOST_API QORComponent<QORISchRepresentedRoutable>;

// A diagram port: where it sits, which way it faces, what is connected to it.
// A route leaves it (GetOrientationAtRouteExtremityJunction) along the
// dominant axis from its position towards the point, a tie going horizontal,
// and along its own orientation for a point on the port.
class QOR_HOST_API QORSimDifPort : public QORComponent<QORIDifPort> {
 public:
  HRESULT GetConnections(QORListValQORBaseUnknown_var& connections) override;

  QORMathPoint2D position;                // active view
  QORMathVector2D orientation{1.0, 0.0};  // unit vector, active view
  std::vector<QORBaseUnknown_var> connections;
  // Whether the editor manages the orientation at the extremity of the
  // routes connected here (IsRouteExtremityOrientationToBeManaged answers it
  // as it stands).
  int manageRouteExtremityOrientation = 1;
};

// A schematic port; its diagram port may be missing.
class QOR_HOST_API QORSimSchPort : public QORComponent<QORISch2DPort> {
 public:
  HRESULT GetDifPort(QORIDifPort** port) override;

  QORIDifPort_var difPort;
};

// A diagram symbol: an axis-aligned box in the active view. Connection points
// lie on its outline; see QORSchSymbolViewServices.
class QOR_HOST_API QORSimDifSymbol : public QORComponent<QORIDifSymbol> {
 public:
  char const* GetSymbolName() override { return name.c_str(); }

  std::string name = "symbol";
  double minX = 0.0;
  double maxX = 0.0;
  double minY = 0.0;
  double maxY = 0.0;
};

// A schematic component; its symbol may be missing.
class QOR_HOST_API QORSimSchComponent : public QORComponent<QORISch2DComponent> {
 public:
  HRESULT GetDifSymbol(QORIDifSymbol** symbol) override;

  QORIDifSymbol_var symbol;
};

// A diagram route, which is its own description.
//
// `points` are in active-sheet coordinates. The route's two coordinate
// sources describe these same points:
// - QORSchematic2DGraphTools::GetRouteDescription gives them as they are;
// - the description's GetCoordinates gives them relative to the view
//   position (each X minus the view position's X, each Y minus its Y), so that
//   adding the view position, as the nearest-segment search does, gives them
//   back.
// GetSnappedProjectedPointOnDifRoute and GetProjectedPointForAngledRoute work
// on these same points too (the first takes them into the active view), so a
// point snapped onto the route lies on the segments the search looks at.
// With `hasDescription` false the route refuses QORIDifRouteDescription.
class QOR_HOST_API QORSimDifRoute : public QORComponent<QORIDifRoute, QORIDifRouteDescription> {
 public:
  // A handle on the scene object itself (QORHandle<QORSimDifRoute>) names
  // the object, not one of its two interfaces; no other handle converts to it.
  static constexpr char const* InterfaceName() noexcept { return "QORSimDifRoute"; }
  static constexpr QORGuid InterfaceId() noexcept { return QORMakeGuid("QORSimDifRoute"); }

  using QORBaseUnknown::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override;

  int GetNumberOfPoints() override { return static_cast<int>(points.size()); }
  int GetKind() override {
    return QORSimAnsweredValue("GetKind", 0, [this] { return kind; });
  }
  HRESULT GetCoordinates(QORRawColldouble& coordinates) override;

  std::vector<QORMathPoint2D> points;  // active sheet
  int kind = 1;                        // 1 orthogonal, 2 free, 3 angled
  bool hasDescription = true;
  // The route angle for editing this route in angled mode, negative for none
  // (QORSchematicSettingsReader::CheckSchRouteAngledModeEditionSetting).
  double angledEditionSetting = -1.0;
};

// A schematic route; its diagram route may be missing, and the call that
// gives it can be made to fail.
class QOR_HOST_API QORSimSchRoute : public QORComponent<QORISch2DRoute> {
 public:
  HRESULT GetDifRoute(QORIDifRoute** route) override;

  QORIDifRoute_var difRoute;
  HRESULT difRouteStatus = S_OK;  // returned as it is when not negative and no route
};

// One object that is a schematic port, component and route at once, as far
// as its flags say: for scenes where an object answers several interfaces.
class QOR_HOST_API QORSimSchMultiObject : public QORComponent<QORISch2DPort, QORISch2DComponent, QORISch2DRoute> {
 public:
  static constexpr char const* InterfaceName() noexcept { return "QORSimSchMultiObject"; }
  static constexpr QORGuid InterfaceId() noexcept { return QORMakeGuid("QORSimSchMultiObject"); }

  using QORBaseUnknown::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override;

  HRESULT GetDifPort(QORIDifPort** port) override;
  HRESULT GetDifSymbol(QORIDifSymbol** symbol) override;
  HRESULT GetDifRoute(QORIDifRoute** route) override;

  bool offersPort = true;
  bool offersComponent = true;
  bool offersRoute = true;
  QORIDifPort_var difPort;
  QORIDifSymbol_var symbol;
  QORIDifRoute_var difRoute;
};

// A routable that a link can represent before it has a route.
class QOR_HOST_API QORSimRoutable : public QORComponent<QORISchRepresentedRoutable> {
 public:
  char const* GetRoutableKind() override { return kind.c_str(); }

  std::string kind = "cable";
  // The route angle for creating such routes in angled mode, negative for none
  // (QORSchematicSettingsReader::CheckSchRouteAngledModeCreationSetting).
  double angledCreationSetting = -1.0;
};
