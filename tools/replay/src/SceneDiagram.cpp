// The diagram half of a scene: graph objects and the instance and port
// occurrences behind them, and the objects that only appear in picked paths.
#include "Scene.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace replay {
namespace {

// The result is a handle of the base type whatever the kind, so Fill can treat all kinds alike and
// BuildDiagram has to cast to reach an instance's symbol.
QORHandle<QORSimGphObject> MakeGphObject(GphKind kind) {
  switch (kind) {
    case GphKind::Instance: return QORAdopt<QORSimGphObject>(new QORSimInstanceOccurrence);
    case GphKind::Port: return QORAdopt<QORSimGphObject>(new QORSimPortOccurrence);
    case GphKind::Node: break;
  }
  return QORMake<QORSimGphObject>();
}

void Fill(QORSimGphObject& object, GphObjectDesc const& desc) {
  object.isNode = desc.isNode;
  object.hasVisu = desc.hasVisu;
  // The representation is only ever taken away here; a represented object keeps the one it was
  // constructed with.
  if (!desc.represented) object.representation = nullptr;
  object.box = desc.box;
  object.width = desc.width;
  object.height = desc.height;
  // The extent holds both x ends before both y ends: {0, 40, -10, 10} is 40 wide and 20 high,
  // centred on y = 0. AddOccurrence reads the same order when it draws the object.
  object.extentXMin = desc.extent[0];
  object.extentXMax = desc.extent[1];
  object.extentYMin = desc.extent[2];
  object.extentYMax = desc.extent[3];
  object.extentStatus = desc.extentStatus;
  object.hasAnchor = desc.hasAnchor;
  object.anchorX = desc.anchorX;
  object.anchorY = desc.anchorY;
  object.anchorDirection = desc.anchorDirection;
  object.defaultAnchorX = desc.defaultAnchorX;
  object.defaultAnchorY = desc.defaultAnchorY;
  object.defaultAnchorStatus = desc.defaultAnchorStatus;
  object.minimized = desc.minimized;
  object.placement.originX = desc.placementOriginX;
  object.placement.originY = desc.placementOriginY;
  object.placement.scaleX = desc.placementScaleX;
  object.placement.scaleY = desc.placementScaleY;
}

}  // namespace

void Scene::BuildDiagram(SceneDesc const& desc) {
  for (GphObjectDesc const& object : desc.graphObjects) {
    QORHandle<QORSimGphObject> gph = MakeGphObject(object.kind);
    Fill(*gph, object);
    // Only an instance occurrence has a symbol to set. One described for a port or a node is
    // passed over here without an error.
    if (auto* instance = dynamic_cast<QORSimInstanceOccurrence*>(gph.GetPointer()); instance && object.symbol) {
      SymbolDesc const& symbolDesc = *object.symbol;
      QORHandle<QORSimDifSymbol> symbol =
          qorsim::MakeSymbol(symbolDesc.min.x, symbolDesc.max.x, symbolDesc.min.y, symbolDesc.max.y);
      symbol->name = symbolDesc.name;
      instance->symbol = symbol;
      Name(symbol, object.id + ".symbol");
    }
    Add(object.id, gph);
  }
}

void Scene::BuildPathObjects(SceneDesc const& desc) {
  for (PathObjectDesc const& object : desc.pathObjects) {
    switch (object.kind) {
      // The handler starts without its selection, since the selected object may come later in this
      // same list.
      case PathObjectKind::HandlerSelection: Add(object.id, QORMake<QORSimGphHandlerSelection>()); break;
      case PathObjectKind::FLTypeInstance: Add(object.id, QORMake<QORSimFLTypeInstance>()); break;
      case PathObjectKind::FLTypeExpositionInstance: Add(object.id, QORMake<QORSimFLTypeExpositionInstance>()); break;
      // A plain object is a bare base object: it can stand in a path and be found by id, but casts
      // to the more specific types fail on it.
      case PathObjectKind::Plain: Add(object.id, QORMake<QORBaseUnknown>()); break;
    }
  }
}

// A handler's selection names another scene object; it is set once every
// object exists.
void Scene::ConnectHandlers(SceneDesc const& desc) {
  for (PathObjectDesc const& object : desc.pathObjects) {
    if (object.kind != PathObjectKind::HandlerSelection) continue;
    auto* handler = dynamic_cast<QORSimGphHandlerSelection*>(_objects[object.id].GetPointer());
    if (handler == nullptr) continue;
    // An empty id selects nothing, and the status is set regardless, so a handler can report any
    // status with or without a selection.
    handler->selected = Object(object.selected);
    handler->status = object.status;
    // Two handlers that select each other would keep each other alive; setting the selection to
    // null lets both go. The raw pointer stays valid because _objects owns the handler until the
    // scene's destructor has run these entries.
    _unlinks.emplace_back([handler] { handler->selected = nullptr; });
  }
}

}  // namespace replay
