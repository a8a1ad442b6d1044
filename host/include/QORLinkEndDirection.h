/// \file
/// QORLinkEndDirection: the codes of the direction in which a link leaves its
/// origin or enters its target, as the host's link previews and graph nodes
/// take and give them.
///
/// Threading: values only; usable from any thread.
#pragma once

#include <cstdint>

/// The direction code of a link end. The rubber-band preview
/// (QORPolylinePreviewWrapper, an int per point), the FL editor's auto-routing
/// preview (QORAutoRoutePreview::UpdatePreview, an unsigned per end) and a
/// graph node (AUTIGphNode::GetAnchorDirection) all take or give these codes.
/// The diagram's Y axis grows upwards. Codes are compared for equality only,
/// never combined as bits; a host given any other value treats the end as
/// free.
enum QORLinkEndDirection : std::uint32_t {
  QORLinkEndFree = 0,          ///< a free point with no direction
  QORLinkEndNone = 1,          ///< no direction chosen yet
  QORLinkEndLeft = 2,          ///< towards -X
  QORLinkEndUp = 8,            ///< towards +Y
  QORLinkEndRight = 32,        ///< towards +X
  QORLinkEndDown = 128,        ///< towards -Y
  QORLinkEndUnresolved = 5092  ///< no anchor could be resolved
};
