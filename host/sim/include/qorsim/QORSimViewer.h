// The simulated viewer and view object: the host's viewer and view object
// with answers a test or a scenario sets. Their class names stay the host's
// ("QORViewer", "QORViewObject").
#pragma once

#include "QORHostExport.h"
#include "QORViewer.h"

// Answers GetGraphicSize, GetMMInSupportUnit and GetSupport from its data.
class QOR_HOST_API QORSimViewer : public QORViewer {
 public:
  void GetGraphicSize(float* width, float* height) const override;
  float GetMMInSupportUnit() const override;
  QORSupport const& GetSupport() const override;

  float graphicWidth = 800.0f;
  float graphicHeight = 600.0f;
  float mmInSupportUnit = 1.0f;
  QORSupport support;
};

// Maps pointer positions through its centre and zoom. The far point lies
// `depth` away from the near one: straight behind it in a view seen from the
// front, off to one side too in a tilted view.
class QOR_HOST_API QORSimViewObject : public QORViewObject {
 public:
  void PointerToModel(float pointerX, float pointerY, QORMathPointf& nearPoint, QORMathPointf& farPoint, float width,
                      float height, float mmInSupportUnit, float supportScale) const override;

  double centreX = 0.0;  // the model point shown at the centre of the graphic area
  double centreY = 0.0;
  double zoom = 1.0;
  QORMathPointf depth{0.0f, 0.0f, -1.0f};  // from the near point to the far one
};
