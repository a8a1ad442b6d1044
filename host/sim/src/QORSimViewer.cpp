// The simulated viewer and view object.
#include "qorsim/QORSimViewer.h"

#include "QORViewMapping.h"

// Either pointer may be null when the caller wants just one of the two sizes.
void QORSimViewer::GetGraphicSize(float* width, float* height) const {
  if (width != nullptr) *width = graphicWidth;
  if (height != nullptr) *height = graphicHeight;
}

void QORSimViewObject::PointerToModel(float pointerX, float pointerY, QORMathPointf& nearPoint, QORMathPointf& farPoint,
                                      float width, float height, float mmInSupportUnit, float supportScale) const {
  qorhost_view::PointerToModel(centreX, centreY, zoom, pointerX, pointerY, nearPoint, farPoint, width, height,
                               mmInSupportUnit, supportScale);
  // Replaces the far point from the mapping, so the line of sight follows depth: near (1, 2, 0)
  // with depth (0, 0, -10) gives far (1, 2, -10).
  farPoint.x = nearPoint.x + depth.x;
  farPoint.y = nearPoint.y + depth.y;
  farPoint.z = nearPoint.z + depth.z;
}
