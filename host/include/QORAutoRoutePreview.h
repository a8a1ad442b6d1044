// The FL editor's auto-routing preview: the editor routes the link being drawn
// automatically between its two ends and shows the result.
#pragma once

#include "QORBaseUnknown.h"
#include "QORHandle.h"

#include <vector>

class QORAutoRoutePreview : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORAutoRoutePreview)

 public:
  struct Update {
    QORBaseUnknown* origin = nullptr;  // identities only; no reference held
    float originX = 0.0f;
    float originY = 0.0f;
    unsigned originSide = 0;
    QORBaseUnknown* target = nullptr;
    float targetX = 0.0f;
    float targetY = 0.0f;
    unsigned targetSide = 0;
  };

  // Routes a preview between the origin and the target ends, each an object
  // (may be null), a point and an end direction.
  virtual HRESULT UpdatePreview(QORBaseUnknown_var const& origin, float originX, float originY,
                                unsigned originSide, QORBaseUnknown_var const& target, float targetX,
                                float targetY, unsigned targetSide);

  // What the preview has been fed, in order (the object pointers are kept for
  // identity only and may dangle once those objects are gone).
  std::vector<Update> const& GetUpdates() const noexcept { return _updates; }
  void ClearUpdates() noexcept { _updates.clear(); }

 private:
  std::vector<Update> _updates;
};
