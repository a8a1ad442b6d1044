// Anchors on schematic ports, components and routes, and the nearest segment
// of a route (searched in RouteSegmentSearch.cpp). Relies on the host's schematic graph tools, its symbol view
// services, the grid snap and the sheet/view conversions.
#include <cmath>
#include <cstdint>

#include "DecisionRecords.h"
#include "HostCalls.h"
#include "LinkEndDirection.h"
#include "QORIDifPort.h"
#include "QORIDifRoute.h"
#include "QORIDifRouteDescription.h"
#include "QORIDifSymbol.h"
#include "QORISch2DComponent.h"
#include "QORISch2DPort.h"
#include "QORISch2DRoute.h"
#include "QORMath.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORSchSymbolViewServices.h"
#include "QORSchematic2DGraphTools.h"
#include "RouteSegmentSearch.h"

namespace {

constexpr unsigned char kAnyOutlinePoint = 1;

using decision_records::Report;
using decision_records::ReportBuilt;
using host_calls::In;
using host_calls::Narrow;
using host_calls::None;
using host_calls::Out;
using host_calls::SnapGridSetting;

template <bool kObserved>
QORMathPoint2D SheetToView(float x, float y) {
  QORMathPoint2D point(static_cast<double>(x), static_cast<double>(y));
  host_calls::ToView<kObserved>(point);
  return point;
}

template <bool kObserved>
void ViewToSheet(QORMathPoint2D point, float& x, float& y) {
  host_calls::ToSheet<kObserved>(point);
  x = Narrow(point.GetX());
  y = Narrow(point.GetY());
}

template <bool kObserved>
HRESULT AnchorOnPort(QORISch2DPort_var const& port, float& x, float& y, std::uint32_t& direction,
                     LinkAgentDecisionSink* sink) {
  QORIDifPort_var const difPort = host_calls::DifPortOf<kObserved>(port);
  if (!difPort) return S_OK;
  double px = 0.0;
  double py = 0.0;
  // status not looked at: the doubles start at 0
  static_cast<void>(QOR_HOST_CALL(GetPortPositionInCtx, In(difPort, 0), Out(px, py),
                                  QORSchematic2DGraphTools::GetPortPositionInCtx(difPort, px, py, 0)));
  x = Narrow(px);
  y = Narrow(py);
  double ox = 0.0;
  double oy = 0.0;
  // status not looked at: the doubles start at 0
  static_cast<void>(QOR_HOST_CALL(GetPortOrientationInCtx, In(difPort, 0), Out(ox, oy),
                                  QORSchematic2DGraphTools::GetPortOrientationInCtx(difPort, ox, oy, 0)));
  GetDirectionFromOrientation(ox, oy, direction);
  Report<kObserved>(sink, decision_records::PortDirection, LinkAgentText::PortDirectionPort, ox, oy, direction);
  return S_OK;
}

// Moves (x, y), active sheet, to the grid and then to a connection point of
// the symbol, both of which work in the active view.
template <bool kObserved>
void SnapToConnectionPoint(QORIDifSymbol_var const& symbol, unsigned char snap, float& x, float& y,
                           LinkAgentDecisionSink* sink) {
  float const rawX = x;
  float const rawY = y;
  QORMathPoint2D const snapped = host_calls::ForcedViewSnap<kObserved>(SheetToView<kObserved>(x, y));
  double cx = snapped.GetX();
  double cy = snapped.GetY();
  // status not looked at: the point stays where the snap put it
  static_cast<void>(QOR_HOST_CALL(
      CheckAndUpdateConnectionPointPosition, In(symbol, cx, cy, kAnyOutlinePoint, snap), Out(cx, cy),
      QORSchSymbolViewServices::CheckAndUpdateConnectionPointPosition(symbol, cx, cy, kAnyOutlinePoint, snap)));
  ViewToSheet<kObserved>(QORMathPoint2D(cx, cy), x, y);
  Report<kObserved>(sink, decision_records::GridSnap, LinkAgentText::GridSnapConnectionPoint, true, rawX, rawY, x, y);
}

template <bool kObserved>
HRESULT AnchorOnComponent(QORISch2DComponent_var const& component, QORMathPoint2D const& position, float& x, float& y,
                          std::uint32_t& direction, LinkAgentDecisionSink* sink) {
  x = Narrow(position.GetX());
  y = Narrow(position.GetY());
  QORIDifSymbol* raw = nullptr;
  // status not looked at: the pointer tells
  static_cast<void>(QOR_HOST_CALL(GetDifSymbol, In(component), Out(raw), component->GetDifSymbol(&raw)));
  QORIDifSymbol_var const symbol = QORAdopt(raw);
  if (symbol) {
    if (unsigned char const snap = SnapGridSetting<kObserved>(); snap != 0)
      SnapToConnectionPoint<kObserved>(symbol, snap, x, y, sink);
  }
  double ox = 1.0;
  double oy = 0.0;
  if (symbol) {
    QORMathPoint2D const view = SheetToView<kObserved>(x, y);
    // status not looked at: the orientation keeps its default
    float const vx = Narrow(view.GetX());
    float const vy = Narrow(view.GetY());
    static_cast<void>(QOR_HOST_CALL(GetDefaultOrientationInSymbol, In(symbol, vx, vy), Out(ox, oy),
                                    QORSchematic2DGraphTools::GetDefaultOrientationInSymbol(symbol, vx, vy, ox, oy)));
  }
  GetDirectionFromOrientation(ox, oy, direction);
  Report<kObserved>(sink, decision_records::PortDirection, LinkAgentText::PortDirectionSymbol, ox, oy, direction);
  return S_OK;
}

// Replaces (x, y), active sheet, by its snapped projection onto the route,
// which the host computes in the active view.
template <bool kObserved>
void SnapOntoRoute(QORIDifRoute_var const& route, float& x, float& y, LinkAgentDecisionSink* sink) {
  float const rawX = x;
  float const rawY = y;
  QORMathPoint2D point = SheetToView<kObserved>(x, y);
  // status not looked at: the point is replaced in place or left
  static_cast<void>(QOR_HOST_CALL(GetSnappedProjectedPointOnDifRoute, In(route, point), Out(point),
                                  QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(route, point)));
  x = Narrow(point.GetX());
  y = Narrow(point.GetY());
  ViewToSheet<kObserved>(QORMathPoint2D(static_cast<double>(x), static_cast<double>(y)), x, y);
  Report<kObserved>(sink, decision_records::GridSnap, LinkAgentText::GridSnapOntoRoute, true, rawX, rawY, x, y);
}

enum class SegmentAxis { Vertical, Horizontal, Neither };

// Whether segment k of `coordinates` (X, Y pairs) runs along an axis, within
// `eps`. The X test comes first: a segment short in both counts as vertical.
SegmentAxis AxisOfSegment(QORRawColldouble const& coordinates, int k, double eps) {
  if (k <= 0 || coordinates.Size() < 2 * k + 2) return SegmentAxis::Neither;
  double const x1 = coordinates[2 * k - 1];
  double const y1 = coordinates[2 * k];
  double const x2 = coordinates[2 * k + 1];
  double const y2 = coordinates[2 * k + 2];
  if (std::fabs(x1 - x2) <= eps) return SegmentAxis::Vertical;
  if (std::fabs(y1 - y2) <= eps) return SegmentAxis::Horizontal;
  return SegmentAxis::Neither;
}

LinkAgentText AxisText(SegmentAxis axis) {
  switch (axis) {
    case SegmentAxis::Vertical: return LinkAgentText::SegmentMarksVertical;
    case SegmentAxis::Horizontal: return LinkAgentText::SegmentMarksHorizontal;
    case SegmentAxis::Neither: break;
  }
  return LinkAgentText::SegmentMarksNeither;
}

// Before an origin is set, a route origin records the kind of segment it
// lies on. The marks only ever go to 1.
void MarkOriginSegment(SegmentAxis axis, unsigned char& onVertical, unsigned char& onHorizontal) {
  if (axis == SegmentAxis::Vertical) onVertical = 1;
  if (axis == SegmentAxis::Horizontal) onHorizontal = 1;
}

// Once an origin is set, the end on an axis segment faces the origin's side
// of the anchor (x, y); a tie faces left or down.
void DirectionFromOrigin(SegmentAxis axis, QORMathPoint2D const& origin, float x, float y, std::uint32_t& direction) {
  if (axis == SegmentAxis::Vertical) {
    direction = origin.GetX() > static_cast<double>(x) ? DirectionRight : DirectionLeft;
  } else if (axis == SegmentAxis::Horizontal) {
    direction = origin.GetY() > static_cast<double>(y) ? DirectionUp : DirectionDown;
  }
}

// Projects (x, y) for the angled route from the point before the rubber
// band's moving end; left where the host's projection does not apply.
template <bool kObserved>
void ProjectForAngledRoute(QORPolylinePreviewWrapper const& preview, QORRawColldouble const& coordinates, int angle,
                           float& x, float& y) {
  QORMathPoint2D previous;
  int previousDirection = DirectionDown;
  // status not looked at: the caller made sure the position exists
  static_cast<void>(host_calls::GetPreviewPoint<kObserved>(preview, host_calls::NumberOfPoints<kObserved>(preview) - 1,
                                                           previous, previousDirection));
  QORMathPoint2D anchor(static_cast<double>(x), static_cast<double>(y));
  int const projected =
      QOR_HOST_CALL(GetProjectedPointForAngledRoute, In(previous, coordinates, angle, anchor), Out(anchor),
                    QORSchematic2DGraphTools::GetProjectedPointForAngledRoute(previous, coordinates, angle, anchor));
  if (projected != 0) return;
  x = Narrow(anchor.GetX());
  y = Narrow(anchor.GetY());
}

// The nearest segment of `route`, with (x, y) moved onto it; 0 for a null
// route. `coordinates` is emptied and then holds the description's
// coordinates: an agent passes a list it keeps, so that its buffer is reused.
template <bool kObserved>
[[gnu::always_inline]] inline int NearestSegmentOfRoute(QORIDifRoute_var const& route, QORRawColldouble& coordinates,
                                                        float& x, float& y) {
  if (!route) return 0;
  coordinates.RemoveAll();
  if (QORIDifRouteDescription_var const description = host_calls::Query<QORIDifRouteDescription, kObserved>(route);
      description) {
    // status not looked at: the list tells
    static_cast<void>(
        QOR_HOST_CALL(GetCoordinates, In(description), Out(coordinates), description->GetCoordinates(coordinates)));
  }
  float vx = 0.0f;  // the view position, (0, 0) when the host writes nothing
  float vy = 0.0f;
  host_calls::ReadViewPosition<kObserved>(vx, vy);
  return tolvarin_route_search::NearestSegment(coordinates.begin(), coordinates.Size(), static_cast<double>(vx),
                                               static_cast<double>(vy), x, y);
}

}  // namespace

HRESULT QORRFLPLMLinkAgentObject::GetSchematicCoordinates(QORBaseUnknown_var object, QORMathPoint2D position, float& x,
                                                          float& y, std::uint32_t& direction) {
  return AnchorOnSchematic<kObserved>(object, position, x, y, direction);
}

template <bool kObserved>
HRESULT QORRFLPLMLinkAgentObject::AnchorOnSchematic(QORBaseUnknown_var const& object, QORMathPoint2D position, float& x,
                                                    float& y, std::uint32_t& direction) {
  QORISch2DPort_var const port = host_calls::Query<QORISch2DPort, kObserved>(object);
  QORISch2DComponent_var const component = host_calls::Query<QORISch2DComponent, kObserved>(object);
  QORISch2DRoute_var const route = host_calls::Query<QORISch2DRoute, kObserved>(object);
  if (port) return AnchorOnPort<kObserved>(port, x, y, direction, _DecisionSink);
  if (component) return AnchorOnComponent<kObserved>(component, position, x, y, direction, _DecisionSink);
  if (!route) return E_FAIL;

  x = Narrow(position.GetX());
  y = Narrow(position.GetY());
  QORIDifRoute_var difRoute;
  // status not looked at: the handle tells
  static_cast<void>(host_calls::GetDifRoute<kObserved>(route, difRoute));
  if (!difRoute) return E_FAIL;
  if (SnapGridSetting<kObserved>() != 0) SnapOntoRoute<kObserved>(difRoute, x, y, _DecisionSink);
  QORIDifRouteDescription_var const description = host_calls::Query<QORIDifRouteDescription, kObserved>(difRoute);
  if (!description) return S_OK;

  int const kind = QOR_HOST_CALL(GetKind, In(description), None(), description->GetKind());
  QORRawColldouble& coordinates = _RouteCoordinates;
  coordinates.RemoveAll();
  // status not looked at: an empty list gives no segment
  QORIDifRoute_var const described = host_calls::Query<QORIDifRoute, kObserved>(description);
  static_cast<void>(
      QOR_HOST_CALL(GetRouteDescription, In(described, QORBaseUnknown_var(), 0), Out(coordinates),
                    QORSchematic2DGraphTools::GetRouteDescription(described, coordinates, QORBaseUnknown_var(), 0)));
  if (kind == 1 || kind == 3) {
    QORTolerance const& tolerance = QOR_HOST_CALL(GetDefaultTolerance, None(), None(), QORGetDefaultTolerance());
    double const eps = QOR_HOST_CALL(GetLengthTolerance, None(), None(), tolerance.GetLengthTolerance());
    float const beforeX = x;
    float const beforeY = y;
    int const k = NearestSegmentOfRoute<kObserved>(difRoute, _SearchCoordinates, x, y);
    SegmentAxis const axis = AxisOfSegment(coordinates, k, eps);
    if (_OriginSet == 0) MarkOriginSegment(axis, _OriginOnVerticalSegment, _OriginOnHorizontalSegment);
    if (_OriginSet == 1) DirectionFromOrigin(axis, _OriginPoint, x, y, direction);
    ReportBuilt<kObserved>(_DecisionSink, decision_records::NearestSegment, [&] {
      return decision_records::SegmentChoice{coordinates,
                                             beforeX,
                                             beforeY,
                                             k,
                                             x,
                                             y,
                                             eps,
                                             AxisText(axis),
                                             _OriginSet,
                                             _OriginOnVerticalSegment,
                                             _OriginOnHorizontalSegment,
                                             direction};
    });
  }
  if (_AngledMode != 0 && _Preview != nullptr && host_calls::NumberOfPoints<kObserved>(*_Preview) > 1 &&
      _RouteAngle > 0) {
    ProjectForAngledRoute<kObserved>(*_Preview, coordinates, _RouteAngle, x, y);
  }
  return S_OK;
}

int QORRFLPLMLinkAgentObject::GetIntersectingSegmentOfRoute(QORIDifRoute_var route, float& x, float& y) {
  QORRawColldouble coordinates;
  return NearestSegmentOfRoute<kObserved>(route, coordinates, x, y);
}

// The anchors of an event (TargetTracking.cpp) and of GetCoordinates
// (DiagramAnchors.cpp) use both.
template HRESULT QORRFLPLMLinkAgentObject::AnchorOnSchematic<false>(QORBaseUnknown_var const&, QORMathPoint2D, float&,
                                                                    float&, std::uint32_t&);
template HRESULT QORRFLPLMLinkAgentObject::AnchorOnSchematic<true>(QORBaseUnknown_var const&, QORMathPoint2D, float&,
                                                                   float&, std::uint32_t&);
