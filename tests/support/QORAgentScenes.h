// Small builders for the scenes that agent tests drive: the current editor
// window, a link agent as a host command makes one, a command, and
// notifications carrying one event object each. The host state keeps the
// windows; every other builder hands its object over in a handle.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "QORDialog.h"
#include "QORHandle.h"
#include "QORMath.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimWindows.h"

using QORLinkAgent_var = QORHandle<QORRFLPLMLinkAgentObject>;

// Window builders: the window, with a viewer and a view object, becomes the
// host state's current window. The reference returned is the host state's.
QORSimSchematicWindow& MakeSchematicWindowCurrent();
QORSimFLEditorWindow& MakeFLEditorWindowCurrent();
QORSimOtherWindow& MakeOtherWindowCurrent();

// A link agent with the identifier "LinkAgent", the text "Link" and the
// behaviour 0, made in whatever the host state holds now.
QORLinkAgent_var MakeAgent();

QORHandle<QORCommand> MakeCommand();
// A notification that carries nothing.
QORHandle<QORNotification> MakeEmptyNotification();
// A notification carrying a 2D indication at (x, y).
QORHandle<QORNotification> MakeIndicationNotification(double x, double y);
// A notification carrying a graphic-element intersection at (x, y, z).
QORHandle<QORNotification> MakeIntersectionNotification(double x, double y, double z = 0.0);
// A notification carrying a mouse event at (x, y) pixels.
QORHandle<QORNotification> MakeMouseNotification(float x, float y);

// A schematic port whose diagram port sits at `position` (active view) with
// `connections` routes connected to it.
QORHandle<QORSimSchPort> MakeSchematicPort(QORMathPoint2D const& position, int connections = 1);
// The same, facing `orientation`, with the diagram port's flag for managing
// the orientation at route extremities.
QORHandle<QORSimSchPort> MakeSchematicPort(QORMathPoint2D const& position, QORMathVector2D const& orientation,
                                           int connections, int manageRouteExtremityOrientation);
// A schematic route whose diagram route has the angled-edition setting given.
QORHandle<QORSimSchRoute> MakeSchematicRoute(double angledEditionSetting);
QORHandle<QORSimRoutable> MakeRoutable(double angledCreationSetting);

// What a preview holds, point by point.
struct QORPreviewPoint {
  double x;
  double y;
  std::uint32_t direction;
  friend bool operator==(QORPreviewPoint const& a, QORPreviewPoint const& b) {
    return a.x == b.x && a.y == b.y && a.direction == b.direction;
  }
};
std::vector<QORPreviewPoint> PreviewPoints(QORPolylinePreviewWrapper const& preview);
void PrintTo(QORPreviewPoint const& point, std::ostream* out);
