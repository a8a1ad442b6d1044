// A graph object of a functional or logical diagram (an instance, a port, a
// link...): its box and its extent, in the object's own frame.
#pragma once

#include "QORHandle.h"

class AUTIGphObject : public virtual QORBaseUnknown {
  QOR_INTERFACE(AUTIGphObject)

 public:
  // Non-zero when the object is drawn as a box, from (0, 0) to (width, height).
  virtual int IsABox() = 0;
  virtual float GetWidth() = 0;
  virtual float GetHeight() = 0;
  // The object's drawn extent: two X bounds, then two Y bounds. Nothing is
  // written when the status is negative.
  virtual HRESULT GetExtent(float& xMin, float& xMax, float& yMin, float& yMax) = 0;
};

QOR_DEFINE_IID(AUTIGphObject);
using AUTIGphObject_var = QORHandle<AUTIGphObject>;
