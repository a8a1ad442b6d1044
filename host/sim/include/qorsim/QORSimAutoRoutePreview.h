// The simulated FL editor's auto-routing preview: the host's preview, which
// also records every update it accepts, so that a test or the replay tool can
// show what the editor was given. Its class name stays "QORAutoRoutePreview".
#pragma once

#include <vector>

#include "QORAutoRoutePreview.h"
#include "QORHostExport.h"

class QOR_HOST_API QORSimAutoRoutePreview : public QORAutoRoutePreview {
 public:
  // One UpdatePreview call as the preview received it.
  struct Update {
    QORBaseUnknown* origin = nullptr;  // identity only, no reference held
    float originX = 0.0f;
    float originY = 0.0f;
    unsigned originSide = 0;           // a LinkEndDirection code
    QORBaseUnknown* target = nullptr;  // identity only, no reference held
    float targetX = 0.0f;
    float targetY = 0.0f;
    unsigned targetSide = 0;  // a LinkEndDirection code
  };

  // The host's answer; a call the host accepts is recorded.
  HRESULT UpdatePreview(QORBaseUnknown_var const& origin, float originX, float originY, unsigned originSide,
                        QORBaseUnknown_var const& target, float targetX, float targetY, unsigned targetSide) override;

  // What the preview accepted, in order. The object pointers may dangle once
  // those objects are gone.
  std::vector<Update> const& GetUpdates() const noexcept { return _updates; }

 private:
  std::vector<Update> _updates;
};
