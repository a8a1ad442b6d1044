// Access to what a diagram element (a view, typically) presents.
#pragma once

#include "QORHandle.h"
#include "QORIDifPresentedObject.h"

class QORIDifPresentedComponentAccess : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifPresentedComponentAccess)

 public:
  // Sets `presented` to the object that the element presents; a null handle
  // when it presents nothing.
  virtual HRESULT GetPresentedObject(QORIDifPresentedObject_var& presented) = 0;
};

QOR_DEFINE_IID(QORIDifPresentedComponentAccess);
using QORIDifPresentedComponentAccess_var = QORHandle<QORIDifPresentedComponentAccess>;
