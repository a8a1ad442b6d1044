/// \file
/// The host interface QORIDifPresentedObject and its handle QORIDifPresentedObject_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// The object a diagram presents: it stands for a component of the PLM model
/// and hands that component out by class id.
class QOR_HOST_API QORIDifPresentedObject : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifPresentedObject)

 public:
  /// Stores in *out the presented component as the class or interface `clsid`
  /// (CLSID_QORBaseUnknown gives its QORBaseUnknown), with one reference for
  /// the caller. *out is null, and the status negative, when there is no
  /// component or it is not of that class.
  /// On failure: `out` written (null).
  [[nodiscard]] virtual HRESULT GetComponent(void** out, QORGuid const& clsid) = 0;
};

QOR_DEFINE_IID(QORIDifPresentedObject);
/// A handle on QORIDifPresentedObject, built from any handle or pointer: null
/// when the object does not offer QORIDifPresentedObject (interface id
/// IID_QORIDifPresentedObject).
using QORIDifPresentedObject_var = QORHandle<QORIDifPresentedObject>;
