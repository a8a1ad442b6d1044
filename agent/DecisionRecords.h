// The agent's decision recorders, one per record a rule makes, all written
// from the rows of LinkAgentDecisions.def. Internal to the agent. A rule
// reports through Report<kObserved>(sink, recorder, values...): with no sink
// that is one test of a pointer, and none in an operation that found no sink
// as it started; the recorders are kept out of line and marked cold,
// so that an event without a sink runs the rules' own code, laid out as it
// would be without records.
#pragma once

#include <cstdint>

#include "LinkAgentDecision.h"
#include "QORListVal.h"
#include "QORMath.h"

#define TOLVARIN_RECORDER __attribute__((cold, noinline))

namespace decision_records {

// Calls `recorder(*sink, values...)` when there is a sink; the one place
// that asks. Called as Report<kObserved>(...): where kObserved is false (an
// operation that found no sink, CaptureRecords.h) nothing is asked.
template <bool kObserved, class Recorder, class... Values>
inline void Report([[maybe_unused]] LinkAgentDecisionSink* sink, [[maybe_unused]] Recorder recorder,
                   [[maybe_unused]] Values const&... values) {
  if constexpr (kObserved) {
    if (sink != nullptr) recorder(*sink, values...);
  }
}

// As Report, for a record whose values make a struct: `build` makes it, and
// only with a sink, so that an event without one stores nothing for it.
template <bool kObserved, class Recorder, class Build>
inline void ReportBuilt([[maybe_unused]] LinkAgentDecisionSink* sink, [[maybe_unused]] Recorder recorder,
                        [[maybe_unused]] Build const& build) {
  if constexpr (kObserved) {
    if (sink != nullptr) recorder(*sink, build());
  }
}

// Where a pointer event's position came from.
struct Acquisition {
  LinkAgentText way;
  unsigned char use3DViewpoint;
  unsigned char viewMode;
  bool found;
  bool offsetsAdded;
  double x;
  double y;
};
TOLVARIN_RECORDER void Acquire(LinkAgentDecisionSink& sink, Acquisition const& acquisition);

// A grid snap of (x, y) to (snappedX, snappedY); `space` says where it
// happened, or why it did not.
TOLVARIN_RECORDER void GridSnap(LinkAgentDecisionSink& sink, LinkAgentText space, bool snapToGrid, float x, float y,
                                float snappedX, float snappedY);

// The box-side rule's numbers: the point and the box, the diagonals' heights
// at x, the side found, the anchor on it and on the grid.
struct BoxSideNumbers {
  float x;
  float y;
  float width;
  float height;
  float rising;
  float falling;
  float margin;
  std::uint32_t side;
  float anchorX;
  float anchorY;
  float snappedX;
  float snappedY;
};
TOLVARIN_RECORDER void BoxSide(LinkAgentDecisionSink& sink, BoxSideNumbers const& numbers);

// The direction of a link across a box's side.
TOLVARIN_RECORDER void EndDirection(LinkAgentDecisionSink& sink, std::uint32_t side, std::uint32_t direction);

// An end direction read from an orientation vector.
TOLVARIN_RECORDER void PortDirection(LinkAgentDecisionSink& sink, LinkAgentText source, double orientationX,
                                     double orientationY, std::uint32_t direction);

// The nearest segment of a route, and what its axis decided.
struct SegmentChoice {
  QORRawColldouble const& coordinates;  // the route description's, X, Y pairs
  float x;                              // the point before the search
  float y;
  int index;    // the segment chosen, from 1; 0 for none
  float footX;  // the point moved onto it
  float footY;
  double eps;  // the axis tolerance
  LinkAgentText axis;
  unsigned char originSet;
  unsigned char onVertical;
  unsigned char onHorizontal;
  std::uint32_t direction;
};
TOLVARIN_RECORDER void NearestSegment(LinkAgentDecisionSink& sink, SegmentChoice const& choice);

// The height snap: what was measured against which tolerances, and whether
// the point snapped; `offset` is an angle or a distance as the mode says.
struct HeightSnapNumbers {
  int mode;  // the agent's LinkAgentSnappingMode
  double originY;
  double dx;
  double guard;
  double upperTolerance;
  double lowerTolerance;
  double offset;
  bool snapped;
  double y;
  LinkAgentNote why;
};
TOLVARIN_RECORDER void HeightSnap(LinkAgentDecisionSink& sink, HeightSnapNumbers const& numbers);

// The represented route's angled setting, and what it switched on.
TOLVARIN_RECORDER void AngledDetection(LinkAgentDecisionSink& sink, double setting, unsigned char angledMode,
                                       int routeAngle, LinkAgentNote why);

// The moving end projected on the route angle from the point before it.
TOLVARIN_RECORDER void AngledProjection(LinkAgentDecisionSink& sink, int routeAngle, QORMathPoint2D const& previous,
                                        QORMathPoint2D const& point, QORMathPoint2D const& projected, bool onGrid);

// Both end directions chosen in orthogonal routing, by `rule`.
struct OrthogonalSides {
  LinkAgentText rule;
  bool originObject;
  unsigned char onHorizontal;
  unsigned char onVertical;
  QORMathPoint2D origin;
  float x;
  float y;
  std::uint32_t originSide;
  std::uint32_t targetSide;
};
TOLVARIN_RECORDER void OrthogonalSide(LinkAgentDecisionSink& sink, OrthogonalSides const& sides);

// The anchor on the object under the pointer.
struct TargetAnchor {
  LinkAgentText kind;
  unsigned char viewMode;
  bool holdsViewOffsets;
  double px;
  double py;
  float x;
  float y;
  std::uint32_t targetSide;
};
TOLVARIN_RECORDER void Target(LinkAgentDecisionSink& sink, TargetAnchor const& anchor);

// The two ends given to the editor's auto-routing preview.
TOLVARIN_RECORDER void AutoRouteFeed(LinkAgentDecisionSink& sink, float originX, float originY,
                                     std::uint32_t originSide, float targetX, float targetY, std::uint32_t targetSide);

}  // namespace decision_records
