/// \file
/// The event objects a pointer notification can carry. QORCommand::SendObject
/// finds them by class name (ClassName()).
///
/// Positions: a 2D indication holds the pointer in 2D view coordinates without
/// the view position (the receiver adds it when it wants sheet coordinates); a
/// graphic-element intersection holds the 3D point where the pointer ray meets
/// the graphic elements, in global coordinates; a mouse event holds the pointer
/// in pixels from the graphic area's top-left corner.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"
#include "QORHostExport.h"
#include "QORMath.h"

/// A 2D indication: the pointer in a 2D view.
class QOR_HOST_API QOR2DIndication : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QOR2DIndication)

 public:
  /// An indication at `point`, 2D view coordinates without the view position.
  explicit QOR2DIndication(QORMathPoint2D const& point) noexcept : _point(point) {}
  /// The pointer, 2D view coordinates without the view position.
  QORMathPoint2D const& GetPoint() const noexcept { return _point; }

 private:
  QORMathPoint2D _point;
};

/// Where the pointer ray meets the graphic elements, with a 3D viewpoint.
class QOR_HOST_API QORGraphicElementIntersection : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORGraphicElementIntersection)

 public:
  /// An intersection at `point`, global coordinates.
  explicit QORGraphicElementIntersection(QORMathPoint const& point) noexcept : _point(point) {}
  /// The intersection point, global coordinates.
  QORMathPoint const& GetPoint() const noexcept { return _point; }

 private:
  QORMathPoint _point;
};

/// A mouse event: the pointer in the viewer's graphic area. The window's view
/// object (QORViewObject::PointerToModel) maps it to the model.
class QOR_HOST_API QORMouseEvent : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORMouseEvent)

 public:
  /// A mouse event at `position`, pixels from the graphic area's top-left corner.
  explicit QORMouseEvent(QORMathPoint2Df const& position) noexcept : _position(position) {}
  /// The pointer, pixels from the graphic area's top-left corner.
  QORMathPoint2Df const& GetPosition() const noexcept { return _position; }

 private:
  QORMathPoint2Df _position;
};
