// Visualisation tools of the RFLP editors: the minimized state, the scale and
// the placement of the diagram occurrence a handle designates.
#include "QORRFLPLMVisuTools.h"

#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

namespace {

// Reads the state of one diagram occurrence by casting the handle's object to the simulated
// graphic object and taking its minimized flag or its placement. Each tool journals its arguments,
// then passes its work as a lambda to an answering helper. The two point conversions mirror each
// other in x and y, both using the placement's origin and scale. An object of another type gives
// status 0 or E_FAIL, and the work then writes no output.
QORSimGphObject* Occurrence(QORBaseUnknown_var const& object) {
  return dynamic_cast<QORSimGphObject*>(object.GetPointer());
}

}  // namespace

int QORRFLPLMVisuTools::GetMinimizeStatus(QORBaseUnknown_var object) {
  QORSimJournal::Call("GetMinimizeStatus", object);
  return QORSimAnsweredValue("GetMinimizeStatus", 0, [&] {
    QORSimGphObject const* occurrence = Occurrence(object);
    return occurrence != nullptr && occurrence->minimized ? 1 : 0;
  });
}

HRESULT QORRFLPLMVisuTools::GetScalingInstanceReference(QORBaseUnknown_var object, float& scaleX, float& scaleY) {
  QORSimJournal::Call("GetScalingInstanceReference", object);
  auto const work = [&] {
    QORSimGphObject const* occurrence = Occurrence(object);
    if (occurrence == nullptr) return E_FAIL;
    scaleX = occurrence->placement.scaleX;
    scaleY = occurrence->placement.scaleY;
    return S_OK;
  };
  return QORSimAnswered("GetScalingInstanceReference", work, scaleX, scaleY);
}

HRESULT QORRFLPLMVisuTools::ConvertPointGlobalToReference(QORBaseUnknown_var object, QORMathPoint const& global,
                                                          QORMathPoint2D& reference) {
  QORSimJournal::Call("ConvertPointGlobalToReference", object, global.GetX(), global.GetY(), global.GetZ());
  auto const work = [&] {
    QORSimGphObject const* occurrence = Occurrence(object);
    if (occurrence == nullptr) return E_FAIL;
    QORSimPlacement const& placement = occurrence->placement;
    // Both scales are divisors below, so a zero in either one is refused before `reference` is
    // touched.
    if (placement.scaleX == 0.0f || placement.scaleY == 0.0f) return E_FAIL;
    // With origin (10, 20) and scale (2, 4), global (16, 28) gives ((16 - 10) / 2, (28 - 20) / 4)
    // = (3, 2). The global Z plays no part.
    reference.SetCoord((global.GetX() - placement.originX) / static_cast<double>(placement.scaleX),
                       (global.GetY() - placement.originY) / static_cast<double>(placement.scaleY));
    return S_OK;
  };
  return QORSimAnswered("ConvertPointGlobalToReference", work, reference);
}

HRESULT QORRFLPLMVisuTools::ConvertPointReferenceToGlobal(QORBaseUnknown_var object, QORMathPoint2D reference,
                                                          QORMathPoint& global) {
  QORSimJournal::Call("ConvertPointReferenceToGlobal", object, reference.GetX(), reference.GetY());
  auto const work = [&] {
    QORSimGphObject const* occurrence = Occurrence(object);
    if (occurrence == nullptr) return E_FAIL;
    QORSimPlacement const& placement = occurrence->placement;
    // The same placement takes (3, 2) back to (10 + 2 * 3, 20 + 4 * 2) = (16, 28). Z is written as
    // 0, so a height dropped by the opposite conversion does not come back. Nothing is divided
    // here, so a zero scale is accepted and puts that coordinate on the origin.
    global.SetCoord(placement.originX + static_cast<double>(placement.scaleX) * reference.GetX(),
                    placement.originY + static_cast<double>(placement.scaleY) * reference.GetY(), 0.0);
    return S_OK;
  };
  return QORSimAnswered("ConvertPointReferenceToGlobal", work, global);
}
