// The agent's decision recorders, out of the rules' way. Each writes one
// rule's record, with the keys of its rows in LinkAgentDecisions.def, in the
// order a reader of the trace sees them.
#include "DecisionRecords.h"

#include <cmath>

#include "LinkEndDirection.h"

namespace decision_records {

using Key = LinkAgentKey;

// The C++ type of each value picks how it is recorded: found and offsetsAdded are bools and go in
// as flags, while use3DViewpoint and viewMode are unsigned chars and go in as integers. Turning
// one of those bools into an unsigned char, without changing its key's kind in
// LinkAgentDecisions.def, stops the build at the static_assert in Add.
void Acquire(LinkAgentDecisionSink& sink, Acquisition const& a) {
  LinkAgentDecision decision(LinkAgentRule::Acquire);
  decision.Add<Key::AcquireInUse3DViewpoint>(a.use3DViewpoint).Add<Key::AcquireInViewMode>(a.viewMode);
  decision.Add<Key::AcquireOutWay>(a.way)
      .Add<Key::AcquireOutFound>(a.found)
      .Add<Key::AcquireOutX>(a.x)
      .Add<Key::AcquireOutY>(a.y)
      .Add<Key::AcquireOutOffsetsAdded>(a.offsetsAdded);
  // x and y are recorded even when no position was found, so a reader has to check the found flag
  // or this note before using them.
  if (!a.found) decision.Note(LinkAgentNote::AcquireNoPosition);
  sink.Record(decision);
}

void GridSnap(LinkAgentDecisionSink& sink, LinkAgentText space, bool snapToGrid, float x, float y, float snappedX,
              float snappedY) {
  // Each Add returns the same decision by reference, so the whole chain fills one temporary, which
  // lives until Record returns. Add sorts the values into inputs and outcomes by the key's row, so
  // the order here matters only within each of the two lists.
  sink.Record(LinkAgentDecision(LinkAgentRule::GridSnap)
                  .Add<Key::GridSnapInX>(x)
                  .Add<Key::GridSnapInY>(y)
                  .Add<Key::GridSnapInSnapToGrid>(snapToGrid)
                  .Add<Key::GridSnapInSpace>(space)
                  .Add<Key::GridSnapOutX>(snappedX)
                  .Add<Key::GridSnapOutY>(snappedY));
}

void BoxSide(LinkAgentDecisionSink& sink, BoxSideNumbers const& n) {
  // Each side comes from one row of the box-side tests.
  LinkAgentText row = LinkAgentText::BoxSideNone;
  float length = 0.0f;  // the length of the side the anchor runs along
  // The side decides which dimension bounds the anchor: below and above run along the width, left
  // and right along the height. In CheckPosition, a box 100 wide and 50 high with the point (50,
  // 10) has both diagonals at 25, so the side is DirectionDown and the length here is 100.
  switch (n.side) {
    case DirectionDown: row = LinkAgentText::BoxSideBelow, length = n.width; break;
    case DirectionLeft: row = LinkAgentText::BoxSideLeft, length = n.height; break;
    case DirectionUp: row = LinkAgentText::BoxSideAbove, length = n.width; break;
    case DirectionRight: row = LinkAgentText::BoxSideRight, length = n.height; break;
    default: break;
  }
  LinkAgentDecision decision(LinkAgentRule::BoxSide);
  decision.Add<Key::BoxSideInX>(n.x).Add<Key::BoxSideInY>(n.y);
  decision.Add<Key::BoxSideInWidth>(n.width).Add<Key::BoxSideInHeight>(n.height);
  decision.Add<Key::BoxSideInRising>(n.rising).Add<Key::BoxSideInFalling>(n.falling).Add<Key::BoxSideInMargin>(
      n.margin);
  decision.Add<Key::BoxSideOutRow>(row).Add<Key::BoxSideOutSide>(n.side);
  decision.Add<Key::BoxSideOutAnchorX>(n.anchorX).Add<Key::BoxSideOutAnchorY>(n.anchorY);
  // This mirrors the test in LimitAlongSide, so the two have to change together. With a margin of
  // 4, a side of 10 lets the anchor run up to 6, while a side of 4 or less counts as short and
  // holds the anchor at 0. Without a side the length is still 0 and would count as short too,
  // hence the first test.
  decision.Add<Key::BoxSideOutShortSide>(n.side != DirectionNone && !(length - n.margin > 0.0f));
  // CheckPosition copies the anchor before it snaps it in place, so the difference between these
  // values and the anchor above is what the grid snap changed.
  decision.Add<Key::BoxSideOutSnappedX>(n.snappedX).Add<Key::BoxSideOutSnappedY>(n.snappedY);
  if (n.side == DirectionNone) decision.Note(LinkAgentNote::BoxSideNoSide);
  sink.Record(decision);
}

void EndDirection(LinkAgentDecisionSink& sink, std::uint32_t side, std::uint32_t direction) {
  // GetCoordinates reports this after CheckPosition has reported the box side, so a sink sees the
  // side first and then the direction derived from it. The note is added unconditionally: here it
  // explains the outcome and does not mark a refusal.
  sink.Record(LinkAgentDecision(LinkAgentRule::EndDirection)
                  .Add<Key::EndDirectionOutSide>(side)
                  .Add<Key::EndDirectionOutDirection>(direction)
                  .Note(LinkAgentNote::EndDirectionCrosses));
}

void PortDirection(LinkAgentDecisionSink& sink, LinkAgentText source, double orientationX, double orientationY,
                   std::uint32_t direction) {
  // The source must be one of the texts listed for this key; Add checks that with an assert, so a
  // wrong one shows up only in builds with asserts enabled.
  sink.Record(LinkAgentDecision(LinkAgentRule::PortDirection)
                  .Add<Key::PortDirectionInSource>(source)
                  .Add<Key::PortDirectionInOrientationX>(orientationX)
                  .Add<Key::PortDirectionInOrientationY>(orientationY)
                  .Add<Key::PortDirectionOutDirection>(direction));
}

// One choice gives two records: first the segment and the point moved onto it, then what the
// segment's axis led to. A sink receives them in that order.
void NearestSegment(LinkAgentDecisionSink& sink, SegmentChoice const& c) {
  LinkAgentDecision nearest(LinkAgentRule::NearestSegment);
  // X and Y alternate in the collection, so 8 entries count as 4 points.
  nearest.Add<Key::NearestSegmentInX>(c.x).Add<Key::NearestSegmentInY>(c.y).Add<Key::NearestSegmentInPoints>(
      c.coordinates.Size() / 2);
  nearest.Add<Key::NearestSegmentOutIndex>(c.index)
      .Add<Key::NearestSegmentOutFootX>(c.footX)
      .Add<Key::NearestSegmentOutFootY>(c.footY);
  // The floats are widened before the subtraction, so the difference is not rounded to float
  // precision. A point (3, 4) moved to (0, 0) gives 5.
  nearest.Add<Key::NearestSegmentOutDistance>(std::hypot(static_cast<double>(c.footX) - static_cast<double>(c.x),
                                                         static_cast<double>(c.footY) - static_cast<double>(c.y)));
  int const k = c.index;
  // Segment k takes entries 2k-1 to 2k+2: segment 1 reads 1 to 4, segment 2 reads 3 to 6 and
  // shares a point with it. Index 0 means no segment, and then the record simply has no end
  // points, as it does when the collection is too short.
  if (k > 0 && c.coordinates.Size() >= 2 * k + 2) {
    nearest.Add<Key::NearestSegmentOutX1>(c.coordinates[2 * k - 1]).Add<Key::NearestSegmentOutY1>(c.coordinates[2 * k]);
    nearest.Add<Key::NearestSegmentOutX2>(c.coordinates[2 * k + 1])
        .Add<Key::NearestSegmentOutY2>(c.coordinates[2 * k + 2]);
  }
  sink.Record(nearest);

  LinkAgentDecision marks(LinkAgentRule::SegmentMarks);
  marks.Add<Key::SegmentMarksInIndex>(c.index)
      .Add<Key::SegmentMarksInEps>(c.eps)
      .Add<Key::SegmentMarksInOriginSet>(c.originSet)
      .Add<Key::SegmentMarksOutAxis>(c.axis);
  // A record carries either the two segment marks or the direction, never both, so a reader must
  // not expect all of these keys.
  if (c.originSet == 0) {
    marks.Add<Key::SegmentMarksOutOriginOnVerticalSegment>(c.onVertical)
        .Add<Key::SegmentMarksOutOriginOnHorizontalSegment>(c.onHorizontal);
  } else {
    marks.Add<Key::SegmentMarksOutDirection>(c.direction);
  }
  if (c.axis == LinkAgentText::SegmentMarksNeither) marks.Note(LinkAgentNote::SegmentMarksNeitherAxis);
  sink.Record(marks);
}

void HeightSnap(LinkAgentDecisionSink& sink, HeightSnapNumbers const& n) {
  // The agent's modes: 0 by angle, 1 by distance.
  LinkAgentText const mode = n.mode == 0   ? LinkAgentText::HeightSnapByAngle
                             : n.mode == 1 ? LinkAgentText::HeightSnapByDistance
                                           : LinkAgentText::HeightSnapOther;
  LinkAgentDecision decision(LinkAgentRule::HeightSnap);
  decision.Add<Key::HeightSnapInMode>(mode)
      .Add<Key::HeightSnapInOriginY>(n.originY)
      .Add<Key::HeightSnapInDx>(n.dx)
      .Add<Key::HeightSnapInGuard>(n.guard)
      .Add<Key::HeightSnapInUpperTolerance>(n.upperTolerance)
      .Add<Key::HeightSnapInLowerTolerance>(n.lowerTolerance);
  // The offset has one meaning per mode, so it goes under the angle key only for mode 0; other
  // modes write it under the distance key.
  if (mode == LinkAgentText::HeightSnapByAngle) {
    decision.Add<Key::HeightSnapOutAngle>(n.offset);
  } else {
    decision.Add<Key::HeightSnapOutDistance>(n.offset);
  }
  // The reason is passed on as given; LinkAgentNote::None leaves the record without a note.
  decision.Add<Key::HeightSnapOutSnapped>(n.snapped).Add<Key::HeightSnapOutY>(n.y).Note(n.why);
  sink.Record(decision);
}

void AngledDetection(LinkAgentDecisionSink& sink, double setting, unsigned char angledMode, int routeAngle,
                     LinkAgentNote why) {
  // Detection and projection share the Angled rule and its keys, so the stage text is what tells
  // their records apart.
  sink.Record(LinkAgentDecision(LinkAgentRule::Angled)
                  .Add<Key::AngledInStage>(LinkAgentText::AngledDetection)
                  .Add<Key::AngledInSetting>(setting)
                  .Add<Key::AngledOutAngledMode>(angledMode)
                  .Add<Key::AngledOutRouteAngle>(routeAngle)
                  .Note(why));
}

void AngledProjection(LinkAgentDecisionSink& sink, int routeAngle, QORMathPoint2D const& previous,
                      QORMathPoint2D const& point, QORMathPoint2D const& projected, bool onGrid) {
  sink.Record(LinkAgentDecision(LinkAgentRule::Angled)
                  .Add<Key::AngledInStage>(LinkAgentText::AngledProjection)
                  .Add<Key::AngledInRouteAngle>(routeAngle)
                  .Add<Key::AngledInPreviousX>(previous.GetX())
                  .Add<Key::AngledInPreviousY>(previous.GetY())
                  .Add<Key::AngledInX>(point.GetX())
                  .Add<Key::AngledInY>(point.GetY())
                  .Add<Key::AngledOutX>(projected.GetX())
                  .Add<Key::AngledOutY>(projected.GetY())
                  .Add<Key::AngledOutOnGrid>(onGrid));
}

void OrthogonalSide(LinkAgentDecisionSink& sink, OrthogonalSides const& s) {
  LinkAgentDecision decision(LinkAgentRule::OrthogonalSide);
  decision.Add<Key::OrthogonalSideInOriginObject>(s.originObject)
      .Add<Key::OrthogonalSideInOriginOnHorizontalSegment>(s.onHorizontal)
      .Add<Key::OrthogonalSideInOriginOnVerticalSegment>(s.onVertical)
      .Add<Key::OrthogonalSideInOriginX>(s.origin.GetX())
      .Add<Key::OrthogonalSideInOriginY>(s.origin.GetY())
      .Add<Key::OrthogonalSideInX>(s.x)
      .Add<Key::OrthogonalSideInY>(s.y)
      .Add<Key::OrthogonalSideOutRule>(s.rule)
      .Add<Key::OrthogonalSideOutOriginSide>(s.originSide)
      .Add<Key::OrthogonalSideOutTargetSide>(s.targetSide);
  // The note follows from the rule text alone; the two sides are recorded in either case.
  if (s.rule == LinkAgentText::OrthogonalSideNone) decision.Note(LinkAgentNote::OrthogonalSideNoRule);
  sink.Record(decision);
}

void Target(LinkAgentDecisionSink& sink, TargetAnchor const& a) {
  // The pointer position is a double and the anchor a float; Add stores both as double, so tiny
  // differences between them can come from the narrowing alone.
  sink.Record(LinkAgentDecision(LinkAgentRule::Target)
                  .Add<Key::TargetInViewMode>(a.viewMode)
                  .Add<Key::TargetInX>(a.px)
                  .Add<Key::TargetInY>(a.py)
                  .Add<Key::TargetInHoldsViewOffsets>(a.holdsViewOffsets)
                  .Add<Key::TargetOutKind>(a.kind)
                  .Add<Key::TargetOutX>(a.x)
                  .Add<Key::TargetOutY>(a.y)
                  .Add<Key::TargetOutTargetSide>(a.targetSide));
}

void AutoRouteFeed(LinkAgentDecisionSink& sink, float originX, float originY, std::uint32_t originSide, float targetX,
                   float targetY, std::uint32_t targetSide) {
  // The arguments are positional, origin first and then target, and the two ends have the same
  // types, so swapping them would still compile.
  sink.Record(LinkAgentDecision(LinkAgentRule::AutoRouteFeed)
                  .Add<Key::AutoRouteFeedOutOriginX>(originX)
                  .Add<Key::AutoRouteFeedOutOriginY>(originY)
                  .Add<Key::AutoRouteFeedOutOriginSide>(originSide)
                  .Add<Key::AutoRouteFeedOutTargetX>(targetX)
                  .Add<Key::AutoRouteFeedOutTargetY>(targetY)
                  .Add<Key::AutoRouteFeedOutTargetSide>(targetSide));
}

}  // namespace decision_records
