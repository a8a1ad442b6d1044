// Builders of simulated scenes, shared by the tests, the benchmarks, the
// replay tool and the fuzzers: the current editor window, commands and
// pointer notifications, schematic and diagram objects, picked paths. Each
// builder makes plain scene objects with the values given and the
// simulation's defaults for the rest; a caller changes any field afterwards.
// The host state keeps the windows; every other builder hands its object
// over in a handle that holds the only reference.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "QORDialog.h"
#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORMath.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimWindows.h"

// A new reference-counted object of type T, built from `args`, in a handle
// that holds its only reference.
template <class T, class... Args>
QORHandle<T> QORMake(Args&&... args) {
  return QORAdopt(new T(std::forward<Args>(args)...));
}

namespace qorsim {

// The window, with a viewer (and, for the two editors, a view object),
// becomes the host state's current window. The reference is the host state's.
QOR_HOST_API QORSimSchematicWindow& MakeSchematicWindowCurrent();
QOR_HOST_API QORSimFLEditorWindow& MakeFLEditorWindowCurrent();
QOR_HOST_API QORSimOtherWindow& MakeOtherWindowCurrent();

QOR_HOST_API QORHandle<QORCommand> MakeCommand();
// A notification that carries nothing.
QOR_HOST_API QORHandle<QORNotification> MakeEmptyNotification();
// A notification carrying a 2D indication at (x, y).
QOR_HOST_API QORHandle<QORNotification> MakeIndicationNotification(double x, double y);
// A notification carrying a graphic-element intersection at (x, y, z).
QOR_HOST_API QORHandle<QORNotification> MakeIntersectionNotification(double x, double y, double z = 0.0);
// A notification carrying a mouse event at (x, y) pixels.
QOR_HOST_API QORHandle<QORNotification> MakeMouseNotification(float x, float y);

// A schematic port whose diagram port sits at `position` (active view),
// facing `orientation`, with `connections` routes connected to it and the
// flag for managing the orientation at route extremities.
QOR_HOST_API QORHandle<QORSimSchPort> MakeSchematicPort(QORMathPoint2D const& position,
                                                        QORMathVector2D const& orientation, int connections = 1,
                                                        int manageRouteExtremityOrientation = 1);
// A diagram symbol, the box (minX, minY)-(maxX, maxY) in the active view.
QOR_HOST_API QORHandle<QORSimDifSymbol> MakeSymbol(double minX, double maxX, double minY, double maxY);
// A schematic component drawn with such a symbol.
QOR_HOST_API QORHandle<QORSimSchComponent> MakeSchematicComponent(double minX, double maxX, double minY, double maxY);
// A schematic route whose diagram route runs through `points` (active sheet).
QOR_HOST_API QORHandle<QORSimSchRoute> MakeSchematicRoute(std::vector<QORMathPoint2D> points, int kind = 1);
// A routable object with the angled-creation setting given.
QOR_HOST_API QORHandle<QORSimRoutable> MakeRoutable(double angledCreationSetting);

// A box-shaped instance occurrence, width by height in its own frame, whose
// reference frame starts at (originX, originY) in global coordinates.
QOR_HOST_API QORHandle<QORSimInstanceOccurrence> MakeBoxInstance(double originX, double originY, float width,
                                                                 float height);
// A minimized instance occurrence that is no box, shown over its extent.
QOR_HOST_API QORHandle<QORSimInstanceOccurrence> MakeMinimizedInstance(float xMin, float xMax, float yMin, float yMax);
// A port occurrence that is no box, with an anchor of its own.
QOR_HOST_API QORHandle<QORSimPortOccurrence> MakePortOccurrence(float x, float y, std::uint32_t direction);
// A graph object that is no box and no occurrence (a graph link, say).
QOR_HOST_API QORHandle<QORSimGphObject> MakePlainGraphObject();

// A path whose leaf is `leaf`, under a plain root standing for the model.
QOR_HOST_API QORHandle<QORPathElement> PathTo(QORBaseUnknown_var const& leaf);

}  // namespace qorsim
