/// \file
/// The FL editor's auto-routing preview, QORAutoRoutePreview.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"
#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORLinkEndDirection.h"

/// The FL editor's auto-routing preview: the editor routes the link being
/// drawn automatically between its two ends and shows the result.
///
/// The object belongs to its FL editor window (QORIFLEditorWindow): a user
/// registers with the window to get it and unregisters when done, and never
/// releases or deletes it. The link agent feeds it on every pointer event
/// with an object under the pointer.
class QOR_HOST_API QORAutoRoutePreview : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORAutoRoutePreview)

 public:
  /// Routes a preview between the origin and the target ends, each an object
  /// (may be null), a point and an end direction (a QORLinkEndDirection
  /// code). The points are in the editor's model coordinates: the active
  /// sheet, which in a functional or logical diagram is global coordinates,
  /// the space of the rubber-band preview's points. S_OK when the preview is
  /// updated; a negative status when the editor cannot route it, and the
  /// preview then shows what it showed before.
  [[nodiscard]] virtual HRESULT UpdatePreview(QORBaseUnknown_var const& origin, float originX, float originY,
                                              unsigned originSide, QORBaseUnknown_var const& target, float targetX,
                                              float targetY, unsigned targetSide);
};
