// The selection a graph handler makes in an RFLP diagram editor. When the
// pointer lies on a handler (a resize grip, a port marker...), the handler is
// the leaf of the picked path and stands for the object it designates.
#pragma once

#include "QORHandle.h"

class QORIRFLPLMGphHandlerSelection : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORIRFLPLMGphHandlerSelection)

 public:
  // Writes the object the handler designates into *object, with one reference
  // for the caller, or null when it designates none. A negative status on
  // failure; *object is null then.
  virtual HRESULT GetSelectedObject(QORBaseUnknown** object) = 0;
};

QOR_DEFINE_IID(QORIRFLPLMGphHandlerSelection);
using QORIRFLPLMGphHandlerSelection_var = QORHandle<QORIRFLPLMGphHandlerSelection>;
