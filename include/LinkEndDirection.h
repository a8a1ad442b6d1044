/// \file
/// Link-end directions: the code of the direction in which a link leaves its
/// origin or enters its target, and the rules that turn an orientation vector
/// into a direction and a direction into its opposite. The diagram's Y axis
/// grows upwards: a box's side at y = 0 is its bottom side, DirectionDown.
#pragma once

#include <cstdint>

#include "QORLinkEndDirection.h"
#include "QORMath.h"

/// The direction code of a link end, as the agent keeps it for each end and
/// hands it to the preview with every point: the host's codes
/// (QORLinkEndDirection), under the agent's names. Codes are compared for
/// equality only, never combined as bits.
enum LinkEndDirection : std::uint32_t {
  DirectionFree = QORLinkEndFree,             ///< 0: a free point with no direction (the moving end over free space)
  DirectionNone = QORLinkEndNone,             ///< 1: no direction chosen yet (both ends of a new agent)
  DirectionLeft = QORLinkEndLeft,             ///< 2: towards -X
  DirectionUp = QORLinkEndUp,                 ///< 8: towards +Y
  DirectionRight = QORLinkEndRight,           ///< 32: towards +X
  DirectionDown = QORLinkEndDown,             ///< 128: towards -Y
  DirectionUnresolved = QORLinkEndUnresolved  ///< 5092: no anchor resolved (what a failed diagram anchor leaves)
};

/// The direction of the orientation vector (x, y), by its signed angle a from
/// +X: Up for pi/4 < a < 3pi/4, Down for -3pi/4 < a < -pi/4, Left for
/// |a| >= 3pi/4 and Right for |a| <= pi/4, so the exact diagonals belong to
/// the horizontal directions.
/// \return false, with `direction` left as it was, when the angle is not a
///         number (a coordinate that is not one).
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

/// The reverse of an axis direction: Left and Right swap, Up and Down swap.
/// \return false, with `opposite` left as it was, for DirectionFree,
///         DirectionNone, DirectionUnresolved and any code that is not a
///         direction.
inline bool GetOppositeDirection(std::uint32_t direction, std::uint32_t& opposite) noexcept {
  switch (direction) {
    case DirectionRight: opposite = DirectionLeft; return true;
    case DirectionLeft: opposite = DirectionRight; return true;
    case DirectionDown: opposite = DirectionUp; return true;
    case DirectionUp: opposite = DirectionDown; return true;
    default: return false;
  }
}
