// Target tracking: a pointer event over an object anchors the rubber band on
// it, turns a schematic origin towards it and feeds the auto-routing preview.
// Relies on the host's graph interfaces, visualisation tools and grid snap.
#include "AUTIGphObject.h"
#include "QORAutoRoutePreview.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORRFLPLMPortOccurrence.h"
#include "QORRFLPLMVisuTools.h"

namespace {

// The origin's direction in a schematic, from where the target's anchor
// (x, y) lies: opposite to the target's side for a free origin, across the
// origin's segment for a route origin. False when neither applies, and the
// port rule decides. An equal coordinate, or one that is not a number, takes
// the second choice.
bool OriginSideFromOrigin(QORBaseUnknown_var const& originObject, unsigned char onHorizontalSegment,
                          unsigned char onVerticalSegment, QORMathPoint2D const& origin, float x, float y,
                          std::uint32_t targetSide, std::uint32_t& originSide) {
  if (!originObject) {
    static_cast<void>(GetOppositeDirection(targetSide, originSide));
    return true;
  }
  if (onHorizontalSegment == 1) {
    originSide = origin.GetY() > static_cast<double>(y) ? DirectionDown : DirectionUp;
    return true;
  }
  if (onVerticalSegment == 1) {
    originSide = origin.GetX() > static_cast<double>(x) ? DirectionLeft : DirectionRight;
    return true;
  }
  return false;
}

// How a diagram target is anchored.
enum class DiagramAnchoring {
  kNone,            // no anchor: the pointer position is kept
  kFixed,           // the target's own anchor; the position does not choose it
  kPositionChooses  // the position, in the target's frame, chooses the side
};

DiagramAnchoring ClassifyDiagramTarget(QORBaseUnknown_var const& target) {
  AUTIGphObject_var const graphObject = target;
  if (!graphObject) return DiagramAnchoring::kNone;
  if (graphObject->IsABox() != 0) return DiagramAnchoring::kPositionChooses;
  bool const isInstance = target->IsAKindOf(QORRFLPLMInstanceOccurrence::ClassName()) == 1;
  if (!isInstance && target->IsAKindOf(QORRFLPLMPortOccurrence::ClassName()) != 1) return DiagramAnchoring::kNone;
  if (isInstance && QORRFLPLMVisuTools::GetMinimizeStatus(target) == 0) return DiagramAnchoring::kPositionChooses;
  return DiagramAnchoring::kFixed;
}

// Moves the pointer position into the frame the target's anchor is computed
// in: its reference frame for a diagram in global coordinates, the view's
// coordinates otherwise.
QORMathPoint2D PositionInTargetFrame(QORBaseUnknown_var const& target, unsigned char viewMode, double px, double py,
                                     bool holdsViewOffsets, float offsetX, float offsetY) {
  QORMathPoint2D position(px, py);
  if (viewMode == 1) {
    // Status not looked at: where nothing is written the position stays.
    static_cast<void>(QORRFLPLMVisuTools::ConvertPointGlobalToReference(target, QORMathPoint(px, py, 0.0), position));
    return position;
  }
  // A 2D indication's position holds the offsets already (they are added
  // when it is acquired); adding them again would put the anchor one view
  // offset away from the pointer.
  if (holdsViewOffsets) return position;
  return QORMathPoint2D(px + static_cast<double>(offsetX), py + static_cast<double>(offsetY));
}

// Brings an anchor computed in the target's reference frame back to global
// coordinates, on the grid.
void AnchorToGlobal(QORBaseUnknown_var const& target, float& x, float& y) {
  QORMathPoint global(0.0, 0.0, 0.0);
  // Status not looked at: the anchor takes whatever the point holds.
  static_cast<void>(QORRFLPLMVisuTools::ConvertPointReferenceToGlobal(
      target, QORMathPoint2D(static_cast<double>(x), static_cast<double>(y)), global));
  x = static_cast<float>(global.GetX());
  y = static_cast<float>(global.GetY());
  // Result not looked at: the snapped anchor is written in place either way.
  static_cast<void>(
      QORRFLPLMBaseUIServices::GetPositionSnapToGrid(x, y, x, y, -100000.0f, 100000.0f, -100000.0f, 100000.0f, 0));
}

}  // namespace

void QORRFLPLMLinkAgentObject::TrackTarget(double px, double py, bool holdsViewOffsets, float& x, float& y) {
  if (_ViewMode == 0) {
    // Status not looked at: what is not written keeps the pointer position
    // and the earlier target direction.
    static_cast<void>(GetSchematicCoordinates(_TargetObject, QORMathPoint2D(px, py), x, y, _TargetSide));
    if (_Preview != nullptr) {
      _Preview->SetEndObject(_TargetObject);
      // In straight routing the origin's direction stays.
      if (_Preview->GetStraightRouteMode() == 0) {
        if (!OriginSideFromOrigin(_OriginObject, _OriginOnHorizontalSegment, _OriginOnVerticalSegment, _OriginPoint, x,
                                  y, _TargetSide, _OriginSide)) {
          static_cast<void>(ApplyPortRule(x, y, _OriginSide));
        }
        static_cast<void>(_Preview->ModifyPoint(1, _OriginPoint, static_cast<int>(_OriginSide)));
      }
    }
  } else if (_TargetObject != _OriginObject.GetPointer()) {
    DiagramAnchoring const anchoring = ClassifyDiagramTarget(_TargetObject);
    if (anchoring != DiagramAnchoring::kNone) {
      unsigned char const positionFlag = anchoring == DiagramAnchoring::kPositionChooses ? 1 : 0;
      QORMathPoint2D const position =
          positionFlag == 1
              ? PositionInTargetFrame(_TargetObject, _ViewMode, px, py, holdsViewOffsets, _ViewOffsetX, _ViewOffsetY)
              : QORMathPoint2D(px, py);
      HRESULT const status = GetCoordinates(_TargetObject, positionFlag, position, x, y, _TargetSide);
      if (QORSucceeded(status) && positionFlag == 1 && _ViewMode == 1) AnchorToGlobal(_TargetObject, x, y);
    }
  }
  if (_AutoRoutePreview != nullptr) {
    // Result not used: the auto-routing preview only shows the two ends.
    static_cast<void>(_AutoRoutePreview->UpdatePreview(_OriginObject, static_cast<float>(_OriginPoint.GetX()),
                                                       static_cast<float>(_OriginPoint.GetY()), _OriginSide,
                                                       _TargetObject, x, y, _TargetSide));
  }
}
