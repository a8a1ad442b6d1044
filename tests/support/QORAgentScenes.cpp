#include "QORAgentScenes.h"

#include <ostream>

#include "QOREvents.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimViewer.h"

namespace {

template <class Window>
Window& MakeWindowCurrent() {
  QORHandle<Window> window = QORAdopt(new Window);
  window->viewer = QORAdopt(new QORSimViewer);
  QORSimHost::State().currentWindow = window;
  return *window.GetPointer();
}

QORHandle<QORNotification> NotificationWith(QORBaseUnknown* event) {
  QORHandle<QORNotification> notification = QORAdopt(new QORNotification);
  notification->AddEvent(QORAdopt(event));
  return notification;
}

}  // namespace

QORSimSchematicWindow& MakeSchematicWindowCurrent() {
  QORSimSchematicWindow& window = MakeWindowCurrent<QORSimSchematicWindow>();
  window.viewObject = QORAdopt(new QORSimViewObject);
  return window;
}

QORSimFLEditorWindow& MakeFLEditorWindowCurrent() {
  QORSimFLEditorWindow& window = MakeWindowCurrent<QORSimFLEditorWindow>();
  window.viewObject = QORAdopt(new QORSimViewObject);
  return window;
}

QORSimOtherWindow& MakeOtherWindowCurrent() { return MakeWindowCurrent<QORSimOtherWindow>(); }

QORLinkAgent_var MakeAgent() { return QORAdopt(new QORRFLPLMLinkAgentObject("unused", "LinkAgent", "Link", 0)); }

QORHandle<QORCommand> MakeCommand() { return QORAdopt(new QORCommand); }

QORHandle<QORNotification> MakeEmptyNotification() { return QORAdopt(new QORNotification); }

QORHandle<QORNotification> MakeIndicationNotification(double x, double y) {
  return NotificationWith(new QOR2DIndication(QORMathPoint2D(x, y)));
}

QORHandle<QORNotification> MakeIntersectionNotification(double x, double y, double z) {
  return NotificationWith(new QORGraphicElementIntersection(QORMathPoint(x, y, z)));
}

QORHandle<QORNotification> MakeMouseNotification(float x, float y) {
  return NotificationWith(new QORMouseEvent(QORMathPoint2Df{x, y}));
}

QORHandle<QORSimSchPort> MakeSchematicPort(QORMathPoint2D const& position, int connections) {
  return MakeSchematicPort(position, QORMathVector2D(1.0, 0.0), connections, 1);
}

QORHandle<QORSimSchPort> MakeSchematicPort(QORMathPoint2D const& position, QORMathVector2D const& orientation,
                                           int connections, int manageRouteExtremityOrientation) {
  QORHandle<QORSimDifPort> difPort = QORAdopt(new QORSimDifPort);
  difPort->position = position;
  difPort->orientation = orientation;
  difPort->manageRouteExtremityOrientation = manageRouteExtremityOrientation;
  for (int i = 0; i < connections; ++i) difPort->connections.emplace_back(QORAdopt(new QORSimSchRoute));
  QORHandle<QORSimSchPort> port = QORAdopt(new QORSimSchPort);
  port->difPort = difPort;
  return port;
}

QORHandle<QORSimSchRoute> MakeSchematicRoute(double angledEditionSetting) {
  QORHandle<QORSimDifRoute> difRoute = QORAdopt(new QORSimDifRoute);
  difRoute->angledEditionSetting = angledEditionSetting;
  QORHandle<QORSimSchRoute> route = QORAdopt(new QORSimSchRoute);
  route->difRoute = difRoute;
  return route;
}

QORHandle<QORSimRoutable> MakeRoutable(double angledCreationSetting) {
  QORHandle<QORSimRoutable> routable = QORAdopt(new QORSimRoutable);
  routable->angledCreationSetting = angledCreationSetting;
  return routable;
}

std::vector<QORPreviewPoint> PreviewPoints(QORPolylinePreviewWrapper const& preview) {
  std::vector<QORPreviewPoint> points;
  for (int i = 1; i <= preview.GetNumberOfPoints(); ++i) {
    QORMathPoint2D point;
    int direction = 0;
    static_cast<void>(preview.GetPoint(i, point, direction));
    points.push_back({point.GetX(), point.GetY(), static_cast<std::uint32_t>(direction)});
  }
  return points;
}

void PrintTo(QORPreviewPoint const& point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ", dir " << point.direction << ")";
}
