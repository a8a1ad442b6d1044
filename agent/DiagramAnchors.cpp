// Anchors on the occurrences of functional and logical diagrams: boxes,
// nodes, minimized and scaled instances, instances placed at their symbol.
// Relies on the host's graph interfaces, its 2D visualisation, its
// visualisation tools and the schematic symbol tools.
#include <cstdint>

#include "AUTIGphNode.h"
#include "AUTIGphObject.h"
#include "DecisionRecords.h"
#include "HostCalls.h"
#include "LinkEndDirection.h"
#include "QORI2DGeoVisu.h"
#include "QORIDifSymbol.h"
#include "QORMath.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORRFLPLMVisuTools.h"
#include "QORSchematic2DSymbolTools.h"

namespace {

using host_calls::In;
using host_calls::Narrow;
using host_calls::Out;

// What the nearest-side search of a box works on: the point and the box size
// in the box's own frame, and where that frame's origin lies.
struct BoxQuery {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  double offsetX = 0.0;
  double offsetY = 0.0;
};

template <bool kObserved>
float Width(AUTIGphObject_var const& graphObject) {
  return QOR_HOST_CALL(GetWidth, In(graphObject), host_calls::None(), graphObject->GetWidth());
}

template <bool kObserved>
float Height(AUTIGphObject_var const& graphObject) {
  return QOR_HOST_CALL(GetHeight, In(graphObject), host_calls::None(), graphObject->GetHeight());
}

template <bool kObserved>
bool HasRepresentation(AUTIGphObject_var const& graphObject) {
  QORI2DGeoVisu_var const visu = host_calls::Query<QORI2DGeoVisu, kObserved>(graphObject);
  return visu && QOR_HOST_CALL(GetRep, In(visu), host_calls::None(), visu->GetRep()) != nullptr;
}

template <bool kObserved>
void AnchorAtExtentCentre(AUTIGphObject_var const& graphObject, float& x, float& y) {
  float xMin = 0.0f;
  float xMax = 0.0f;
  float yMin = 0.0f;
  float yMax = 0.0f;
  // status not looked at: the bounds start at 0
  static_cast<void>(QOR_HOST_CALL(GetExtent, In(graphObject), Out(xMin, xMax, yMin, yMax),
                                  graphObject->GetExtent(xMin, xMax, yMin, yMax)));
  x = (xMin + xMax) * 0.5f;
  y = (yMin + yMax) * 0.5f;
}

// The node anchors that need no box: its own anchor, the centre of a
// minimized instance, or its default anchor when the position is not to be
// used. False when none applies.
template <bool kObserved>
bool AnchorWithoutBox(QORBaseUnknown_var const& object, AUTIGphObject_var const& graphObject,
                      AUTIGphNode_var const& node, unsigned char positionFlag, float& x, float& y,
                      std::uint32_t& direction) {
  HRESULT const own = QOR_HOST_CALL(GetAnchorPoint, In(node, 0, 0), Out(x, y), node->GetAnchorPoint(0, 0, x, y));
  if (QORSucceeded(own)) {
    // status not looked at: a failing node writes a direction or leaves the
    // one given (DirectionUnresolved), never garbage.
    static_cast<void>(
        QOR_HOST_CALL(GetAnchorDirection, In(node, 0), Out(direction), node->GetAnchorDirection(0, direction)));
    return true;
  }
  if (host_calls::MinimizeStatus<kObserved>(object) == 1) {
    AnchorAtExtentCentre<kObserved>(graphObject, x, y);
    return true;
  }
  if (positionFlag != 0) return false;
  // status not looked at: the anchor stays (0, 0) without a default
  static_cast<void>(QOR_HOST_CALL(GetAnchorPoint, In(node, 0, -1), Out(x, y), node->GetAnchorPoint(0, -1, x, y)));
  return true;
}

// In global coordinates the box is measured in its instance reference's
// frame: its drawn size divided by the reference's scale.
template <bool kObserved>
BoxQuery ScaledBox(QORBaseUnknown_var const& object, AUTIGphObject_var const& graphObject,
                   QORMathPoint2D const& position) {
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  // status not looked at: the scale starts at 1
  static_cast<void>(QOR_HOST_CALL(GetScalingInstanceReference, In(object), Out(scaleX, scaleY),
                                  QORRFLPLMVisuTools::GetScalingInstanceReference(object, scaleX, scaleY)));
  BoxQuery query;
  query.x = Narrow(position.GetX());
  query.y = Narrow(position.GetY());
  query.width = Width<kObserved>(graphObject) / scaleX;
  query.height = Height<kObserved>(graphObject) / scaleY;
  return query;
}

// In view coordinates an instance's box starts at its symbol's corner. An
// object without such a symbol gives the point (0, 0) and no offset.
template <bool kObserved>
BoxQuery SymbolPlacedBox(QORBaseUnknown_var const& object, AUTIGphObject_var const& graphObject,
                         QORMathPoint2D const& position) {
  BoxQuery query;
  query.width = Width<kObserved>(graphObject);
  query.height = Height<kObserved>(graphObject);
  if (host_calls::IsAKindOf<kObserved>(*object, host_calls::ClassName<QORRFLPLMInstanceOccurrence, kObserved>()) != 1) {
    return query;
  }
  auto* occurrence = dynamic_cast<QORRFLPLMInstanceOccurrence*>(
      QOR_HOST_CALL(GetImpl, In(object, 0), host_calls::None(), object->GetImpl(0)));
  if (occurrence == nullptr) return query;
  QORBaseUnknown_var symbol;
  // status not looked at: the handle tells
  static_cast<void>(QOR_HOST_CALL(GetSymbol, In(occurrence), Out(symbol), occurrence->GetSymbol(symbol)));
  QORIDifSymbol_var const difSymbol = host_calls::Query<QORIDifSymbol, kObserved>(symbol);
  if (!difSymbol) return query;
  double maxX = 0.0;
  double maxY = 0.0;
  // status not looked at: the corner starts at (0, 0)
  static_cast<void>(QOR_HOST_CALL(
      GetSymbolBoundingBox, In(difSymbol), Out(query.offsetX, maxX, query.offsetY, maxY),
      QORSchematic2DSymbolTools::GetSymbolBoundingBox(difSymbol, query.offsetX, maxX, query.offsetY, maxY)));
  query.x = Narrow(position.GetX() - query.offsetX);
  query.y = Narrow(position.GetY() - query.offsetY);
  return query;
}

}  // namespace

HRESULT QORRFLPLMLinkAgentObject::GetCoordinates(QORBaseUnknown_var object, unsigned char positionFlag,
                                                 QORMathPoint2D position, float& x, float& y,
                                                 std::uint32_t& direction) {
  return AnchorOn<kObserved>(object, positionFlag, position, x, y, direction);
}

template <bool kObserved>
HRESULT QORRFLPLMLinkAgentObject::AnchorOn(QORBaseUnknown_var const& object, unsigned char positionFlag,
                                           QORMathPoint2D position, float& x, float& y, std::uint32_t& direction) {
  x = 0.0f;
  y = 0.0f;
  direction = DirectionUnresolved;
  if (!object) return E_FAIL;
  if (_ViewMode == 0) return AnchorOnSchematic<kObserved>(object, position, x, y, direction);

  AUTIGphObject_var const graphObject = host_calls::Query<AUTIGphObject, kObserved>(object);
  AUTIGphNode_var const node = host_calls::Query<AUTIGphNode, kObserved>(object);
  if (!graphObject || !node || !HasRepresentation<kObserved>(graphObject)) return E_FAIL;

  if (QOR_HOST_CALL(IsABox, In(graphObject), host_calls::None(), graphObject->IsABox()) != 0) {
    float const width = Width<kObserved>(graphObject);
    float const height = Height<kObserved>(graphObject);
    if (positionFlag == 0) {
      x = 0.0f;
      y = height * 0.5f;
      return S_OK;
    }
    AnchorOnBoxSide<kObserved>(Narrow(position.GetX()), Narrow(position.GetY()), width, height, x, y, direction);
    std::uint32_t const side = direction;
    // The link leaves or enters the box across the side found, so it points the other way.
    GetOppositeDirection(direction, direction);
    decision_records::Report<kObserved>(_DecisionSink, decision_records::EndDirection, side, direction);
    return S_OK;
  }

  if (AnchorWithoutBox<kObserved>(object, graphObject, node, positionFlag, x, y, direction)) return S_OK;
  if (_ViewMode == 1) {
    BoxQuery const box = ScaledBox<kObserved>(object, graphObject, position);
    AnchorOnBoxSide<kObserved>(box.x, box.y, box.width, box.height, x, y, direction);
    return S_OK;
  }
  BoxQuery const box = SymbolPlacedBox<kObserved>(object, graphObject, position);
  AnchorOnBoxSide<kObserved>(box.x, box.y, box.width, box.height, x, y, direction);
  x = Narrow(static_cast<double>(x) + box.offsetX);
  y = Narrow(static_cast<double>(y) + box.offsetY);
  return S_OK;
}

// An event's target (TargetTracking.cpp) uses both.
template HRESULT QORRFLPLMLinkAgentObject::AnchorOn<false>(QORBaseUnknown_var const&, unsigned char, QORMathPoint2D,
                                                           float&, float&, std::uint32_t&);
template HRESULT QORRFLPLMLinkAgentObject::AnchorOn<true>(QORBaseUnknown_var const&, unsigned char, QORMathPoint2D,
                                                          float&, float&, std::uint32_t&);
