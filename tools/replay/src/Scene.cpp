/*
 * Turns a scene description into live simulated-host objects, then lays host settings over the
 * host state. Construction takes two passes: the Build methods create the objects and file them by
 * id through Add, then Connect and ConnectHandlers look ids up and set references between them, so
 * a description may refer forward or in a circle. Lookups by id go through _objects, which also
 * keeps the objects alive, while _names leads from an address back to a name. The second pass
 * records in _unlinks how to undo its references. ApplyHost can run again and again on the
 * finished scene, and its windows gather in _windows for AutoRoutePreviews.
 */
#include "Scene.h"

#include <utility>

#include "qorsim/QORSimAutoRoutePreview.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"
#include "qorsim/QORSimViewer.h"
#include "qorsim/QORSimWindows.h"

namespace replay {
namespace {

QORMathPoint2D ToHost(Point const& point) { return QORMathPoint2D(point.x, point.y); }

QORHandle<QORSimDifSymbol> MakeSymbol(SymbolDesc const& desc) {
  // The arguments go in as an x pair and then a y pair, not as two corners: min (0, 1) and max
  // (10, 5) are passed as 0, 10, 1, 5.
  QORHandle<QORSimDifSymbol> symbol = qorsim::MakeSymbol(desc.min.x, desc.max.x, desc.min.y, desc.max.y);
  symbol->name = desc.name;
  return symbol;
}

template <class Window>
void Equip(Window& window, WindowDesc const& desc) {
  // Without a viewer description the window keeps the viewer member it was constructed with.
  if (desc.viewer) {
    QORHandle<QORSimViewer> viewer = QORMake<QORSimViewer>();
    viewer->graphicWidth = desc.viewer->width;
    viewer->graphicHeight = desc.viewer->height;
    viewer->mmInSupportUnit = desc.viewer->mmInSupportUnit;
    viewer->support.SetSupportScale(desc.viewer->supportScale);
    window.viewer = viewer;
  }
}

template <class Window>
void EquipViewObject(Window& window, WindowDesc const& desc) {
  // MakeWindow calls this for schematic and FL editor windows only, so a view object described for
  // another kind of window has no effect.
  if (!desc.viewObject) return;
  QORHandle<QORSimViewObject> viewObject = QORMake<QORSimViewObject>();
  viewObject->centreX = desc.viewObject->centreX;
  viewObject->centreY = desc.viewObject->centreY;
  viewObject->zoom = desc.viewObject->zoom;
  window.viewObject = viewObject;
}

}  // namespace

Scene::Scene(SceneDesc const& desc) {
  BuildSchematic(desc);
  BuildDiagram(desc);
  BuildPathObjects(desc);
  // Both Connect calls must follow all three Build calls. A handler may select a graph object or a
  // port, and an id looked up before its object is filed would give null.
  Connect(desc);
  ConnectHandlers(desc);
}

// Objects that refer to other scene objects (a port's connections, a
// handler's selection) may form a cycle; those references are dropped first.
Scene::~Scene() {
  // The entries capture raw pointers, so they have to run in this body, while _objects still keeps
  // the objects alive; the members are destroyed only after it.
  for (auto const& unlink : _unlinks) unlink();
}

void Scene::Name(QORBaseUnknown_var const& object, std::string const& name) {
  // The key is a bare address that holds no reference. The object must be kept alive elsewhere: by
  // _objects, or by the port, component or route it sits behind.
  _names[object.GetPointer()] = name;
  QORSimJournal::Name(object.GetPointer(), name);  // the journal names scene objects by their ids too
}

void Scene::Add(std::string const& id, QORBaseUnknown_var object) {
  // Naming comes first because the next line moves the reference out of the parameter. Ids are
  // expected to be unique, as a second object under one id would replace the first.
  Name(object, id);
  _objects[id] = std::move(object);
}

void Scene::BuildSchematic(SceneDesc const& desc) {
  for (SchPortDesc const& port : desc.ports) AddPort(port);
  for (SchComponentDesc const& component : desc.components) AddComponent(component);
  for (SchRouteDesc const& route : desc.routes) AddRoute(route);
  for (RoutableDesc const& routable : desc.routables) {
    QORHandle<QORSimRoutable> simRoutable = QORMake<QORSimRoutable>();
    simRoutable->kind = routable.kind;
    simRoutable->angledCreationSetting = routable.angledCreationSetting;
    Add(routable.id, simRoutable);
  }
}

void Scene::AddPort(SchPortDesc const& desc) {
  QORHandle<QORSimSchPort> schPort = QORMake<QORSimSchPort>();
  if (desc.hasDifPort) {
    QORHandle<QORSimDifPort> difPort = QORMake<QORSimDifPort>();
    difPort->position = ToHost(desc.position);
    difPort->orientation = QORMathVector2D(desc.orientation.x, desc.orientation.y);
    difPort->manageRouteExtremityOrientation = desc.manageRouteExtremityOrientation;
    schPort->difPort = difPort;
    // The diagram port is named but not filed in _objects, so NameOf knows it while Object does
    // not find it under this name.
    Name(difPort, desc.id + ".difPort");
  }
  Add(desc.id, schPort);
}

void Scene::AddComponent(SchComponentDesc const& desc) {
  QORHandle<QORSimSchComponent> schComponent = QORMake<QORSimSchComponent>();
  if (desc.symbol) {
    QORHandle<QORSimDifSymbol> symbol = MakeSymbol(*desc.symbol);
    schComponent->symbol = symbol;
    Name(symbol, desc.id + ".symbol");
  }
  Add(desc.id, schComponent);
}

void Scene::AddRoute(SchRouteDesc const& desc) {
  QORHandle<QORSimSchRoute> schRoute = QORMake<QORSimSchRoute>();
  // The status is copied whether or not a diagram route follows, so a scenario can combine either
  // case with any status.
  schRoute->difRouteStatus = desc.difRouteStatus;
  if (desc.hasDifRoute) {
    QORHandle<QORSimDifRoute> difRoute = QORMake<QORSimDifRoute>();
    for (Point const& point : desc.points) difRoute->points.push_back(ToHost(point));
    difRoute->kind = desc.kind;
    difRoute->hasDescription = desc.hasDescription;
    difRoute->angledEditionSetting = desc.angledEditionSetting;
    schRoute->difRoute = difRoute;
    Name(difRoute, desc.id + ".difRoute");
  }
  Add(desc.id, schRoute);
}

// A diagram port's connections name other scene objects; they are filled in
// once every object exists.
void Scene::Connect(SceneDesc const& desc) {
  for (SchPortDesc const& port : desc.ports) {
    QORHandle<QORSimSchPort> schPort(dynamic_cast<QORSimSchPort*>(_objects[port.id].GetPointer()));
    auto* difPort = dynamic_cast<QORSimDifPort*>(schPort->difPort.GetPointer());
    if (difPort == nullptr) continue;
    // Two ports that name each other show why the undo entry is needed: p1's diagram port holds
    // p2, p2 holds its own diagram port, and that one holds p1. Clearing the lists breaks the
    // ring.
    for (std::string const& id : port.connections) difPort->connections.push_back(Object(id));
    _unlinks.emplace_back([difPort] { difPort->connections.clear(); });
  }
}

QORBaseUnknown_var Scene::Object(std::string const& id) const {
  if (id.empty()) return QORBaseUnknown_var();
  // An unknown id gives null as well. The lookup uses find because operator[] would insert an
  // entry and cannot be used in a const method.
  auto const it = _objects.find(id);
  return it != _objects.end() ? it->second : QORBaseUnknown_var();
}

std::string Scene::NameOf(QORBaseUnknown const* object) const {
  auto const it = _names.find(object);
  return it != _names.end() ? it->second : std::string();
}

QORHandle<QORPathElement> Scene::MakePath(PathDesc const& path) const {
  // A null path and an empty one differ: the first gives a null handle, the second a path object
  // without elements. An id that is not found leaves a null element, so later elements keep their
  // positions.
  if (path.isNull) return QORHandle<QORPathElement>();
  std::vector<QORBaseUnknown_var> elements;
  for (std::string const& id : path.elements) elements.push_back(Object(id));
  return QORMake<QORPathElement>(std::move(elements));
}

QORHandle<QORFrmWindow> Scene::MakeWindow(WindowDesc const& desc) {
  switch (desc.kind) {
    case WindowKind::Schematic: {
      QORHandle<QORSimSchematicWindow> window = QORMake<QORSimSchematicWindow>();
      Equip(*window, desc);
      EquipViewObject(*window, desc);
      window->viewObjectStatus = desc.viewObjectStatus;
      return window;
    }
    case WindowKind::FLEditor: {
      QORHandle<QORSimFLEditorWindow> window = QORMake<QORSimFLEditorWindow>();
      Equip(*window, desc);
      EquipViewObject(*window, desc);
      return window;
    }
    case WindowKind::Other: {
      QORHandle<QORSimOtherWindow> window = QORMake<QORSimOtherWindow>();
      Equip(*window, desc);
      return window;
    }
    // Leaves the switch for the null handle below, which ApplyHost then stores as the current
    // window.
    case WindowKind::None: break;
  }
  return QORHandle<QORFrmWindow>();
}

void Scene::ApplyHost(HostDesc const& host) {
  QORSimHostState& state = QORSimHost::State();
  if (host.layout) state.hasLayout = *host.layout;
  // A missing window leaves the current one alone, while a window of kind None replaces it with
  // null. Windows made earlier stay in _windows after they stop being current.
  if (host.window) {
    QORHandle<QORFrmWindow> window = MakeWindow(*host.window);
    if (window) _windows.push_back(window);
    state.currentWindow = window;
  }
  // Only the values present are written: a host description with just a grid pitch changes the
  // pitch and leaves the snap settings as an earlier call put them.
  if (host.snapToGrid) state.settings.snapToGrid = *host.snapToGrid;
  if (host.snapToGridStatus) state.settings.snapToGridStatus = *host.snapToGridStatus;
  if (host.autoRoutingForNewConnection) state.settings.autoRoutingForNewConnection = *host.autoRoutingForNewConnection;
  if (host.autoRoutingStatus) state.settings.autoRoutingStatus = *host.autoRoutingStatus;
  if (host.straightConnectionByDefault) state.settings.straightConnectionByDefault = *host.straightConnectionByDefault;
  if (host.use3DViewpoint) state.settings.use3DViewpoint = *host.use3DViewpoint;
  if (host.flitfMode) state.settings.flitfMode = *host.flitfMode;
  if (host.gridPitch) state.gridPitch = *host.gridPitch;
  if (host.viewPositionX) state.viewPositionX = *host.viewPositionX;
  if (host.viewPositionY) state.viewPositionY = *host.viewPositionY;
  if (host.sheetScaleX) state.sheetToView.scaleX = *host.sheetScaleX;
  if (host.sheetScaleY) state.sheetToView.scaleY = *host.sheetScaleY;
  if (host.sheetOffsetX) state.sheetToView.offsetX = *host.sheetOffsetX;
  if (host.sheetOffsetY) state.sheetToView.offsetY = *host.sheetOffsetY;
  if (host.lengthTolerance) state.tolerances.length = *host.lengthTolerance;
  if (host.heightSnapGuard) state.tolerances.heightSnapGuard = *host.heightSnapGuard;
  if (host.toleranceReportsError) state.tolerances.reportsError = *host.toleranceReportsError;
  for (FaultDesc const& fault : host.faults) {
    QORSimFaults::FailCall(fault.service.c_str(), fault.nth,
                           fault.fromThenOn ? QORSimFaults::Mode::FromThenOn : QORSimFaults::Mode::Once);
  }
}

std::vector<QORSimAutoRoutePreview*> Scene::AutoRoutePreviews() const {
  std::vector<QORSimAutoRoutePreview*> previews;
  for (QORHandle<QORFrmWindow> const& window : _windows) {
    auto* fl = dynamic_cast<QORSimFLEditorWindow*>(window.GetPointer());
    // The pointers carry no reference and last only as long as the window keeps its preview.
    // Windows without one are left out, so positions here do not match _windows: a schematic
    // window followed by two FL editors with previews gives two entries.
    if (fl != nullptr && fl->autoRoutePreview) previews.push_back(fl->autoRoutePreview.GetPointer());
  }
  return previews;
}

}  // namespace replay
