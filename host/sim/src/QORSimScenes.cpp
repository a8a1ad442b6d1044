/*
 * Builds ready-made host objects for scenes: current windows, notifications carrying one event,
 * schematic and diagram elements, and paths. The window functions install their result in the
 * shared state of QORSimHost and return a plain reference, while the others return a handle and
 * leave that state alone. Schematic ports, components and routes are made in two layers: an inner
 * object holds the geometry, and the outer one returned to the caller points to it. Fields that a
 * function does not set keep the defaults of their class.
 */
#include "qorsim/QORSimScenes.h"

#include "QOREvents.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimViewer.h"

namespace qorsim {
namespace {

// Gives the window a viewer of its own and makes it the current one, replacing the window that was
// current before.
template <class Window>
Window& MakeWindowCurrent() {
  QORHandle<Window> window = QORMake<Window>();
  window->viewer = QORMake<QORSimViewer>();
  QORSimHost::State().currentWindow = window;
  // The local handle ends here, so the host state is what keeps the window alive. The reference
  // must not be used after QORSimHost::Reset or after another window has been made current, unless
  // the caller holds a handle too.
  return *window.GetPointer();
}

// Makes the event from the forwarded arguments and adds it as the single event of a new
// notification. The event type has to be named by the caller; the argument types are deduced.
template <class Event, class... Args>
QORHandle<QORNotification> NotificationWith(Args&&... args) {
  QORHandle<QORNotification> notification = QORMake<QORNotification>();
  notification->AddEvent(QORMake<Event>(std::forward<Args>(args)...));
  return notification;
}

}  // namespace

QORSimSchematicWindow& MakeSchematicWindowCurrent() {
  QORSimSchematicWindow& window = MakeWindowCurrent<QORSimSchematicWindow>();
  // Set after the window is already current, so code that reads the current window sees the view
  // object only once this function has finished.
  window.viewObject = QORMake<QORSimViewObject>();
  return window;
}

QORSimFLEditorWindow& MakeFLEditorWindowCurrent() {
  QORSimFLEditorWindow& window = MakeWindowCurrent<QORSimFLEditorWindow>();
  window.viewObject = QORMake<QORSimViewObject>();
  return window;
}

// This kind of window gets a viewer but no view object.
QORSimOtherWindow& MakeOtherWindowCurrent() { return MakeWindowCurrent<QORSimOtherWindow>(); }

QORHandle<QORCommand> MakeCommand() { return QORMake<QORCommand>(); }

// Carries no event at all, for callers that have to cope with a notification they find nothing in.
QORHandle<QORNotification> MakeEmptyNotification() { return QORMake<QORNotification>(); }

QORHandle<QORNotification> MakeIndicationNotification(double x, double y) {
  return NotificationWith<QOR2DIndication>(QORMathPoint2D(x, y));
}

QORHandle<QORNotification> MakeIntersectionNotification(double x, double y, double z) {
  return NotificationWith<QORGraphicElementIntersection>(QORMathPoint(x, y, z));
}

QORHandle<QORNotification> MakeMouseNotification(float x, float y) {
  return NotificationWith<QORMouseEvent>(QORMathPoint2Df{x, y});
}

QORHandle<QORSimSchPort> MakeSchematicPort(QORMathPoint2D const& position, QORMathVector2D const& orientation,
                                           int connections, int manageRouteExtremityOrientation) {
  QORHandle<QORSimDifPort> difPort = QORMake<QORSimDifPort>();
  difPort->position = position;
  difPort->orientation = orientation;
  difPort->manageRouteExtremityOrientation = manageRouteExtremityOrientation;
  // Each connection is a separate new route without an inner route set here: 3 gives three
  // distinct objects, and zero or a negative count gives none.
  for (int i = 0; i < connections; ++i) difPort->connections.emplace_back(QORMake<QORSimSchRoute>());
  QORHandle<QORSimSchPort> port = QORMake<QORSimSchPort>();
  port->difPort = difPort;
  return port;
}

// The bounds are stored as given, without ordering or checking, and the arguments go minimum,
// maximum for x and then for y.
QORHandle<QORSimDifSymbol> MakeSymbol(double minX, double maxX, double minY, double maxY) {
  QORHandle<QORSimDifSymbol> symbol = QORMake<QORSimDifSymbol>();
  symbol->minX = minX;
  symbol->maxX = maxX;
  symbol->minY = minY;
  symbol->maxY = maxY;
  return symbol;
}

QORHandle<QORSimSchComponent> MakeSchematicComponent(double minX, double maxX, double minY, double maxY) {
  QORHandle<QORSimSchComponent> component = QORMake<QORSimSchComponent>();
  component->symbol = MakeSymbol(minX, maxX, minY, maxY);
  return component;
}

// The points are taken by value and moved into the inner route, so a caller can pass a temporary
// without a copy. An empty list gives a route without points.
QORHandle<QORSimSchRoute> MakeSchematicRoute(std::vector<QORMathPoint2D> points, int kind) {
  QORHandle<QORSimDifRoute> difRoute = QORMake<QORSimDifRoute>();
  difRoute->points = std::move(points);
  difRoute->kind = kind;
  QORHandle<QORSimSchRoute> route = QORMake<QORSimSchRoute>();
  route->difRoute = difRoute;
  return route;
}

QORHandle<QORSimRoutable> MakeRoutable(double angledCreationSetting) {
  QORHandle<QORSimRoutable> routable = QORMake<QORSimRoutable>();
  routable->angledCreationSetting = angledCreationSetting;
  return routable;
}

// The origin goes into the placement and the size into the instance, so moving the box later means
// changing the placement only.
QORHandle<QORSimInstanceOccurrence> MakeBoxInstance(double originX, double originY, float width, float height) {
  QORHandle<QORSimInstanceOccurrence> instance = QORMake<QORSimInstanceOccurrence>();
  instance->box = 1;
  instance->width = width;
  instance->height = height;
  instance->placement.originX = originX;
  instance->placement.originY = originY;
  return instance;
}

// Described by its extents instead of an origin and a size: a caller with origin 10 and width 5
// has to pass 10 and 15.
QORHandle<QORSimInstanceOccurrence> MakeMinimizedInstance(float xMin, float xMax, float yMin, float yMax) {
  QORHandle<QORSimInstanceOccurrence> instance = QORMake<QORSimInstanceOccurrence>();
  instance->minimized = true;
  instance->extentXMin = xMin;
  instance->extentXMax = xMax;
  instance->extentYMin = yMin;
  instance->extentYMax = yMax;
  return instance;
}

QORHandle<QORSimPortOccurrence> MakePortOccurrence(float x, float y, std::uint32_t direction) {
  QORHandle<QORSimPortOccurrence> port = QORMake<QORSimPortOccurrence>();
  // The anchor values are set together with this flag, which tells that the port has one.
  port->hasAnchor = true;
  port->anchorX = x;
  port->anchorY = y;
  port->anchorDirection = direction;
  return port;
}

QORHandle<QORSimGphObject> MakePlainGraphObject() { return QORMake<QORSimGphObject>(); }

// Puts a plain new object above the leaf, so the path has two elements and the leaf is the last of
// them.
QORHandle<QORPathElement> PathTo(QORBaseUnknown_var const& leaf) {
  return QORSimMakePath({QORMake<QORBaseUnknown>(), leaf});
}

}  // namespace qorsim
