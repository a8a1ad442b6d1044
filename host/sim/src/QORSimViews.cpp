// Scene objects of the simulated diagram views.
#include "qorsim/QORSimViews.h"

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QOR_IMPLEMENT_CLASS(QORSimDifView, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimDifViewInstance, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimDifPresentation, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimPresentedObject, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORSimPLMReference, QORBaseUnknown, "qorhost")

HRESULT QORSimDifView::QueryInterface(QORGuid const& iid, void** out) {
  // The class always implements the instance interface, so a view that is not an instance has to
  // refuse it here, before the base would grant it.
  if (!isInstance && iid == QORIDifViewInstance::InterfaceId()) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

HRESULT QORSimDifView::GetPresentedObject(QORIDifPresentedObject_var& out) {
  QORSimJournal::Call("GetPresentedObject", this);
  return QORSimAnswered("GetPresentedObject", [&] {
    // Assigned whatever the status is, so a failing presentedStatus still comes with the presented
    // object, or with null if none is set.
    out = presented;
    return presentedStatus;
  });
}

HRESULT QORSimDifPresentation::GetPresentedObject(QORIDifPresentedObject_var& out) {
  QORSimJournal::Call("GetPresentedObject", this);
  return QORSimAnswered("GetPresentedObject", [&] {
    out = presented;
    return presentedStatus;
  });
}

HRESULT QORSimPresentedObject::GetComponent(void** out, QORGuid const& clsid) {
  QORSimJournal::Call("GetComponent", this);
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  // The call is handled step by step here instead of through QORSimAnswered, because the object to
  // answer with is known only after the component has been queried. The output is already null, so
  // the early returns below leave it that way.
  QORSimCall const call("GetComponent");
  if (call.Fails()) return call.Fail();
  if (!component) return call.Answer(E_FAIL);
  // The class identifier is passed on as an interface identifier: the component decides whether it
  // offers it, and on success it has added the caller's reference.
  HRESULT const found = component->QueryInterface(clsid, out);
  // What came back is a COM interface, a host object at its start: a failing
  // answer releases it.
  auto* object = static_cast<QORBaseUnknown*>(*out);
  // A failed query wins over componentStatus, which counts only when the component was found. If
  // the query gives S_OK and componentStatus is E_FAIL, the answer fails although an object was
  // obtained. The output is written again afterwards from the variable handed to Answer, not left
  // at what the query stored.
  HRESULT const status = call.Answer(QORFailed(found) ? found : componentStatus, object);
  *out = object;
  return status;
}

// The bases of the scene classes, instantiated and exported here once.
template class QORComponent<QORIDifView, QORIDifViewInstance, QORIDifPresentedComponentAccess>;
template class QORComponent<QORIDifViewInstance>;
template class QORComponent<QORIDifPresentedComponentAccess>;
template class QORComponent<QORIDifPresentedObject>;
