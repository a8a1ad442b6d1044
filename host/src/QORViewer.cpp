// Viewers and view objects.
#include "QORViewer.h"

#include "QORMetaClass.h"

QOR_IMPLEMENT_CLASS(QORViewer, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORViewObject, QORBaseUnknown, "qorhost")

void QORViewer::GetGraphicSize(float* width, float* height) const {
  if (width != nullptr) *width = graphicWidth;
  if (height != nullptr) *height = graphicHeight;
}

float QORViewer::GetMMInSupportUnit() const { return mmInSupportUnit; }
QORSupport const& QORViewer::GetSupport() const { return support; }

void QORViewObject::PointerToModel(float pointerX, float pointerY, QORMathPointf& nearPoint, QORMathPointf& farPoint,
                                   float width, float height, float mmInSupportUnit, float supportScale) const {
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
