// The simulated auto-routing preview.
#include "qorsim/QORSimAutoRoutePreview.h"

// Hands each update to the base preview and records its arguments only when the base succeeds, so
// _updates lists the accepted updates in call order; the base's status is returned unchanged.
HRESULT QORSimAutoRoutePreview::UpdatePreview(QORBaseUnknown_var const& origin, float originX, float originY,
                                              unsigned originSide, QORBaseUnknown_var const& target, float targetX,
                                              float targetY, unsigned targetSide) {
  HRESULT const status =
      QORAutoRoutePreview::UpdatePreview(origin, originX, originY, originSide, target, targetX, targetY, targetSide);
  if (QORSucceeded(status)) {
    _updates.push_back(
        Update{origin.GetPointer(), originX, originY, originSide, target.GetPointer(), targetX, targetY, targetSide});
  }
  return status;
}
