/// \file
/// The host interface QORIDifPresentedComponentAccess and its handle QORIDifPresentedComponentAccess_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORIDifPresentedObject.h"

/// Access to what a diagram element (a view, typically) presents.
class QOR_HOST_API QORIDifPresentedComponentAccess : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIDifPresentedComponentAccess)

 public:
  /// Sets `presented` to the object that the element presents; a null handle
  /// when it presents nothing.
  /// On failure: `presented` written (what it held, or the presented object,
  /// or null).
  [[nodiscard]] virtual HRESULT GetPresentedObject(QORIDifPresentedObject_var& presented) = 0;
};

QOR_DEFINE_IID(QORIDifPresentedComponentAccess);
/// A handle on QORIDifPresentedComponentAccess, built from any handle or
/// pointer: null when the object does not offer QORIDifPresentedComponentAccess
/// (interface id IID_QORIDifPresentedComponentAccess).
using QORIDifPresentedComponentAccess_var = QORHandle<QORIDifPresentedComponentAccess>;
