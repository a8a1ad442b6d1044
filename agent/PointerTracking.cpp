// Pointer tracking: one notification of the dragged link, from the pointer
// position to the preview's moving end. Relies on the host's event objects and
// view objects, its settings, grid snap, sheet/view conversions, schematic port
// and route services, tolerances and the preview polyline.
#include <cmath>
#include <functional>
#include <limits>
#include <utility>

#include "CaptureRecords.h"
#include "DecisionRecords.h"
#include "HostCalls.h"
#include "HostErrorUndo.h"
#include "QOREditorWindows.h"
#include "QOREvents.h"
#include "QORFrmLayout.h"
#include "QORIDifPort.h"
#include "QORISch2DPort.h"
#include "QORISch2DRoute.h"
#include "QORISchRepresentedRoutable.h"
#include "QORPLMEditorServices.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMBaseSettingsReader.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORSchSymbolModelServices.h"
#include "QORSchematic2DGraphTools.h"
#include "QORSchematicSettingsReader.h"
#include "QORViewer.h"

namespace {

using capture_records::Operation;
using capture_records::OperationRecord;
using decision_records::Report;
using decision_records::ReportBuilt;
using host_calls::In;
using host_calls::None;
using host_calls::Out;

constexpr double kAngledSnapTolerance = 0.05;
// The first setting whose truncation an int cannot hold.
constexpr double kFirstAngleBeyondInt = static_cast<double>(std::numeric_limits<int>::max()) + 1.0;

using host_calls::Narrow;
using host_calls::ToSheet;
using host_calls::ToView;

template <bool kObserved>
bool SnapGridIsOn() {
  return host_calls::SnapGridSetting<kObserved>() != 0;
}

// The event object of class `className` that the notification carries, with
// the reference SendObject gives.
template <bool kObserved>
QORBaseUnknown_var SentEvent(QORCommand* command, char const* className, QORNotification* notification) {
  return QORAdopt(QOR_HOST_CALL(SendObject, In(command, notification, className), None(),
                                command->SendObject(className, notification)));
}

// True when an indication was read: only then does the position hold the
// view offsets.
template <bool kObserved>
bool ReadIndication(QORCommand* command, QORNotification* notification, float offsetX, float offsetY, double& px,
                    double& py) {
  QORBaseUnknown_var event =
      SentEvent<kObserved>(command, host_calls::ClassName<QOR2DIndication, kObserved>(), notification);
  auto const* indication = host_calls::HostObjectAs<QOR2DIndication>(event.GetPointer());
  if (indication == nullptr) return false;
  QORMathPoint2D const& point = QOR_HOST_CALL(IndicationPoint, In(indication), None(), indication->GetPoint());
  px = point.GetX() + static_cast<double>(offsetX);
  py = point.GetY() + static_cast<double>(offsetY);
  return true;
}

template <bool kObserved>
bool ReadIntersection(QORCommand* command, QORNotification* notification, double& px, double& py) {
  QORBaseUnknown_var event =
      SentEvent<kObserved>(command, host_calls::ClassName<QORGraphicElementIntersection, kObserved>(), notification);
  auto const* intersection = host_calls::HostObjectAs<QORGraphicElementIntersection>(event.GetPointer());
  if (intersection == nullptr) return false;
  QORMathPoint const& point = QOR_HOST_CALL(IntersectionPoint, In(intersection), None(), intersection->GetPoint());
  px = point.GetX();
  py = point.GetY();
  return true;
}

// The window's view object, borrowed from the window.
template <bool kObserved>
QORViewObject* FindViewObject(QORFrmWindow* window) {
  if (QORISch2DEditorWindow_var const schematic = host_calls::Query<QORISch2DEditorWindow, kObserved>(window);
      schematic) {
    QORViewObject* viewObject = nullptr;
    HRESULT const status =
        QOR_HOST_CALL(GetViewObject, In(schematic), Out(viewObject), schematic->GetViewObject(&viewObject));
    if (QORSucceeded(status) && viewObject != nullptr) return viewObject;
  }
  if (QORIFLEditorWindow_var const editor = host_calls::Query<QORIFLEditorWindow, kObserved>(window); editor) {
    return QOR_HOST_CALL(FLEditorViewObject, In(editor), None(), editor->GetViewObject());
  }
  return nullptr;
}

// The model point under the mouse, mapped by the current window's view
// object; false when there is no window, viewer or view object to map it.
template <bool kObserved>
bool MapMousePosition(QORMathPoint2Df const& mouse, double& px, double& py) {
  QORFrmWindow* window = host_calls::CurrentWindow<kObserved>();
  if (window == nullptr) return false;
  QORViewer* viewer = QOR_HOST_CALL(GetViewer, In(window), None(), window->GetViewer());
  QORViewObject* viewObject = FindViewObject<kObserved>(window);
  if (viewer == nullptr || viewObject == nullptr) return false;
  float width = 0.0f;
  float height = 0.0f;
  QOR_HOST_CALL(GetGraphicSize, In(viewer), Out(width, height), viewer->GetGraphicSize(&width, &height));
  float const mm = QOR_HOST_CALL(GetMMInSupportUnit, In(viewer), None(), viewer->GetMMInSupportUnit());
  float const support = QOR_HOST_CALL(GetSupport, In(viewer), None(), viewer->GetSupport()).GetSupportScale();
  QORMathPointf nearPoint;
  QORMathPointf farPoint;
  QOR_HOST_CALL(PointerToModel, In(viewObject, mouse.x, mouse.y, width, height, mm, support), Out(nearPoint, farPoint),
                viewObject->PointerToModel(mouse.x, mouse.y, nearPoint, farPoint, width, height, mm, support));
  px = static_cast<double>(nearPoint.x);
  py = static_cast<double>(nearPoint.y);
  return true;
}

template <bool kObserved>
bool ReadMousePosition(QORCommand* command, QORNotification* notification, double& px, double& py) {
  QORBaseUnknown_var event =
      SentEvent<kObserved>(command, host_calls::ClassName<QORMouseEvent, kObserved>(), notification);
  auto const* mouse = host_calls::HostObjectAs<QORMouseEvent>(event.GetPointer());
  return mouse != nullptr &&
         MapMousePosition<kObserved>(QOR_HOST_CALL(MousePosition, In(mouse), None(), mouse->GetPosition()), px, py);
}

// Where a free-space grid snap happens, or why it does not.
LinkAgentText FreeSnapSpace(bool snap, unsigned char viewMode, bool angledWithAngle) {
  if (!snap) return LinkAgentText::GridSnapGridOff;
  if (viewMode == 1) return LinkAgentText::GridSnapAsGiven;
  return angledWithAngle ? LinkAgentText::GridSnapAngleSnapsLater : LinkAgentText::GridSnapActiveView;
}

// Free-space grid snapping of the anchor. In view modes other than 1 the
// anchor goes through the active view, where the grid lies; an angled route
// with an angle keeps it off the grid, as the angle projection snaps later.
template <bool kObserved>
void SnapFreeAnchor(unsigned char viewMode, bool angledWithAngle, float& x, float& y) {
  if (viewMode == 1) {
    host_calls::SnapToGridWithoutLimits<kObserved>(x, y);
    return;
  }
  QORMathPoint2D point(static_cast<double>(x), static_cast<double>(y));
  ToView<kObserved>(point);
  if (!angledWithAngle) point = host_calls::ForcedViewSnap<kObserved>(point);
  ToSheet<kObserved>(point);
  x = Narrow(point.GetX());
  y = Narrow(point.GetY());
}

// The angled-route setting of the represented route: false when the host
// answered without an object, which ends the detection; `setting` stays at
// -1 when the host call failed.
template <bool kObserved>
bool ReadAngledSetting(QORBaseUnknown_var const& represented, double& setting) {
  if (QORISch2DRoute_var const route = host_calls::Query<QORISch2DRoute, kObserved>(represented); route) {
    QORIDifRoute_var difRoute;
    if (QORFailed(host_calls::GetDifRoute<kObserved>(route, difRoute))) return true;
    if (!difRoute) return false;
    setting = QOR_HOST_CALL(CheckSchRouteAngledModeEditionSetting, In(difRoute), None(),
                            QORSchematicSettingsReader::CheckSchRouteAngledModeEditionSetting(difRoute.GetPointer()));
    return true;
  }
  QORISchRepresentedRoutable* raw = nullptr;
  HRESULT const status =
      QOR_HOST_CALL(QueryInterface, In(represented, QORISchRepresentedRoutable::InterfaceName()), Out(raw), [&] {
        void* out = nullptr;
        HRESULT const answered = represented->QueryInterface(IID_QORISchRepresentedRoutable, &out);
        raw = static_cast<QORISchRepresentedRoutable*>(out);
        return answered;
      }());
  QORISchRepresentedRoutable_var routable = QORAdopt(raw);
  if (QORFailed(status)) return true;
  if (!routable) return false;
  setting = QOR_HOST_CALL(CheckSchRouteAngledModeCreationSetting, In(routable), None(),
                          QORSchematicSettingsReader::CheckSchRouteAngledModeCreationSetting(routable.GetPointer()));
  return true;
}

// A free origin straight above or below the anchor leaves vertically, as if
// it lay on a horizontal segment; any other free origin horizontally.
bool FreeOriginSide(QORMathPoint2D const& origin, float x, float y, std::uint32_t& originSide) {
  // Exactly equal; std::equal_to says it is meant to -Wfloat-equal.
  bool const vertical = std::equal_to<double>{}(origin.GetX(), static_cast<double>(x));
  return host_calls::OriginSideAcrossSegment(vertical ? 1 : 0, vertical ? 0 : 1, origin, x, y, originSide);
}

}  // namespace

// Flattened: the event's steps in this file are inlined into it, which
// saves each its call and its saved registers on every pointer event.
[[gnu::flatten]] void* QORRFLPLMLinkAgentObject::DecodeNotification(QORCommand* command,
                                                                    QORNotification* notification) {
  // A watched event goes its own way, so that one nothing watches pays one
  // test here and none at its host calls and decisions.
  if (__builtin_expect(capture_records::Watched(_Capture, _DecisionSink), 0))
    return WatchedDecodeNotification(command, notification);
  return DecodeEvent<false>(command, notification);
}

// Never inlined, not even into the flattened DecodeNotification.
[[gnu::noinline, gnu::cold]] void* QORRFLPLMLinkAgentObject::WatchedDecodeNotification(QORCommand* command,
                                                                                       QORNotification* notification) {
  OperationRecord record(_Capture, this, Operation::DecodeNotification, command, notification);
  void* const decoded = DecodeEvent<true>(command, notification);
  record.Result(decoded);
  return decoded;
}

template <bool kObserved>
void* QORRFLPLMLinkAgentObject::DecodeEvent(QORCommand* command, QORNotification* notification) {
  {
    // Forgets the object under the pointer on the way out, and puts the
    // event's state back when the host raises its error through it.
    EventUndo undo(*this);
    // The rubber band's end object changes once nothing can raise any more,
    // so that a raised event leaves it as it was; nothing reads it before.
    bool endChanges = false;
    bool endsOnTarget = false;
    if (command != nullptr && notification != nullptr) {
      double px = 0.0;
      double py = 0.0;
      bool const holdsViewOffsets = AcquirePosition<kObserved>(command, notification, px, py);
      float x = Narrow(px);
      float y = Narrow(py);
      if (_TargetObject) {
        endsOnTarget = TrackTarget<kObserved>(px, py, holdsViewOffsets, x, y);
        endChanges = endsOnTarget;
      } else {
        TrackFreeSpace<kObserved>(x, y);
        endChanges = true;
      }
      FinishPoint<kObserved>(x, y);
    }
    UpdatePreview<kObserved>();
    if (endChanges && _Preview != nullptr) {
      // The object under the pointer moves into the preview: the guard
      // forgets it next, and nothing reads it in between.
      if (endsOnTarget) {
        QOR_HOST_CALL(SetEndObject, In(_Preview, _TargetObject), None(),
                      _Preview->SetEndObject(std::move(_TargetObject)));
      } else {
        QOR_HOST_CALL(SetEndObject, In(_Preview, QORBaseUnknown_var()), None(),
                      _Preview->SetEndObject(QORBaseUnknown_var()));
      }
    }
    undo.Finished();
  }
  return QOR_HOST_CALL(DecodeNotification, In(command, notification), None(),
                       QORPathElementAgent::DecodeNotification(command, notification));
}

template <bool kObserved>
bool QORRFLPLMLinkAgentObject::AcquirePosition(QORCommand* command, QORNotification* notification, double& px,
                                               double& py) {
  unsigned char const use3D = QOR_HOST_CALL(Use3DViewpoint, None(), None(), QORPLMEditorServices::Use3DViewpoint());
  if (use3D != 1) {
    bool const read = ReadIndication<kObserved>(command, notification, _ViewOffsetX, _ViewOffsetY, px, py);
    ReportBuilt<kObserved>(_DecisionSink, decision_records::Acquire, [&] {
      return decision_records::Acquisition{LinkAgentText::AcquireIndication, use3D, _ViewMode, read, read, px, py};
    });
    return read;
  }
  if (_ViewMode != 1) {
    bool const mapped = ReadMousePosition<kObserved>(command, notification, px, py);
    ReportBuilt<kObserved>(_DecisionSink, decision_records::Acquire, [&] {
      return decision_records::Acquisition{LinkAgentText::AcquireMappedMouse, use3D, _ViewMode, mapped, false, px, py};
    });
    return false;
  }
  bool const read = ReadIntersection<kObserved>(command, notification, px, py);
  ReportBuilt<kObserved>(_DecisionSink, decision_records::Acquire, [&] {
    return decision_records::Acquisition{LinkAgentText::AcquireIntersection, use3D, _ViewMode, read, false, px, py};
  });
  if (QOR_HOST_CALL(IsStraightCnxAsDefaultType, None(), None(),
                    QORRFLPLMBaseSettingsReader::IsStraightCnxAsDefaultType()) != 0) {
    if (_Preview != nullptr) host_calls::SetStraightRouteMode<kObserved>(*_Preview, 1);
    _StraightMode = 1;
  }
  return false;
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::TrackFreeSpace(float& x, float& y) {
  float const rawX = x;
  float const rawY = y;
  bool const snap = SnapGridIsOn<kObserved>();
  bool const angledWithAngle = _AngledMode != 0 && _RouteAngle != 0;
  if (snap) SnapFreeAnchor<kObserved>(_ViewMode, angledWithAngle, x, y);
  Report<kObserved>(_DecisionSink, decision_records::GridSnap, FreeSnapSpace(snap, _ViewMode, angledWithAngle), snap,
                    rawX, rawY, x, y);
  _TargetSide = DirectionFree;
  if (_Preview != nullptr && _ViewMode == 0 && host_calls::StraightRouteMode<kObserved>(*_Preview) == 0)
    ChooseOrthogonalSides<kObserved>(x, y);
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::ChooseOrthogonalSides(float x, float y) {
  std::uint32_t side = DirectionNone;
  LinkAgentText rule = LinkAgentText::OrthogonalSideNone;
  if (!_OriginObject) {
    if (FreeOriginSide(_OriginPoint, x, y, side)) rule = LinkAgentText::OrthogonalSideFreeOrigin;
  } else if (host_calls::OriginSideAcrossSegment(_OriginOnHorizontalSegment, _OriginOnVerticalSegment, _OriginPoint, x,
                                                 y, side)) {
    rule = LinkAgentText::OrthogonalSideAcrossSegment;
  } else if (ApplyPortRule<kObserved>(x, y, side)) {
    rule = LinkAgentText::OrthogonalSidePortRule;
  }
  if (rule != LinkAgentText::OrthogonalSideNone) {
    // The moving end faces the origin.
    _OriginSide = side;
    GetOppositeDirection(side, _TargetSide);
  }
  ReportBuilt<kObserved>(_DecisionSink, decision_records::OrthogonalSide, [&] {
    return decision_records::OrthogonalSides{rule,
                                             static_cast<bool>(_OriginObject),
                                             _OriginOnHorizontalSegment,
                                             _OriginOnVerticalSegment,
                                             _OriginPoint,
                                             x,
                                             y,
                                             _OriginSide,
                                             _TargetSide};
  });
  host_calls::ModifyPoint<kObserved>(*_Preview, 1, _OriginPoint, static_cast<int>(_OriginSide));
}

template <bool kObserved>
bool QORRFLPLMLinkAgentObject::ApplyPortRule(float x, float y, std::uint32_t& originSide) {
  QORISch2DPort_var const port = host_calls::Query<QORISch2DPort, kObserved>(_OriginObject);
  if (!port) return false;
  QORIDifPort_var const difPort = host_calls::DifPortOf<kObserved>(port);
  if (!difPort) return false;
  QORListValQORBaseUnknown_var connections;
  // status not looked at: the list tells.
  static_cast<void>(QOR_HOST_CALL(GetConnections, In(difPort), Out(connections), difPort->GetConnections(connections)));
  if (connections.Size() <= 0) return false;
  int const managed =
      QOR_HOST_CALL(IsRouteExtremityOrientationToBeManaged, In(difPort, connections), None(),
                    QORSchSymbolModelServices::IsRouteExtremityOrientationToBeManaged(difPort, connections));
  if (managed != 1) return false;
  QORMathPoint2D point(static_cast<double>(x), static_cast<double>(y));
  ToView<kObserved>(point);
  double orientationX = 0.0;
  double orientationY = 0.0;
  // status not looked at: a call that writes nothing leaves (0, 0), which reads as DirectionRight.
  static_cast<void>(QOR_HOST_CALL(GetOrientationAtRouteExtremityJunction,
                                  In(connections, difPort, QORIDifPort_var(), point), Out(orientationX, orientationY),
                                  QORSchSymbolModelServices::GetOrientationAtRouteExtremityJunction(
                                      connections, difPort, QORIDifPort_var(), point, orientationX, orientationY)));
  bool const found = GetDirectionFromOrientation(orientationX, orientationY, originSide);
  Report<kObserved>(_DecisionSink, decision_records::PortDirection, LinkAgentText::PortDirectionRouteAtPort,
                    orientationX, orientationY, originSide);
  return found;
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::FinishPoint(float x, float y) {
  _CurrentPoint.SetCoord(static_cast<double>(x), static_cast<double>(y));
  if (_HorizontalSnap == 1) SnapToOriginHeight<kObserved>();
  _RubberBandEnd = _CurrentPoint;
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::SnapToOriginHeight() {
  double const dx = _CurrentPoint.GetX() - _OriginPoint.GetX();
  QORTolerance const tolerance = QOR_HOST_CALL(Tolerance, None(), None(), QORTolerance());
  if (QOR_HOST_CALL(ReportsError, None(), None(), tolerance.ReportsError()) != 0) {
    QOR_HOST_CALL(ToleranceError, None(), None(), QORToleranceError(tolerance));
  }
  // Read once: a report of the decision asks the host nothing of its own.
  double const guard = QOR_HOST_CALL(GetSnapGuard, None(), None(), tolerance.GetSnapGuard());
  auto const report = [&](double offset, bool snapped, LinkAgentNote why) {
    ReportBuilt<kObserved>(_DecisionSink, decision_records::HeightSnap, [&] {
      return decision_records::HeightSnapNumbers{static_cast<int>(_SnappingMode),
                                                 _OriginPoint.GetY(),
                                                 dx,
                                                 guard,
                                                 _UpperSnapTolerance,
                                                 _LowerSnapTolerance,
                                                 offset,
                                                 snapped,
                                                 _CurrentPoint.GetY(),
                                                 why};
    });
  };
  if (!(std::fabs(dx) > guard)) {
    report(0.0, false, LinkAgentNote::HeightSnapNotAboveGuard);
    return;
  }
  double const dy = _CurrentPoint.GetY() - _OriginPoint.GetY();
  double offset = 0.0;
  switch (_SnappingMode) {
    case SnapByAngle: offset = std::fabs(std::atan(dy / dx)); break;
    case SnapByDistance: offset = std::fabs(dy); break;
    default: report(0.0, false, LinkAgentNote::HeightSnapNotAMode); return;
  }
  bool const above = _UpperSnapTolerance > offset && _CurrentPoint.GetY() > _OriginPoint.GetY();
  bool const below = _LowerSnapTolerance > offset && _OriginPoint.GetY() > _CurrentPoint.GetY();
  if (!above && !below) {
    report(offset, false,
           std::equal_to<double>{}(dy, 0.0) ? LinkAgentNote::HeightSnapAtHeight
                                            : LinkAgentNote::HeightSnapOutsideTolerance);
    return;
  }
  float const height = Narrow(_OriginPoint.GetY());
  _CurrentPoint.SetY(static_cast<double>(height));
  report(offset, true, LinkAgentNote::None);
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::UpdatePreview() {
  if (_Preview == nullptr) return;
  int const count = host_calls::NumberOfPoints<kObserved>(*_Preview);
  if (count == 1) {
    host_calls::AddPoint<kObserved>(*_Preview, _CurrentPoint, static_cast<int>(_TargetSide));
    return;
  }
  if (count < 1) return;
  QORMathPoint2D const point = _CurrentPoint;
  if (_RepresentedRoute) DetectAngledMode<kObserved>();
  if (_AngledMode != 0 && _RouteAngle > 0 && !_TargetObject) {
    int const again = host_calls::NumberOfPoints<kObserved>(*_Preview);
    if (again > 1) {
      ProjectMovingEndOnAngle<kObserved>(again - 1, point);
      return;
    }
  }
  host_calls::ModifyLastPoint<kObserved>(*_Preview, point, static_cast<int>(_TargetSide));
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::DetectAngledMode() {
  double setting = -1.0;
  if (!ReadAngledSetting<kObserved>(_RepresentedRoute, setting)) {
    Report<kObserved>(_DecisionSink, decision_records::AngledDetection, setting, _AngledMode, _RouteAngle,
                      LinkAgentNote::AngledNoRoute);
    return;
  }
  // An angle that an int cannot hold (or not a number) counts as no setting.
  if (!(setting >= 0.0) || !(setting < kFirstAngleBeyondInt)) {
    Report<kObserved>(_DecisionSink, decision_records::AngledDetection, setting, _AngledMode, _RouteAngle,
                      LinkAgentNote::AngledNoAngle);
    return;
  }
  _AngledMode = 1;
  _RouteAngle = static_cast<int>(setting);
  SetStraightRouteMode(1, 1, _RouteAngle, 0, SnapByAngle, kAngledSnapTolerance, kAngledSnapTolerance);
  Report<kObserved>(_DecisionSink, decision_records::AngledDetection, setting, _AngledMode, _RouteAngle,
                    LinkAgentNote::None);
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::ProjectMovingEndOnAngle(int previousPosition, QORMathPoint2D point) {
  QORMathPoint2D previous(0.0, 0.0);
  int direction = DirectionDown;
  // status not looked at, nor the direction: the point stays (0, 0) when nothing is written.
  static_cast<void>(host_calls::GetPreviewPoint<kObserved>(*_Preview, previousPosition, previous, direction));
  // status not looked at: the point stays where it was when nothing is written.
  static_cast<void>(QOR_HOST_CALL(ProjectPointOnAngle, In(previous, _RouteAngle, point), Out(point),
                                  QORSchematic2DGraphTools::ProjectPointOnAngle(previous, _RouteAngle, point)));
  if (!SnapGridIsOn<kObserved>()) {
    Report<kObserved>(_DecisionSink, decision_records::AngledProjection, _RouteAngle, previous, _CurrentPoint, point,
                      false);
    host_calls::ModifyLastPoint<kObserved>(*_Preview, point, static_cast<int>(_TargetSide));
    return;
  }
  QORMathPoint2D previousInView = previous;
  QORMathPoint2D pointInView = point;
  ToView<kObserved>(previousInView);
  ToView<kObserved>(pointInView);
  QORMathLine2D line;
  HRESULT const lineSet =
      QOR_HOST_CALL(LineSet, In(previousInView, pointInView), None(), line.Set(previousInView, pointInView));
  if (QORFailed(lineSet)) return;
  // status not looked at: the point stays on the projection when nothing is written.
  static_cast<void>(QOR_HOST_CALL(GetNearestGridPointsOnLine, In(line, pointInView), Out(pointInView),
                                  QORSchematic2DGraphTools::GetNearestGridPointsOnLine(line, pointInView)));
  ToSheet<kObserved>(pointInView);
  _RubberBandEnd = pointInView;
  Report<kObserved>(_DecisionSink, decision_records::AngledProjection, _RouteAngle, previous, _CurrentPoint,
                    pointInView, true);
  host_calls::ModifyLastPoint<kObserved>(*_Preview, pointInView, static_cast<int>(_TargetSide));
}

// The target's anchor (TargetTracking.cpp) uses both.
template bool QORRFLPLMLinkAgentObject::ApplyPortRule<false>(float, float, std::uint32_t&);
template bool QORRFLPLMLinkAgentObject::ApplyPortRule<true>(float, float, std::uint32_t&);
