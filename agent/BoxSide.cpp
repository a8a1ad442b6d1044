// The box-side rule: the side of a box nearest to a point, found with the
// box's two diagonals, and the anchor on that side. Relies on the host's grid
// snap (the limits form).
#include "DecisionRecords.h"
#include "HostCalls.h"
#include "QORRFLPLMLinkAgentObject.h"

namespace {

// The far end of a side keeps a margin of this length.
constexpr float kSideEndMargin = 4.0f;

// Limits a coordinate along a side of length `side` to [0, side - margin],
// and to 0 when the side is shorter than the margin, so that the anchor stays
// on the outline.
float LimitAlongSide(float value, float side) {
  if (value <= 0.0f) return 0.0f;
  float const limit = side - kSideEndMargin > 0.0f ? side - kSideEndMargin : 0.0f;
  if (value >= limit) return limit;
  return value;
}

}  // namespace

void QORRFLPLMLinkAgentObject::CheckPosition(float x, float y, float width, float height, float& anchorX,
                                             float& anchorY, std::uint32_t& direction) {
  anchorX = x;
  anchorY = y;
  direction = DirectionNone;
  float const rising = (height / width) * x;
  float const falling = (1.0f - x / width) * height;
  if (y <= rising && y <= falling) {
    direction = DirectionDown;
    anchorX = LimitAlongSide(x, width);
    anchorY = 0.0f;
  } else if (y >= rising && y <= falling) {
    direction = DirectionLeft;
    anchorX = 0.0f;
    anchorY = LimitAlongSide(y, height);
  } else if (y >= rising) {
    direction = DirectionUp;
    anchorX = LimitAlongSide(x, width);
    anchorY = height;
  } else if (y <= rising && y >= falling) {
    direction = DirectionRight;
    anchorX = width;
    anchorY = LimitAlongSide(y, height);
  }
  float const onSideX = anchorX;
  float const onSideY = anchorY;
  host_calls::SnapToGridWithoutLimits(anchorX, anchorY);
  if (_DecisionSink != nullptr) {
    RecordBoxSide(x, y, width, height, rising, falling, direction, onSideX, onSideY, anchorX, anchorY);
  }
}

TOLVARIN_RECORDER void QORRFLPLMLinkAgentObject::RecordBoxSide(float x, float y, float width, float height,
                                                               float rising, float falling, std::uint32_t direction,
                                                               float anchorX, float anchorY, float snappedX,
                                                               float snappedY) const {
  // Each side comes from one row of the tests above.
  char const* row = "none";
  float side = 0.0f;  // the length of the side the anchor runs along
  switch (direction) {
    case DirectionDown: row = "on or below both diagonals", side = width; break;
    case DirectionLeft: row = "on or above the rising diagonal, on or below the falling one", side = height; break;
    case DirectionUp: row = "on or above the rising diagonal, above the falling one", side = width; break;
    case DirectionRight: row = "below the rising diagonal, on or above the falling one", side = height; break;
    default: break;
  }
  LinkAgentDecision decision("boxSide");
  decision.In("x", x).In("y", y).In("width", width).In("height", height);
  decision.In("rising", rising).In("falling", falling).In("margin", kSideEndMargin);
  decision.Out("row", row).OutDirection("side", direction).Out("anchorX", anchorX).Out("anchorY", anchorY);
  decision.Out("shortSide", direction != DirectionNone && !(side - kSideEndMargin > 0.0f));
  decision.Out("snappedX", snappedX).Out("snappedY", snappedY);
  if (direction == DirectionNone) decision.Note("no side: a value is not a number, or x is 0 on a box of width 0");
  _DecisionSink->Record(decision);
}
