// The context and the owner of a diagram view. Relies on the host's diagram
// interfaces (view, view instance, presented-component access) and on two
// host services: the references connected to an object, and the one of them
// a view is linked to.
#include "QORRFLDifViewServices.h"

#include "QORIDifPresentedComponentAccess.h"
#include "QORIDifPresentedObject.h"
#include "QORIDifView.h"
#include "QORIDifViewInstance.h"
#include "QORListVal.h"
#include "QORPLMEditorServices.h"
#include "QORSchematic2DViewServices.h"

namespace {

// The object that `element` presents; null when it offers no access or
// presents nothing.
QORIDifPresentedObject_var PresentedObjectOf(QORBaseUnknown* element) {
  QORIDifPresentedObject_var presented;
  if (QORIDifPresentedComponentAccess_var access = element) {
    // status not looked at: the handle tells.
    static_cast<void>(access->GetPresentedObject(presented));
  }
  return presented;
}

// The component behind a presented object, possibly null.
QORBaseUnknown_var ComponentOf(QORIDifPresentedObject_var const& presented) {
  void* component = nullptr;
  // status not looked at: the pointer tells.
  static_cast<void>(presented->GetComponent(&component, CLSID_QORBaseUnknown));
  return QORAdopt(static_cast<QORBaseUnknown*>(component));
}

}  // namespace

HRESULT QORRFLDifViewServices::GetViewContext(QORBaseUnknown_var const& view, QORBaseUnknown_var& context) {
  QORIDifPresentedObject_var const presented = PresentedObjectOf(view.GetPointer());
  if (!presented) return E_FAIL;
  context = ComponentOf(presented);
  return S_OK;
}

HRESULT QORRFLDifViewServices::GetViewOwner(QORBaseUnknown_var const& view, QORBaseUnknown_var& owner) {
  if (!view) return E_FAIL;
  QORIDifView_var workingView = view;
  // A view instance stands for the view it instantiates, even a null one.
  if (QORIDifViewInstance_var instance = view) workingView = instance->GetView();

  QORIDifPresentedObject_var const presented = PresentedObjectOf(workingView.GetPointer());
  if (!presented) return E_FAIL;
  QORBaseUnknown_var context = ComponentOf(presented);
  if (!context) return E_FAIL;

  QORListValQORBaseUnknown_var references;
  QORListValQORBaseUnknown_var farReferences;  // the owner is among the direct ones
  // status not looked at: the lists tell.
  static_cast<void>(QORPLMEditorServices::GetAllConnectedReferences(context, references, farReferences));
  QORBaseUnknown_var linked;
  // status not looked at: the handle tells.
  static_cast<void>(QORSchematic2DViewServices::CheckViewForLinkedRef(workingView, references, linked));
  if (!linked) return E_FAIL;
  owner = linked;
  return S_OK;
}
