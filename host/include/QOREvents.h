// The event objects a pointer notification can carry. QORCommand::SendObject
// finds them by class name (ClassName()).
//
// Positions: a 2D indication holds the pointer in 2D view coordinates without
// the view position (the receiver adds it when it wants sheet coordinates); a
// graphic-element intersection holds the 3D point where the pointer ray meets
// the graphic elements, in global coordinates; a mouse event holds the pointer
// in pixels from the graphic area's top-left corner.
#pragma once

#include "QORBaseUnknown.h"
#include "QORMath.h"

class QOR2DIndication : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QOR2DIndication)

 public:
  explicit QOR2DIndication(QORMathPoint2D const& point) noexcept : _point(point) {}
  QORMathPoint2D const& GetPoint() const noexcept { return _point; }

 private:
  QORMathPoint2D _point;
};

class QORGraphicElementIntersection : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORGraphicElementIntersection)

 public:
  explicit QORGraphicElementIntersection(QORMathPoint const& point) noexcept : _point(point) {}
  QORMathPoint const& GetPoint() const noexcept { return _point; }

 private:
  QORMathPoint _point;
};

class QORMouseEvent : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORMouseEvent)

 public:
  explicit QORMouseEvent(QORMathPoint2Df const& position) noexcept : _position(position) {}
  QORMathPoint2Df const& GetPosition() const noexcept { return _position; }

 private:
  QORMathPoint2Df _position;
};
