// Windows of the simulated application frame.
#include "qorsim/QORSimWindows.h"

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

QOR_IMPLEMENT_CLASS_NAMED(QORSimSchematicWindow, "QOREleSchematic2DWindow", QORFrmWindow, "qorhost")
QOR_IMPLEMENT_CLASS_NAMED(QORSimFLEditorWindow, "QORFLEditorWindow", QORFrmWindow, "qorhost")
QOR_IMPLEMENT_CLASS_NAMED(QORSimOtherWindow, "QORSimOtherWindow", QORFrmWindow, "qorhost")

HRESULT QORSimSchematicWindow::GetViewObject(QORViewObject** out) {
  if (out == nullptr) return E_INVALIDARG;
  if (QORSimFaults::ShouldFail("GetViewObject")) return *out = nullptr, E_FAIL;
  *out = viewObject.GetPointer();
  return viewObjectStatus;
}

HRESULT QORSimFLEditorWindow::RegisterAutoRoutingPreview(QORAutoRoutePreview** slot, unsigned char show) {
  QORSimJournal::Call("RegisterAutoRoutingPreview", slot == nullptr ? "null" : "slot", show);
  ++registerCalls;
  lastShow = show;
  if (slot == nullptr) return E_INVALIDARG;
  if (QORSimFaults::ShouldFail("RegisterAutoRoutingPreview")) return E_FAIL;
  if (!autoRoutePreview) autoRoutePreview = QORAdopt(new QORSimAutoRoutePreview);
  ++registrations;
  *slot = autoRoutePreview.GetPointer();
  return S_OK;
}

HRESULT QORSimFLEditorWindow::UnregisterAutoRoutingPreview() {
  QORSimJournal::Call("UnregisterAutoRoutingPreview");
  ++unregisterCalls;
  if (registrations == 0) return E_FAIL;
  --registrations;
  return S_OK;
}
