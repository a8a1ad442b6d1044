/// \file
/// The FL editor's auto-routing preview, QORAutoRoutePreview.
#pragma once

#include <vector>

#include "QORBaseUnknown.h"
#include "QORHandle.h"

/// The FL editor's auto-routing preview: the editor routes the link being
/// drawn automatically between its two ends and shows the result.
///
/// The object belongs to its FL editor window (QORIFLEditorWindow): a user
/// registers with the window to get it and unregisters when done, and never
/// releases or deletes it. The link agent feeds it on every pointer event
/// with an object under the pointer. The simulated host records each update,
/// so that a test or the replay tool can show what the editor was given.
class QORAutoRoutePreview : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORAutoRoutePreview)

 public:
  /// One UpdatePreview call as the preview received it.
  struct Update {
    QORBaseUnknown* origin = nullptr;  ///< the origin object; identity only, no reference held
    float originX = 0.0f;              ///< the origin point's X
    float originY = 0.0f;              ///< the origin point's Y
    unsigned originSide = 0;           ///< the origin's end direction (a LinkEndDirection code)
    QORBaseUnknown* target = nullptr;  ///< the target object; identity only, no reference held
    float targetX = 0.0f;              ///< the target anchor's X
    float targetY = 0.0f;              ///< the target anchor's Y
    unsigned targetSide = 0;           ///< the target's end direction (a LinkEndDirection code)
  };

  /// Routes a preview between the origin and the target ends, each an object
  /// (may be null), a point and an end direction. The simulated host records
  /// the call and returns S_OK.
  virtual HRESULT UpdatePreview(QORBaseUnknown_var const& origin, float originX, float originY, unsigned originSide,
                                QORBaseUnknown_var const& target, float targetX, float targetY, unsigned targetSide);

  /// What the preview has been fed, in order (the object pointers are kept for
  /// identity only and may dangle once those objects are gone).
  std::vector<Update> const& GetUpdates() const noexcept { return _updates; }
  /// Forgets the recorded updates.
  void ClearUpdates() noexcept { _updates.clear(); }

 private:
  std::vector<Update> _updates;
};
