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
  AnchorOnBoxSide<kObserved>(x, y, width, height, anchorX, anchorY, direction);
}

template <bool kObserved>
void QORRFLPLMLinkAgentObject::AnchorOnBoxSide(float x, float y, float width, float height, float& anchorX,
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
  host_calls::SnapToGridWithoutLimits<kObserved>(anchorX, anchorY);
  decision_records::ReportBuilt<kObserved>(_DecisionSink, decision_records::BoxSide, [&] {
    return decision_records::BoxSideNumbers{x,         y,       width,   height,  rising, falling, kSideEndMargin,
                                            direction, onSideX, onSideY, anchorX, anchorY};
  });
}

// The anchors of an event on a diagram (DiagramAnchors.cpp) use both.
template void QORRFLPLMLinkAgentObject::AnchorOnBoxSide<false>(float, float, float, float, float&, float&,
                                                               std::uint32_t&);
template void QORRFLPLMLinkAgentObject::AnchorOnBoxSide<true>(float, float, float, float, float&, float&,
                                                              std::uint32_t&);
