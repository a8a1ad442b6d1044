/// \file
/// The host services QORSchematicSettingsReader.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHostExport.h"

class QORIDifRoute;
class QORISchRepresentedRoutable;

/// Settings of the schematic editor about angled routes.
class QOR_HOST_API QORSchematicSettingsReader {
 public:
  /// The route angle, in degrees, for editing `route` in angled mode; a
  /// negative value when the route is not edited in angled mode.
  static double CheckSchRouteAngledModeEditionSetting(QORIDifRoute* route);
  /// The route angle for creating routes of `routable`'s kind in angled mode;
  /// negative when they are not created in angled mode.
  static double CheckSchRouteAngledModeCreationSetting(QORISchRepresentedRoutable* routable);
};
