/// \file
/// Viewers and view objects: how a window shows its model, and how a pointer
/// position in the viewer maps to a model position.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"
#include "QORHostExport.h"
#include "QORMath.h"

/// The drawing support of a viewer.
class QOR_HOST_API QORSupport {
 public:
  /// A support of scale `scale`.
  explicit QORSupport(float scale = 1.0f) noexcept : _scale(scale) {}
  /// The support's scale: support units per model unit.
  float GetSupportScale() const noexcept { return _scale; }
  /// Sets the support's scale.
  void SetSupportScale(float scale) noexcept { _scale = scale; }

 private:
  float _scale;
};

/// The viewer of an editor window: its graphic area and drawing support.
class QOR_HOST_API QORViewer : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORViewer)

 public:
  /// The width and height of the graphic area, in pixels; a null pointer is
  /// skipped. Never fails.
  virtual void GetGraphicSize(float* width, float* height) const;
  /// Millimetres per support unit.
  virtual float GetMMInSupportUnit() const;
  /// The viewer's drawing support; the reference is valid while the viewer
  /// lives.
  virtual QORSupport const& GetSupport() const;
};

/// The object through which an editor window maps pointer positions.
class QOR_HOST_API QORViewObject : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORViewObject)

 public:
  /// Maps the pointer (pointerX, pointerY), in pixels from the graphic area's
  /// top-left corner, to the model: `nearPoint` receives the model point under
  /// the pointer, `farPoint` the same point pushed one unit away from the
  /// viewer. width and height are the graphic area's size, mmInSupportUnit and
  /// supportScale the viewer's.
  ///
  /// The model point is centre + ((pointerX - width/2), (height/2 - pointerY))
  /// * mmInSupportUnit / supportScale / zoom, where centre is the model point
  /// the view shows at the centre of the graphic area and zoom the view's zoom
  /// factor; a zero divisor gives IEEE results. Never fails.
  virtual void PointerToModel(float pointerX, float pointerY, QORMathPointf& nearPoint, QORMathPointf& farPoint,
                              float width, float height, float mmInSupportUnit, float supportScale) const;
};
