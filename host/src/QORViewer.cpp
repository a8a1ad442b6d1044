// Viewers and view objects.
#include "QORViewer.h"

#include "QORMetaClass.h"
#include "QORViewMapping.h"
#include "qorsim/QORSimFaults.h"

QOR_IMPLEMENT_CLASS(QORViewer, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORViewObject, QORBaseUnknown, "qorhost")

// A viewer of the host's default window: an 800 by 600 graphic area, one
// millimetre per support unit, support scale 1.
void QORViewer::GetGraphicSize(float* width, float* height) const {
  QORSimAnsweredVoid("GetGraphicSize", [&] {
    if (width != nullptr) *width = 800.0f;
    if (height != nullptr) *height = 600.0f;
  });
}

float QORViewer::GetMMInSupportUnit() const {
  return QORSimAnsweredValue("GetMMInSupportUnit", 0.0f, [] { return 1.0f; });
}

QORSupport const& QORViewer::GetSupport() const {
  static_cast<void>(QORSimFaults::Ask("GetSupport"));  // a reference: no other answer to give
  static QORSupport const support;
  return support;
}

// The default view: the model origin at the centre, zoom 1.
void QORViewObject::PointerToModel(float pointerX, float pointerY, QORMathPointf& nearPoint, QORMathPointf& farPoint,
                                   float width, float height, float mmInSupportUnit, float supportScale) const {
  QORSimAnsweredVoid("PointerToModel", [&] {
    qorhost_view::PointerToModel(0.0, 0.0, 1.0, pointerX, pointerY, nearPoint, farPoint, width, height, mmInSupportUnit,
                                 supportScale);
  });
}
