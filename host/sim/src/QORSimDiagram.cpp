// Scene objects of the simulated diagram editors.
#include "qorsim/QORSimDiagram.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QORSimGphObject::QORSimGphObject() : representation(QORAdopt(new QORSimGphRepresentation)) {}

HRESULT QORSimGphObject::QueryInterface(QORGuid const& iid, void** out) {
  bool const refused =
      (!isNode && iid == AUTIGphNode::InterfaceId()) || (!hasVisu && iid == QORI2DGeoVisu::InterfaceId());
  if (refused) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

HRESULT QORSimGphObject::GetExtent(float& xMin, float& xMax, float& yMin, float& yMax) {
  if (QORSimFaults::ShouldFail("GetExtent")) return E_FAIL;
  if (QORFailed(extentStatus)) return extentStatus;
  xMin = extentXMin;
  xMax = extentXMax;
  yMin = extentYMin;
  yMax = extentYMax;
  return extentStatus;
}

HRESULT QORSimGphObject::GetAnchorPoint(int connector, int which, float& x, float& y) {
  QORSimJournal::Call("GetAnchorPoint", connector, which);
  if (QORSimFaults::ShouldFail("GetAnchorPoint")) return E_FAIL;
  if (connector != 0) return E_INVALIDARG;
  if (which == -1) {
    if (QORFailed(defaultAnchorStatus)) return defaultAnchorStatus;
    x = defaultAnchorX;
    y = defaultAnchorY;
    return defaultAnchorStatus;
  }
  if (which != 0 || !hasAnchor) return E_FAIL;
  x = anchorX;
  y = anchorY;
  return S_OK;
}

HRESULT QORSimGphObject::GetAnchorDirection(int connector, std::uint32_t& direction) {
  if (connector != 0) return E_INVALIDARG;
  direction = anchorDirection;
  return S_OK;
}

HRESULT QORSimInstanceOccurrence::GetSymbol(QORBaseUnknown_var& out) {
  if (QORSimFaults::ShouldFail("GetSymbol")) return E_FAIL;
  out = symbol;
  return !symbol ? E_FAIL : S_OK;
}
