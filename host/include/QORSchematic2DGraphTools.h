/// \file
/// The host services QORSchematic2DGraphTools.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORListVal.h"
#include "QORMath.h"

class QORIDifPort;
class QORIDifRoute;
class QORIDifSymbol;

/// Graph tools of the 2D schematic editor: coordinate conversions, grid and
/// angle projections, and the geometry of ports, symbols and routes in context.
///
/// Coordinate spaces: the active sheet is the model's space; the active view
/// is the space the grid, routes and symbols are laid out in. The host converts
/// between them with its sheet-to-view transform.
class QOR_HOST_API QORSchematic2DGraphTools {
 public:
  /// Converts *point in place from active-sheet to active-view coordinates;
  /// E_INVALIDARG for a null point.
  /// On failure: `point` unchanged.
  [[nodiscard]] static HRESULT ConvertCoordinatesFromActiveSheetToActiveView(QORMathPoint2D* point);
  /// The reverse of ConvertCoordinatesFromActiveSheetToActiveView, with the
  /// same failures.
  /// On failure: `point` unchanged.
  [[nodiscard]] static HRESULT ConvertCoordinatesFromActiveViewToActiveSheet(QORMathPoint2D* point);

  /// Replaces `point` by its projection onto the ray from `previous` whose
  /// angle is the multiple of `angle` degrees nearest to the direction from
  /// `previous` to `point`. E_INVALIDARG for an angle not greater than 0;
  /// `point` is left when it coincides with `previous`.
  /// On failure: `point` unchanged.
  [[nodiscard]] static HRESULT ProjectPointOnAngle(QORMathPoint2D const& previous, int angle, QORMathPoint2D& point);

  /// Moves `point` (active view) to the grid point on `line` nearest to it:
  /// the intersection of the line with a grid line (vertical or horizontal)
  /// nearest to the point. Without such an intersection `point` is unchanged.
  /// On failure: `point` unchanged.
  [[nodiscard]] static HRESULT GetNearestGridPointsOnLine(QORMathLine2D line, QORMathPoint2D& point);

  /// The position of a diagram port in its context, in active-view
  /// coordinates, written into (x, y). `flag` is reserved (0).
  /// On failure: `x`, `y` unchanged.
  [[nodiscard]] static HRESULT GetPortPositionInCtx(QORHandle<QORIDifPort> const& port, double& x, double& y,
                                                    unsigned char flag);
  /// The orientation (a unit vector) of a diagram port in its context,
  /// written into (x, y). `flag` is reserved (0).
  /// On failure: `x`, `y` unchanged.
  [[nodiscard]] static HRESULT GetPortOrientationInCtx(QORHandle<QORIDifPort> const& port, double& x, double& y,
                                                       unsigned char flag);

  /// The default orientation of `symbol` at the point (x, y), active view:
  /// the outward normal of the symbol's side nearest the point.
  /// On failure: `orientationX`, `orientationY` unchanged.
  [[nodiscard]] static HRESULT GetDefaultOrientationInSymbol(QORHandle<QORIDifSymbol> const& symbol, float x, float y,
                                                             double& orientationX, double& orientationY);

  /// Replaces `point` (active view) by its projection onto `route`, snapped to
  /// the grid along the route.
  /// On failure: `point` unchanged.
  [[nodiscard]] static HRESULT GetSnappedProjectedPointOnDifRoute(QORHandle<QORIDifRoute> route, QORMathPoint2D& point);

  /// Appends the route's points, active-sheet coordinates, as X, Y pairs.
  /// `context` and `flag` are reserved (null, 0).
  /// On failure: `coordinates` written (what it held, then what the host
  /// could append).
  [[nodiscard]] static HRESULT GetRouteDescription(QORHandle<QORIDifRoute> route, QORRawColldouble& coordinates,
                                                   QORBaseUnknown_var context, unsigned char flag);

  /// Projects `point` for an angled route from `previous`: onto the ray from
  /// `previous` at the nearest multiple of `angle`, then onto the route given
  /// by `coordinates` (X, Y pairs) where that ray crosses it within reach.
  /// Returns 0 when `point` was replaced, 1 when it was left; the host fails
  /// with 1.
  /// On failure: `point` unchanged.
  static int GetProjectedPointForAngledRoute(QORMathPoint2D const& previous, QORRawColldouble const& coordinates,
                                             int angle, QORMathPoint2D& point);
};
