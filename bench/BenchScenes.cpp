#include "BenchScenes.h"

#include "QOREvents.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimViewer.h"
#include "qorsim/QORSimWindows.h"

namespace tolvarin_bench {
namespace {

template <class Window>
void MakeWindowCurrent() {
  QORHandle<Window> window = QORAdopt(new Window);
  window->viewer = QORAdopt(new QORSimViewer);
  window->viewObject = QORAdopt(new QORSimViewObject);
  QORSimHost::State().currentWindow = window;
}

QORHandle<QORNotification> IndicationAt(double x, double y) {
  QORHandle<QORNotification> notification = QORAdopt(new QORNotification);
  notification->AddEvent(QORAdopt(new QOR2DIndication(QORMathPoint2D(x, y))));
  return notification;
}

}  // namespace

void ResetHostWithEditor(Editor editor) {
  QORSimHost::Reset();
  QORSimHost::State().settings.snapToGrid = 1;
  if (editor == Editor::Schematic) {
    MakeWindowCurrent<QORSimSchematicWindow>();
  } else {
    MakeWindowCurrent<QORSimFLEditorWindow>();
  }
}

std::vector<QORHandle<QORNotification>> MakePointerRing(double x0, double y0, double size) {
  constexpr int kSide = 4;  // a ring of kSide^2 positions
  std::vector<QORHandle<QORNotification>> ring;
  for (int i = 0; i < kSide; ++i) {
    for (int j = 0; j < kSide; ++j) {
      double const x = x0 + size * (i + 0.37) / kSide;
      double const y = y0 + size * (j + 0.61) / kSide;
      ring.push_back(IndicationAt(x, y));
    }
  }
  return ring;
}

EventScene::EventScene(Editor editor, unsigned char viewMode) {
  ResetHostWithEditor(editor);
  _agent = QORAdopt(new QORRFLPLMLinkAgentObject("unused", "LinkAgent", "Link", 0));
  _command = QORAdopt(new QORCommand);
  _agent->SetOrigin(0.0f, 0.0f, viewMode, 0, QORBaseUnknown_var(), 1);
  SpreadPointer(10.0, 10.0, 400.0);
  static_cast<void>(Event());
}

EventScene::~EventScene() {
  _notifications.clear();
  _path = nullptr;
  _command = nullptr;
  _agent = nullptr;
  QORSimHost::Reset();
}

void EventScene::PointAt(QORBaseUnknown_var const& object) { _path = object ? PathTo(object) : nullptr; }

void EventScene::SpreadPointer(double x0, double y0, double size) {
  _notifications = MakePointerRing(x0, y0, size);
  _next = 0;
}

QORBaseUnknown_var MakeSchematicPortAt(double x, double y) {
  QORHandle<QORSimDifPort> difPort = QORAdopt(new QORSimDifPort);
  difPort->position = QORMathPoint2D(x, y);
  difPort->orientation = QORMathVector2D(0.0, 1.0);
  difPort->connections.emplace_back(QORAdopt(new QORSimSchRoute));
  QORHandle<QORSimSchPort> port = QORAdopt(new QORSimSchPort);
  port->difPort = difPort;
  return port;
}

QORBaseUnknown_var MakeSchematicComponent(double minX, double maxX, double minY, double maxY) {
  QORHandle<QORSimDifSymbol> symbol = QORAdopt(new QORSimDifSymbol);
  symbol->minX = minX;
  symbol->maxX = maxX;
  symbol->minY = minY;
  symbol->maxY = maxY;
  QORHandle<QORSimSchComponent> component = QORAdopt(new QORSimSchComponent);
  component->symbol = symbol;
  return component;
}

QORBaseUnknown_var MakeBoxInstance(double x, double y, float width, float height) {
  QORHandle<QORSimInstanceOccurrence> instance = QORAdopt(new QORSimInstanceOccurrence);
  instance->box = 1;
  instance->width = width;
  instance->height = height;
  instance->placement.originX = x;
  instance->placement.originY = y;
  return instance;
}

QORBaseUnknown_var MakeSchematicRoute(RouteXY const& xy) {
  QORHandle<QORSimDifRoute> difRoute = QORAdopt(new QORSimDifRoute);
  for (std::size_t i = 0; i + 1 < xy.size(); i += 2) difRoute->points.emplace_back(xy[i], xy[i + 1]);
  difRoute->kind = 1;
  QORHandle<QORSimSchRoute> route = QORAdopt(new QORSimSchRoute);
  route->difRoute = difRoute;
  return route;
}

QORHandle<QORIDifRoute> DiagramRouteOf(QORBaseUnknown_var const& schematicRoute) {
  QORIDifRoute* raw = nullptr;
  static_cast<void>(QORISch2DRoute_var(schematicRoute)->GetDifRoute(&raw));
  return QORAdopt(raw);
}

QORHandle<QORPathElement> PathTo(QORBaseUnknown_var const& leaf) {
  return QORSimMakePath({QORAdopt(new QORBaseUnknown), leaf});
}

}  // namespace tolvarin_bench
