// Windows of the simulated application frame.
#include "qorsim/QORSimWindows.h"

#include "QORAskedClassName.h"
#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimLedger.h"

QOR_IMPLEMENT_ASKED_CLASS_NAMED(QORSimSchematicWindow, QORSchematic2DWindowClassName, QORFrmWindow, "qorhost")
QOR_IMPLEMENT_ASKED_CLASS_NAMED(QORSimFLEditorWindow, "QORFLEditorWindow", QORFrmWindow, "qorhost")
QOR_IMPLEMENT_ASKED_CLASS_NAMED(QORSimOtherWindow, "QORSimOtherWindow", QORFrmWindow, "qorhost")

HRESULT QORSimSchematicWindow::GetViewObject(QORViewObject** out) {
  // Journaled ahead of the null check, so a call rejected for a null out still leaves an entry.
  QORSimJournal::Call("GetViewObject", this);
  if (out == nullptr) return E_INVALIDARG;
  // The view object is the window's, handed out without a reference.
  QORSimCall const call("GetViewObject");
  if (call.Fails()) return *out = nullptr, call.Fail();
  *out = viewObject.GetPointer();
  // The status goes out with the pointer already written, so a failing viewObjectStatus does not
  // clear it.
  return call.Answer(viewObjectStatus);
}

HRESULT QORSimFLEditorWindow::RegisterAutoRoutingPreview(QORAutoRoutePreview** slot, unsigned char show) {
  QORSimJournal::Call("RegisterAutoRoutingPreview", slot == nullptr ? "null" : "slot", show);
  // Counts calls, including those with a null slot or an armed failure; registrations counts only
  // those that succeed.
  ++registerCalls;
  lastShow = show;
  if (slot == nullptr) return E_INVALIDARG;
  // The preview stays the window's: the slot gets no reference.
  QORSimCall const call("RegisterAutoRoutingPreview");
  // Leaves before registrations is raised, so a failed call owes no unregistration.
  if (call.Fails()) return *slot = nullptr, call.Fail();
  // Later registrations reuse this object: two calls hand out the same pointer and leave
  // registrations at 2.
  if (!autoRoutePreview) autoRoutePreview = QORAdopt(new QORSimAutoRoutePreview);
  ++registrations;
  *slot = autoRoutePreview.GetPointer();
  return call.Answer(S_OK);
}

HRESULT QORSimFLEditorWindow::UnregisterAutoRoutingPreview() noexcept {
  QORSimJournal::Call("UnregisterAutoRoutingPreview");
  ++unregisterCalls;
  return QORSimAnswered("UnregisterAutoRoutingPreview", [this] {
    // Keeps the count from going below zero, which the destructor would otherwise report as
    // outstanding.
    if (registrations == 0) {
      QORSimLedger::ReportViolation("UnregisterAutoRoutingPreview on an FL editor window with no registration");
      return E_FAIL;
    }
    // Reaching zero does not release the preview; the window's handle still holds it.
    --registrations;
    return S_OK;
  });
}

QORSimFLEditorWindow::~QORSimFLEditorWindow() {
  if (registrations == 0) return;
  QORSimLedger::ReportViolation("an FL editor window closed with " + std::to_string(registrations) +
                                " registration(s) of its auto-routing preview outstanding");
  // The kept handle holds its own reference, so the preview outlives this window's member. When
  // QORSimHost::Reset itself drops the window, the preview is added during that reset and released
  // by its closing loop.
  if (autoRoutePreview) QORSimHost::KeepUntilReset(autoRoutePreview);
}

// The bases of the scene classes, instantiated and exported here once.
template class QORComponent<QORFrmWindow, QORISch2DEditorWindow>;
template class QORComponent<QORFrmWindow, QORIFLEditorWindow>;
template class QORComponent<QORFrmWindow>;
