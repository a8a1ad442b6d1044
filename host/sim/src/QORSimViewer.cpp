// The simulated viewer and view object.
#include "qorsim/QORSimViewer.h"

#include "QORViewMapping.h"
#include "qorsim/QORSimFaults.h"

void QORSimViewer::GetGraphicSize(float* width, float* height) const {
  QORSimAnsweredVoid("GetGraphicSize", [&] {
    // Either pointer may be null, so a caller can ask for one dimension alone.
    if (width != nullptr) *width = graphicWidth;
    if (height != nullptr) *height = graphicHeight;
  });
}

float QORSimViewer::GetMMInSupportUnit() const {
  return QORSimAnsweredValue("GetMMInSupportUnit", 0.0f, [this] { return mmInSupportUnit; });
}

QORSupport const& QORSimViewer::GetSupport() const {
  // The question is still put, so that the call is counted and an armed raise can throw; an answer
  // that comes back is dropped.
  static_cast<void>(QORSimFaults::Ask("GetSupport"));  // a reference: no other answer to give
  return support;
}

void QORSimViewObject::PointerToModel(float pointerX, float pointerY, QORMathPointf& nearPoint, QORMathPointf& farPoint,
                                      float width, float height, float mmInSupportUnit, float supportScale) const {
  QORSimAnsweredVoid("PointerToModel", [&] {
    qorhost_view::PointerToModel(centreX, centreY, zoom, pointerX, pointerY, nearPoint, farPoint, width, height,
                                 mmInSupportUnit, supportScale);
    // Overwrites the far point the mapping gave, so only its near point counts. With the default
    // depth (0, 0, -1), a near point (10, 20, 5) gives the far point (10, 20, 4).
    farPoint.x = nearPoint.x + depth.x;
    farPoint.y = nearPoint.y + depth.y;
    farPoint.z = nearPoint.z + depth.z;
  });
}
