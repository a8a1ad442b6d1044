// What an operation puts back when the host raises its error through it.
// The error goes on to the caller untouched; these guards only make the agent
// as the operation found it, so that the next event does what it would have
// done had the failed one not happened. Relies on the preview's calls that
// never raise (point reads and writes, the straight-route mode) and on the
// start object, which is only ever the agent's.
#pragma once

#include <functional>

#include "HostCalls.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentObject.h"

// One pointer event: the fields it may write, taken when it starts and put
// back unless it finishes (the segment marks are recorded only where no call
// that may raise follows, before an origin gives the preview points). Whichever way it ends, the object under the
// pointer is forgotten: it counts for this event only.
class TOLVARIN_LOCAL QORRFLPLMLinkAgentObject::EventUndo {
 public:
  explicit EventUndo(QORRFLPLMLinkAgentObject& agent) noexcept
      : _agent(agent),
        _currentPoint(agent._CurrentPoint),
        _rubberBandEnd(agent._RubberBandEnd),
        _originSide(agent._OriginSide),
        _targetSide(agent._TargetSide),
        _angledMode(agent._AngledMode),
        _routeAngle(agent._RouteAngle),
        _straightMode(agent._StraightMode),
        _horizontalSnap(agent._HorizontalSnap),
        _snappingMode(agent._SnappingMode),
        _upperSnapTolerance(agent._UpperSnapTolerance),
        _lowerSnapTolerance(agent._LowerSnapTolerance) {}
  EventUndo(EventUndo const&) = delete;
  EventUndo& operator=(EventUndo const&) = delete;
  ~EventUndo() {
    if (!_finished) PutBack();
    _agent._TargetObject = nullptr;
  }
  void Finished() noexcept { _finished = true; }

 private:
  void PutBack() noexcept {
    QORRFLPLMLinkAgentObject& a = _agent;
    if (a._Preview != nullptr) {
      // The preview follows the agent's straight-route mode: an angled
      // setting or the intersection way may have switched both.
      if (a._StraightMode != _straightMode) host_calls::SetStraightRouteMode<kObserved>(*a._Preview, _straightMode);
      TurnOriginBack();
    }
    a._CurrentPoint = _currentPoint;
    a._RubberBandEnd = _rubberBandEnd;
    a._OriginSide = _originSide;
    a._TargetSide = _targetSide;
    a._AngledMode = _angledMode;
    a._RouteAngle = _routeAngle;
    a._StraightMode = _straightMode;
    a._HorizontalSnap = _horizontalSnap;
    a._SnappingMode = _snappingMode;
    a._UpperSnapTolerance = _upperSnapTolerance;
    a._LowerSnapTolerance = _lowerSnapTolerance;
  }
  // The event turns the preview's first point to a new origin side only by
  // writing the origin with it; where the point shows exactly that, it gets
  // the side back. Anything else there is not this event's doing.
  void TurnOriginBack() noexcept {
    QORRFLPLMLinkAgentObject& a = _agent;
    if (a._OriginSide == _originSide) return;
    QORMathPoint2D first;
    int direction = 0;
    if (QORFailed(host_calls::GetPreviewPoint<kObserved>(*a._Preview, 1, first, direction))) return;
    std::equal_to<double> const same;  // exactly: the event wrote this very point
    bool const turnedHere = same(first.GetX(), a._OriginPoint.GetX()) && same(first.GetY(), a._OriginPoint.GetY()) &&
                            direction == static_cast<int>(a._OriginSide);
    if (turnedHere) host_calls::ModifyPoint<kObserved>(*a._Preview, 1, a._OriginPoint, static_cast<int>(_originSide));
  }

  QORRFLPLMLinkAgentObject& _agent;
  bool _finished = false;
  QORMathPoint2D _currentPoint;
  QORMathPoint2D _rubberBandEnd;
  std::uint32_t _originSide;
  std::uint32_t _targetSide;
  unsigned char _angledMode;
  int _routeAngle;
  unsigned char _straightMode;
  unsigned char _horizontalSnap;
  LinkAgentSnappingMode _snappingMode;
  double _upperSnapTolerance;
  double _lowerSnapTolerance;
};

// A new origin: the origin's fields, the route segment marks and the
// preview's start object, put back
// unless the call finishes. Only the origin calls give the preview its start
// object, so the one it holds is what to give back.
class TOLVARIN_LOCAL QORRFLPLMLinkAgentObject::OriginUndo {
 public:
  explicit OriginUndo(QORRFLPLMLinkAgentObject& agent)
      : _agent(agent),
        _viewMode(agent._ViewMode),
        _originPoint(agent._OriginPoint),
        _originObject(agent._OriginObject),
        _originSide(agent._OriginSide),
        _onHorizontalSegment(agent._OriginOnHorizontalSegment),
        _onVerticalSegment(agent._OriginOnVerticalSegment),
        _startObject(agent._Preview != nullptr ? host_calls::StartObject<kObserved>(*agent._Preview)
                                               : QORBaseUnknown_var()) {}
  OriginUndo(OriginUndo const&) = delete;
  OriginUndo& operator=(OriginUndo const&) = delete;
  ~OriginUndo() {
    if (_finished) return;
    QORRFLPLMLinkAgentObject& a = _agent;
    a._ViewMode = _viewMode;
    a._OriginPoint = _originPoint;
    a._OriginObject = _originObject;
    a._OriginSide = _originSide;
    // The marks an origin on a route sets; a call after them may raise.
    a._OriginOnHorizontalSegment = _onHorizontalSegment;
    a._OriginOnVerticalSegment = _onVerticalSegment;
    // The host may raise through the setter too, by its header: that second
    // error is dropped, as the first is already on its way out (two would
    // end the program), and the preview keeps the start object it has.
    try {
      if (a._Preview != nullptr && host_calls::StartObject<kObserved>(*a._Preview) != _startObject) {
        host_calls::SetStartObject<kObserved>(*a._Preview, _startObject);
      }
    } catch (...) {  // NOLINT(bugprone-empty-catch)
    }
  }
  void Finished() noexcept { _finished = true; }

 private:
  QORRFLPLMLinkAgentObject& _agent;
  bool _finished = false;
  unsigned char _viewMode;
  QORMathPoint2D _originPoint;
  QORBaseUnknown_var _originObject;
  std::uint32_t _originSide;
  unsigned char _onHorizontalSegment;
  unsigned char _onVerticalSegment;
  QORBaseUnknown_var _startObject;
};
