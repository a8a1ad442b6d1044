// The pointer-to-model mapping of a view (internal to the host library),
// shared by the host's view object and the simulated one.
#pragma once

#include "QORMath.h"

namespace qorhost_view {

// The model point is centre + ((pointerX - width/2), (height/2 - pointerY))
// * mmInSupportUnit / supportScale / zoom; the far point lies one unit behind
// it. A zero divisor gives IEEE results.
inline void PointerToModel(double centreX, double centreY, double zoom, float pointerX, float pointerY,
                           QORMathPointf& nearPoint, QORMathPointf& farPoint, float width, float height,
                           float mmInSupportUnit, float supportScale) {
  double const unit = static_cast<double>(mmInSupportUnit) / static_cast<double>(supportScale) / zoom;
  double const x = centreX + (static_cast<double>(pointerX) - static_cast<double>(width) / 2.0) * unit;
  double const y = centreY + (static_cast<double>(height) / 2.0 - static_cast<double>(pointerY)) * unit;
  nearPoint.x = static_cast<float>(x);
  nearPoint.y = static_cast<float>(y);
  nearPoint.z = 0.0f;
  farPoint.x = nearPoint.x;
  farPoint.y = nearPoint.y;
  farPoint.z = -1.0f;
}

}  // namespace qorhost_view
