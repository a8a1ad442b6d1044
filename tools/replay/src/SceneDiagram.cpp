// The diagram half of a scene: graph objects and the instance and port
// occurrences behind them, and the objects that only appear in picked paths.
#include "Scene.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace replay {
namespace {

QORHandle<QORSimGphObject> MakeGphObject(GphKind kind) {
  switch (kind) {
    case GphKind::Instance: return QORAdopt<QORSimGphObject>(new QORSimInstanceOccurrence);
    case GphKind::Port: return QORAdopt<QORSimGphObject>(new QORSimPortOccurrence);
    case GphKind::Node: break;
  }
  return QORMake<QORSimGphObject>();
}

void Fill(QORSimGphObject& object, GphObjectSpec const& spec) {
  object.isNode = spec.isNode;
  object.hasVisu = spec.hasVisu;
  if (!spec.represented) object.representation = nullptr;
  object.box = spec.box;
  object.width = spec.width;
  object.height = spec.height;
  object.extentXMin = spec.extent[0];
  object.extentXMax = spec.extent[1];
  object.extentYMin = spec.extent[2];
  object.extentYMax = spec.extent[3];
  object.extentStatus = spec.extentStatus;
  object.hasAnchor = spec.hasAnchor;
  object.anchorX = spec.anchorX;
  object.anchorY = spec.anchorY;
  object.anchorDirection = spec.anchorDirection;
  object.defaultAnchorX = spec.defaultAnchorX;
  object.defaultAnchorY = spec.defaultAnchorY;
  object.defaultAnchorStatus = spec.defaultAnchorStatus;
  object.minimized = spec.minimized;
  object.placement.originX = spec.placementOriginX;
  object.placement.originY = spec.placementOriginY;
  object.placement.scaleX = spec.placementScaleX;
  object.placement.scaleY = spec.placementScaleY;
}

}  // namespace

void Scene::BuildDiagram(SceneSpec const& spec) {
  for (GphObjectSpec const& object : spec.graphObjects) {
    QORHandle<QORSimGphObject> gph = MakeGphObject(object.kind);
    Fill(*gph, object);
    if (auto* instance = dynamic_cast<QORSimInstanceOccurrence*>(gph.GetPointer()); instance && object.symbol) {
      SymbolSpec const& symbolSpec = *object.symbol;
      QORHandle<QORSimDifSymbol> symbol =
          qorsim::MakeSymbol(symbolSpec.min.x, symbolSpec.max.x, symbolSpec.min.y, symbolSpec.max.y);
      symbol->name = symbolSpec.name;
      instance->symbol = symbol;
      Name(symbol, object.id + ".symbol");
    }
    Add(object.id, gph);
  }
}

void Scene::BuildPathObjects(SceneSpec const& spec) {
  for (PathObjectSpec const& object : spec.pathObjects) {
    switch (object.kind) {
      case PathObjectKind::HandlerSelection: Add(object.id, QORMake<QORSimGphHandlerSelection>()); break;
      case PathObjectKind::FLTypeInstance: Add(object.id, QORMake<QORSimFLTypeInstance>()); break;
      case PathObjectKind::FLTypeExpositionInstance: Add(object.id, QORMake<QORSimFLTypeExpositionInstance>()); break;
      case PathObjectKind::Plain: Add(object.id, QORMake<QORBaseUnknown>()); break;
    }
  }
}

// A handler's selection names another scene object; it is set once every
// object exists.
void Scene::ConnectHandlers(SceneSpec const& spec) {
  for (PathObjectSpec const& object : spec.pathObjects) {
    if (object.kind != PathObjectKind::HandlerSelection) continue;
    auto* handler = dynamic_cast<QORSimGphHandlerSelection*>(_objects[object.id].GetPointer());
    if (handler == nullptr) continue;
    handler->selected = Object(object.selected);
    handler->status = object.status;
    _unlinks.emplace_back([handler] { handler->selected = nullptr; });
  }
}

}  // namespace replay
