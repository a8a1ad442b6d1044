#include "QORLinkScenes.h"

namespace {

template <class Occurrence>
QORHandle<Occurrence> MakeOccurrence() {
  return QORAdopt(new Occurrence);
}

}  // namespace

QORHandle<QORSimInstanceOccurrence> MakeBoxInstance(double originX, double originY, float width, float height) {
  QORHandle<QORSimInstanceOccurrence> instance = MakeOccurrence<QORSimInstanceOccurrence>();
  QORSimInstanceOccurrence& data = *instance.GetPointer();
  data.box = 1;
  data.width = width;
  data.height = height;
  data.placement.originX = originX;
  data.placement.originY = originY;
  return instance;
}

QORHandle<QORSimInstanceOccurrence> MakeMinimizedInstance(float xMin, float xMax, float yMin, float yMax) {
  QORHandle<QORSimInstanceOccurrence> instance = MakeOccurrence<QORSimInstanceOccurrence>();
  QORSimInstanceOccurrence& data = *instance.GetPointer();
  data.minimized = true;
  data.extentXMin = xMin;
  data.extentXMax = xMax;
  data.extentYMin = yMin;
  data.extentYMax = yMax;
  return instance;
}

QORHandle<QORSimPortOccurrence> MakePortOccurrence(float x, float y, std::uint32_t direction) {
  QORHandle<QORSimPortOccurrence> port = MakeOccurrence<QORSimPortOccurrence>();
  QORSimPortOccurrence& data = *port.GetPointer();
  data.hasAnchor = true;
  data.anchorX = x;
  data.anchorY = y;
  data.anchorDirection = direction;
  return port;
}

QORHandle<QORSimGphObject> MakePlainGraphObject() { return MakeOccurrence<QORSimGphObject>(); }

QORHandle<QORSimSchPort> MakeOrientedPort(QORMathPoint2D const& position, QORMathVector2D const& orientation) {
  QORHandle<QORSimSchPort> port = MakeSchematicPort(position, 1);
  static_cast<QORSimDifPort*>(port->difPort.GetPointer())->orientation = orientation;
  return port;
}

QORHandle<QORSimSchComponent> MakeComponent(double minX, double maxX, double minY, double maxY) {
  QORHandle<QORSimDifSymbol> symbol = QORAdopt(new QORSimDifSymbol);
  symbol->minX = minX;
  symbol->maxX = maxX;
  symbol->minY = minY;
  symbol->maxY = maxY;
  QORHandle<QORSimSchComponent> component = QORAdopt(new QORSimSchComponent);
  component->symbol = symbol;
  return component;
}

QORHandle<QORSimSchRoute> MakeRoute(std::initializer_list<QORMathPoint2D> points) {
  QORHandle<QORSimSchRoute> route = MakeSchematicRoute(-1.0);
  static_cast<QORSimDifRoute*>(route->difRoute.GetPointer())->points = points;
  return route;
}

QORHandle<QORPathElement> PathTo(QORBaseUnknown_var const& leaf) {
  return QORSimMakePath({QORAdopt(new QORBaseUnknown), leaf});
}

std::vector<QORSimAutoRoutePreview::Update> AutoRouteUpdates(QORSimFLEditorWindow const& window) {
  if (!window.autoRoutePreview) return {};
  return window.autoRoutePreview->GetUpdates();
}

QORLinkGesture::QORLinkGesture() : _agent(MakeAgent()), _command(MakeCommand()) {}

std::vector<QORPreviewPoint> QORLinkGesture::Preview() const {
  QORPolylinePreviewWrapper const* preview = State().Preview();
  return preview != nullptr ? PreviewPoints(*preview) : std::vector<QORPreviewPoint>{};
}

void QORLinkGesture::MoveTo(double x, double y) { Move(nullptr, MakeIndicationNotification(x, y).GetPointer()); }

void QORLinkGesture::MoveOver(QORBaseUnknown_var const& object, double x, double y) {
  Move(PathTo(object).GetPointer(), MakeIndicationNotification(x, y).GetPointer());
}

void QORLinkGesture::Move(QORPathElement* path, QORNotification* notification) {
  if (path != nullptr) static_cast<void>(Agent().PrecheckPath(path));
  static_cast<void>(Agent().DecodeNotification(_command.GetPointer(), notification));
}
