// Scene objects of the simulated diagram views.
#include "qorsim/QORSimViews.h"

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"

QOR_IMPLEMENT_CLASS(QORSimDifView, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimDifViewInstance, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimDifPresentation, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimPresentedObject, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimPLMReference, QORBaseUnknown, "qorhost")

HRESULT QORSimDifView::QueryInterface(QORGuid const& iid, void** out) {
  if (!isInstance && iid == QORIDifViewInstance::InterfaceId()) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

HRESULT QORSimDifView::GetPresentedObject(QORIDifPresentedObject_var& out) {
  if (QORSimFaults::ShouldFail("GetPresentedObject")) return E_FAIL;
  out = presented;
  return presentedStatus;
}

HRESULT QORSimDifPresentation::GetPresentedObject(QORIDifPresentedObject_var& out) {
  if (QORSimFaults::ShouldFail("GetPresentedObject")) return E_FAIL;
  out = presented;
  return presentedStatus;
}

HRESULT QORSimPresentedObject::GetComponent(void** out, QORGuid const& clsid) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (QORSimFaults::ShouldFail("GetComponent")) return E_FAIL;
  if (!component) return E_FAIL;
  HRESULT const found = component->QueryInterface(clsid, out);
  return QORFailed(found) ? found : componentStatus;
}
