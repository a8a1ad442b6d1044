// Scene objects of the simulated diagram editors.
#include "qorsim/QORSimDiagram.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

// Answers the diagram editors' calls from the public data of the scene objects. The getters first
// write the call to the journal, then give their own answer, as a lambda, to QORSimAnswered under
// the service's registered name, with numeric outputs in the registry's order.
QORSimGphObject::QORSimGphObject() : representation(QORAdopt(new QORSimGphRepresentation)) {}

HRESULT QORSimGphObject::QueryInterface(QORGuid const& iid, void** out) {
  // A cleared isNode or hasVisu hides just that one interface; other requests go to the base, and
  // a refusal nulls the output.
  bool const refused =
      (!isNode && iid == AUTIGphNode::InterfaceId()) || (!hasVisu && iid == QORI2DGeoVisu::InterfaceId());
  if (refused) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

HRESULT QORSimGphObject::GetExtent(float& xMin, float& xMax, float& yMin, float& yMax) {
  QORSimJournal::Call("GetExtent", this);
  auto const work = [&] {
    // A failing extentStatus leaves the four outputs as they were.
    if (QORFailed(extentStatus)) return extentStatus;
    xMin = extentXMin;
    xMax = extentXMax;
    yMin = extentYMin;
    yMax = extentYMax;
    return extentStatus;
  };
  return QORSimAnswered("GetExtent", work, xMin, xMax, yMin, yMax);
}

HRESULT QORSimGphObject::GetAnchorPoint(int connector, int which, float& x, float& y) {
  QORSimJournal::Call("GetAnchorPoint", connector, which);
  auto const work = [&] {
    if (connector != 0) return E_INVALIDARG;
    // Anchor -1 is answered even when hasAnchor is false; only anchor 0 needs that flag.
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
  };
  return QORSimAnswered("GetAnchorPoint", work, x, y);
}

HRESULT QORSimGphObject::GetAnchorDirection(int connector, std::uint32_t& direction) {
  QORSimJournal::Call("GetAnchorDirection", this, connector);
  auto const work = [&] {
    if (connector != 0) return E_INVALIDARG;
    direction = anchorDirection;
    return S_OK;
  };
  return QORSimAnswered("GetAnchorDirection", work, direction);
}

HRESULT QORSimInstanceOccurrence::GetSymbol(QORBaseUnknown_var& out) {
  QORSimJournal::Call("GetSymbol", this);
  return QORSimAnswered("GetSymbol", [&] {
    // A missing symbol still overwrites the caller's handle with null before E_FAIL is returned.
    out = symbol;
    return !symbol ? E_FAIL : S_OK;
  });
}

// The bases of the scene classes, instantiated and exported here once.
template class QORComponent<AUTIGphObject, AUTIGphNode, QORI2DGeoVisu>;
