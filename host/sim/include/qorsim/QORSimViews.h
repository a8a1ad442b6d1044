// Scene objects of the simulated diagram editors' views: views, view
// instances, what they present, and the PLM references behind them. Plain
// classes with public data: a test sets the data and hands the objects on.
//
// Relations point one way, from a view to what it presents and to the
// reference it belongs to, and from a reference to those it is connected
// to, so that a scene holds no reference cycle.
#pragma once

#include <vector>

#include "QORComponent.h"
#include "QORHostExport.h"
#include "QORIDifPresentedComponentAccess.h"
#include "QORIDifPresentedObject.h"
#include "QORIDifView.h"
#include "QORIDifViewInstance.h"

// The bases of the classes below, instantiated once in the host library
// and exported from it.
extern template class QOR_HOST_API QORComponent<QORIDifView, QORIDifViewInstance, QORIDifPresentedComponentAccess>;
extern template class QOR_HOST_API QORComponent<QORIDifViewInstance>;
extern template class QOR_HOST_API QORComponent<QORIDifPresentedComponentAccess>;
extern template class QOR_HOST_API QORComponent<QORIDifPresentedObject>;

// A diagram view. It presents `presented`, and belongs to `linkedReference`,
// the reference that aggregates it as one of its representations
// (QORSchematic2DViewServices::CheckViewForLinkedRef). With `isInstance` it is
// also an instance of `instanceOf` (a view nested in another diagram).
class QOR_HOST_API QORSimDifView
    : public QORComponent<QORIDifView, QORIDifViewInstance, QORIDifPresentedComponentAccess> {
  QOR_DECLARE_CLASS(QORSimDifView)

 public:
  using QORBaseUnknown::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override;

  QORIDifView_var GetView() override { return instanceOf; }
  HRESULT GetPresentedObject(QORIDifPresentedObject_var& out) override;

  QORIDifPresentedObject_var presented;
  HRESULT presentedStatus = S_OK;  // returned by GetPresentedObject, which fills the handle all the same
  QORBaseUnknown_var linkedReference;
  bool isInstance = false;
  QORIDifView_var instanceOf;
};

// An instance of a view placed in another diagram; it presents nothing itself.
class QOR_HOST_API QORSimDifViewInstance : public QORComponent<QORIDifViewInstance> {
  QOR_DECLARE_CLASS(QORSimDifViewInstance)

 public:
  QORIDifView_var GetView() override { return view; }

  QORIDifView_var view;
};

// A diagram element that presents a component without being a view (the
// presentation of an instance on a sheet, say).
class QOR_HOST_API QORSimDifPresentation : public QORComponent<QORIDifPresentedComponentAccess> {
  QOR_DECLARE_CLASS(QORSimDifPresentation)

 public:
  HRESULT GetPresentedObject(QORIDifPresentedObject_var& out) override;

  QORIDifPresentedObject_var presented;
  HRESULT presentedStatus = S_OK;
};

// What a view presents: it stands for `component`.
class QOR_HOST_API QORSimPresentedObject : public QORComponent<QORIDifPresentedObject> {
  QOR_DECLARE_CLASS(QORSimPresentedObject)

 public:
  // The component as `clsid` (its QORBaseUnknown or one of its interfaces).
  HRESULT GetComponent(void** out, QORGuid const& clsid) override;

  QORBaseUnknown_var component;
  HRESULT componentStatus = S_OK;  // returned when the component is found
};

// A PLM reference (or the component a view presents): the references it is
// connected to, for QORPLMEditorServices::GetAllConnectedReferences.
class QOR_HOST_API QORSimPLMReference : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORSimPLMReference)

 public:
  std::vector<QORBaseUnknown_var> connectedReferences;
};
