/// \file
/// The host interface AUTIGphObject and its handle AUTIGphObject_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// A graph object of a functional or logical diagram (an instance, a port, a
/// link...): its box and its extent, in the object's own frame.
class QOR_HOST_API AUTIGphObject : public virtual QORBaseUnknown {
  QOR_INTERFACE(AUTIGphObject)

 public:
  /// Non-zero when the object is drawn as a box, from (0, 0) to (width, height).
  virtual int IsABox() = 0;
  /// The width of the object's box, in its own frame.
  virtual float GetWidth() = 0;
  /// The height of the object's box, in its own frame.
  virtual float GetHeight() = 0;
  /// The object's drawn extent: two X bounds, then two Y bounds.
  /// On failure: `xMin`, `xMax`, `yMin`, `yMax` unchanged.
  [[nodiscard]] virtual HRESULT GetExtent(float& xMin, float& xMax, float& yMin, float& yMax) = 0;
};

QOR_DEFINE_IID(AUTIGphObject);
/// A handle on AUTIGphObject, built from any handle or pointer: null when the
/// object does not offer AUTIGphObject (interface id IID_AUTIGphObject).
using AUTIGphObject_var = QORHandle<AUTIGphObject>;
