// Link-end directions: the code of the direction in which a link leaves its
// origin or enters its target, and the rules that turn an orientation vector
// into a direction and a direction into its opposite. The diagram's Y axis
// grows upwards.
#pragma once

#include <cstdint>

#include "QORMath.h"

enum LinkEndDirection : std::uint32_t {
  DirectionFree = 0,         // a free point with no direction
  DirectionNone = 1,         // no direction chosen
  DirectionLeft = 2,         // towards -X
  DirectionUp = 8,           // towards +Y
  DirectionRight = 32,       // towards +X
  DirectionDown = 128,       // towards -Y
  DirectionUnresolved = 5092 // no anchor resolved yet
};

// The direction of the orientation vector (x, y), by its signed angle from +X.
// The exact diagonals belong to the horizontal directions. Returns false, and
// leaves `direction` as it was, when the angle is not a number or lies outside
// -pi..pi.
inline bool GetDirectionFromOrientation(double x, double y, std::uint32_t& direction) noexcept {
  double const a = QORMathVector2D(1.0, 0.0).GetAngleTo(QORMathVector2D(x, y));
  if (QORPIBY4 < a && a < QOR3PIBY4) {
    direction = DirectionUp;
  } else if ((QOR3PIBY4 <= a && a <= QORPI) || (-QORPI <= a && a <= -QOR3PIBY4)) {
    direction = DirectionLeft;
  } else if (-QOR3PIBY4 < a && a < -QORPIBY4) {
    direction = DirectionDown;
  } else if ((0.0 <= a && a <= QORPIBY4) || (-QORPIBY4 <= a && a <= 0.0)) {
    direction = DirectionRight;
  } else {
    return false;
  }
  return true;
}

// The reverse of an axis direction. Returns false, and leaves `opposite` as
// it was, for DirectionFree, DirectionNone, DirectionUnresolved and any code
// that is not a direction.
inline bool GetOppositeDirection(std::uint32_t direction, std::uint32_t& opposite) noexcept {
  switch (direction) {
    case DirectionRight: opposite = DirectionLeft; return true;
    case DirectionLeft: opposite = DirectionRight; return true;
    case DirectionDown: opposite = DirectionUp; return true;
    case DirectionUp: opposite = DirectionDown; return true;
    default: return false;
  }
}
