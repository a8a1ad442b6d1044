/// \file
/// The host interface QORIRFLPLMGphHandlerSelection and its handle QORIRFLPLMGphHandlerSelection_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// The selection a graph handler makes in an RFLP diagram editor. When the
/// pointer lies on a handler (a resize grip, a port marker...), the handler is
/// the leaf of the picked path and stands for the object it designates.
class QOR_HOST_API QORIRFLPLMGphHandlerSelection : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIRFLPLMGphHandlerSelection)

 public:
  /// Writes the object the handler designates into *object, with one reference
  /// for the caller, or null when it designates none. A negative status on
  /// failure.
  /// On failure: `object` written (null).
  [[nodiscard]] virtual HRESULT GetSelectedObject(QORBaseUnknown** object) = 0;
};

QOR_DEFINE_IID(QORIRFLPLMGphHandlerSelection);
/// A handle on QORIRFLPLMGphHandlerSelection, built from any handle or pointer:
/// null when the object does not offer QORIRFLPLMGphHandlerSelection (interface
/// id IID_QORIRFLPLMGphHandlerSelection).
using QORIRFLPLMGphHandlerSelection_var = QORHandle<QORIRFLPLMGphHandlerSelection>;
