// The object a diagram presents: it stands for a component of the PLM model
// and hands that component out by class id.
#pragma once

#include "QORHandle.h"

class QORIDifPresentedObject : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifPresentedObject)

 public:
  // Stores in *out the presented component as the class or interface `clsid`
  // (CLSID_QORBaseUnknown gives its QORBaseUnknown), with one reference for
  // the caller. *out is null, and the status negative, when there is no
  // component or it is not of that class.
  virtual HRESULT GetComponent(void** out, QORGuid const& clsid) = 0;
};

QOR_DEFINE_IID(QORIDifPresentedObject);
using QORIDifPresentedObject_var = QORHandle<QORIDifPresentedObject>;
