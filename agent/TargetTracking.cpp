// Target tracking: a pointer event over an object anchors the rubber band on
// it, turns a schematic origin towards it and feeds the auto-routing preview.
// Relies on the host's graph interfaces, visualisation tools and grid snap.
#include "AUTIGphObject.h"
#include "DecisionRecords.h"
#include "HostCalls.h"
#include "QORAutoRoutePreview.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORRFLPLMPortOccurrence.h"
#include "QORRFLPLMVisuTools.h"

namespace {

using decision_records::Report;
using decision_records::ReportBuilt;
using host_calls::In;
using host_calls::Out;

// The origin's direction in a schematic, from where the target's anchor
// (x, y) lies: opposite to the target's side for a free origin, across the
// origin's segment for a route origin. False when neither applies, and the
// port rule decides.
bool OriginSideFromOrigin(QORBaseUnknown_var const& originObject, unsigned char onHorizontalSegment,
                          unsigned char onVerticalSegment, QORMathPoint2D const& origin, float x, float y,
                          std::uint32_t targetSide, std::uint32_t& originSide) {
  if (!originObject) {
    GetOppositeDirection(targetSide, originSide);
    return true;
  }
  return host_calls::OriginSideAcrossSegment(onHorizontalSegment, onVerticalSegment, origin, x, y, originSide);
}

// How a diagram target is anchored.
enum class DiagramAnchoring {
  None,            // no anchor: the pointer position is kept
  Fixed,           // the target's own anchor; the position does not choose it
  PositionChooses  // the position, in the target's frame, chooses the side
};

LinkAgentText AnchoringText(DiagramAnchoring anchoring) {
  switch (anchoring) {
    case DiagramAnchoring::Fixed: return LinkAgentText::TargetOwnAnchor;
    case DiagramAnchoring::PositionChooses: return LinkAgentText::TargetBox;
    case DiagramAnchoring::None: break;
  }
  return LinkAgentText::TargetNoAnchor;
}

template <bool kObserved>
DiagramAnchoring ClassifyDiagramTarget(QORBaseUnknown_var const& target) {
  AUTIGphObject_var const graphObject = host_calls::Query<AUTIGphObject, kObserved>(target);
  if (!graphObject) return DiagramAnchoring::None;
  if (QOR_HOST_CALL(IsABox, In(graphObject), host_calls::None(), graphObject->IsABox()) != 0) {
    return DiagramAnchoring::PositionChooses;
  }
  bool const isInstance =
      host_calls::IsAKindOf<kObserved>(*target, host_calls::ClassName<QORRFLPLMInstanceOccurrence, kObserved>()) == 1;
  if (!isInstance &&
      host_calls::IsAKindOf<kObserved>(*target, host_calls::ClassName<QORRFLPLMPortOccurrence, kObserved>()) != 1) {
    return DiagramAnchoring::None;
  }
  if (isInstance && host_calls::MinimizeStatus<kObserved>(target) == 0) return DiagramAnchoring::PositionChooses;
  return DiagramAnchoring::Fixed;
}

// Moves the pointer position into the frame the target's anchor is computed
// in: its reference frame for a diagram in global coordinates, the view's
// coordinates otherwise.
template <bool kObserved>
QORMathPoint2D PositionInTargetFrame(QORBaseUnknown_var const& target, unsigned char viewMode, double px, double py,
                                     bool holdsViewOffsets, float offsetX, float offsetY) {
  QORMathPoint2D position(px, py);
  if (viewMode == 1) {
    // status not looked at: where nothing is written the position stays.
    QORMathPoint const global(px, py, 0.0);
    static_cast<void>(QOR_HOST_CALL(ConvertPointGlobalToReference, In(target, global), Out(position),
                                    QORRFLPLMVisuTools::ConvertPointGlobalToReference(target, global, position)));
    return position;
  }
  // A position read from a 2D indication holds the offsets already (they
  // are added when it is acquired); adding them again would put the anchor
  // one view offset away from the pointer. Any other position, the (0, 0) of
  // a notification without an indication among them, takes them here.
  if (holdsViewOffsets) return position;
  return QORMathPoint2D(px + static_cast<double>(offsetX), py + static_cast<double>(offsetY));
}

}  // namespace

// Flattened, as DecodeNotification is: its steps here cost no call.
template <bool kObserved>
[[gnu::flatten]] bool QORRFLPLMLinkAgentObject::TrackTarget(double px, double py, bool holdsViewOffsets, float& x,
                                                            float& y) {
  LinkAgentText kind = LinkAgentText::TargetOrigin;
  bool endsOnTarget = false;
  if (_ViewMode == 0) {
    kind = LinkAgentText::TargetSchematic;
    // status not looked at: what is not written keeps the pointer position
    // and the earlier target direction.
    static_cast<void>(AnchorOnSchematic<kObserved>(_TargetObject, QORMathPoint2D(px, py), x, y, _TargetSide));
    if (_Preview != nullptr) {
      endsOnTarget = true;
      // In straight routing the origin's direction stays.
      if (host_calls::StraightRouteMode<kObserved>(*_Preview) == 0) {
        LinkAgentText rule =
            !_OriginObject ? LinkAgentText::OrthogonalSideOppositeTarget : LinkAgentText::OrthogonalSideAcrossSegment;
        if (!OriginSideFromOrigin(_OriginObject, _OriginOnHorizontalSegment, _OriginOnVerticalSegment, _OriginPoint, x,
                                  y, _TargetSide, _OriginSide)) {
          rule = ApplyPortRule<kObserved>(x, y, _OriginSide) ? LinkAgentText::OrthogonalSidePortRule
                                                             : LinkAgentText::OrthogonalSideNone;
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
    }
  } else if (_TargetObject != _OriginObject.GetPointer()) {
    DiagramAnchoring const anchoring = ClassifyDiagramTarget<kObserved>(_TargetObject);
    kind = AnchoringText(anchoring);
    if (anchoring != DiagramAnchoring::None) {
      unsigned char const positionFlag = anchoring == DiagramAnchoring::PositionChooses ? 1 : 0;
      QORMathPoint2D const position =
          positionFlag == 1 ? PositionInTargetFrame<kObserved>(_TargetObject, _ViewMode, px, py, holdsViewOffsets,
                                                               _ViewOffsetX, _ViewOffsetY)
                            : QORMathPoint2D(px, py);
      HRESULT const status = AnchorOn<kObserved>(_TargetObject, positionFlag, position, x, y, _TargetSide);
      if (QORSucceeded(status) && positionFlag == 1 && _ViewMode == 1)
        host_calls::ReferenceToGlobalOnGrid<kObserved>(_TargetObject, x, y);
    }
  }
  ReportBuilt<kObserved>(_DecisionSink, decision_records::Target, [&] {
    return decision_records::TargetAnchor{kind, _ViewMode, holdsViewOffsets, px, py, x, y, _TargetSide};
  });
  if (_AutoRoutePreview != nullptr) {
    Report<kObserved>(_DecisionSink, decision_records::AutoRouteFeed, host_calls::Narrow(_OriginPoint.GetX()),
                      host_calls::Narrow(_OriginPoint.GetY()), _OriginSide, x, y, _TargetSide);
    // status not looked at: the auto-routing preview only shows the two ends.
    float const originX = host_calls::Narrow(_OriginPoint.GetX());
    float const originY = host_calls::Narrow(_OriginPoint.GetY());
    static_cast<void>(QOR_HOST_CALL(
        UpdatePreview,
        In(_AutoRoutePreview, _OriginObject, originX, originY, _OriginSide, _TargetObject, x, y, _TargetSide),
        host_calls::None(),
        _AutoRoutePreview->UpdatePreview(_OriginObject, originX, originY, _OriginSide, _TargetObject, x, y,
                                         _TargetSide)));
  }
  return endsOnTarget;
}

// The pointer's event (PointerTracking.cpp) uses both.
template bool QORRFLPLMLinkAgentObject::TrackTarget<false>(double, double, bool, float&, float&);
template bool QORRFLPLMLinkAgentObject::TrackTarget<true>(double, double, bool, float&, float&);
