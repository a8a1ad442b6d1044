/// \file
/// QORRFLPLMLinkAgentProbe: read-only access to a link agent's state.
#pragma once

#include "QORRFLPLMLinkAgentObject.h"

/// Read-only access to a link agent's state, for tests and the replay tool.
/// It reads every field and calls the agent's private operations; it writes
/// no field itself. Installed with the package's Testing component: code that
/// ships must not lean on it. Each accessor is named after the field it reads
/// (CurrentPoint reads _CurrentPoint, and so on); see the agent's fields.
class QORRFLPLMLinkAgentProbe {
 public:
  /// A view of `agent`, which must outlive the inspector.
  explicit QORRFLPLMLinkAgentProbe(QORRFLPLMLinkAgentObject& agent) noexcept : _agent(agent) {}

  QORMathPoint2D const& CurrentPoint() const noexcept { return _agent._CurrentPoint; }
  QORMathPoint2D const& OriginPoint() const noexcept { return _agent._OriginPoint; }
  QORMathPoint2D const& RubberBandEnd() const noexcept { return _agent._RubberBandEnd; }
  QORBaseUnknown_var const& OriginObject() const noexcept { return _agent._OriginObject; }
  QORBaseUnknown_var const& TargetObject() const noexcept { return _agent._TargetObject; }
  QORBaseUnknown_var const& RepresentedRoute() const noexcept { return _agent._RepresentedRoute; }
  std::uint32_t OriginSide() const noexcept { return _agent._OriginSide; }
  std::uint32_t TargetSide() const noexcept { return _agent._TargetSide; }
  QORPolylinePreviewWrapper* Preview() const noexcept { return _agent._Preview; }
  unsigned char ViewMode() const noexcept { return _agent._ViewMode; }
  unsigned char AngledMode() const noexcept { return _agent._AngledMode; }
  int RouteAngle() const noexcept { return _agent._RouteAngle; }
  unsigned char StraightMode() const noexcept { return _agent._StraightMode; }
  float ViewOffsetX() const noexcept { return _agent._ViewOffsetX; }
  float ViewOffsetY() const noexcept { return _agent._ViewOffsetY; }
  QORAutoRoutePreview* AutoRoutePreview() const noexcept { return _agent._AutoRoutePreview; }
  unsigned char OriginOnHorizontalSegment() const noexcept { return _agent._OriginOnHorizontalSegment; }
  unsigned char OriginOnVerticalSegment() const noexcept { return _agent._OriginOnVerticalSegment; }
  unsigned char OriginSet() const noexcept { return _agent._OriginSet; }
  unsigned char HorizontalSnap() const noexcept { return _agent._HorizontalSnap; }
  QORRFLPLMLinkAgentObject::LinkAgentSnappingMode SnappingMode() const noexcept { return _agent._SnappingMode; }
  double UpperSnapTolerance() const noexcept { return _agent._UpperSnapTolerance; }
  double LowerSnapTolerance() const noexcept { return _agent._LowerSnapTolerance; }
  /// The agent class's meta-class as registered so far: null before the
  /// first identity call.
  static QORMetaClass* RegisteredMetaObject() noexcept { return QORRFLPLMLinkAgentObject::meta_object; }

  // The agent's exported private operations, called as the agent calls them.

  /// The agent's CheckPosition.
  void CheckPosition(float x, float y, float width, float height, float& anchorX, float& anchorY,
                     std::uint32_t& direction) const {
    _agent.CheckPosition(x, y, width, height, anchorX, anchorY, direction);
  }
  /// The agent's GetCoordinates.
  HRESULT GetCoordinates(QORBaseUnknown_var object, unsigned char positionFlag, QORMathPoint2D position, float& x,
                         float& y, std::uint32_t& direction) const {
    return _agent.GetCoordinates(std::move(object), positionFlag, position, x, y, direction);
  }
  /// The agent's GetSchematicCoordinates.
  HRESULT GetSchematicCoordinates(QORBaseUnknown_var object, QORMathPoint2D position, float& x, float& y,
                                  std::uint32_t& direction) const {
    return _agent.GetSchematicCoordinates(std::move(object), position, x, y, direction);
  }
  /// The agent's GetIntersectingSegmentOfRoute.
  static int GetIntersectingSegmentOfRoute(QORIDifRoute_var route, float& x, float& y) {
    return QORRFLPLMLinkAgentObject::GetIntersectingSegmentOfRoute(std::move(route), x, y);
  }

 private:
  QORRFLPLMLinkAgentObject& _agent;
};
