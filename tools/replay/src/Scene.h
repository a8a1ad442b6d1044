// The simulated host's objects for one replay: the scene objects the scenario
// names, the editor windows, and the host state they are put in.
//
// A Scene is made after QORSimHost::Reset and holds one reference on every
// object it made; destroying it releases them all. Ids name the scenario's
// objects; the objects behind them (a port's diagram port, a route's diagram
// route, a symbol) are named "<id>.difPort", "<id>.difRoute", "<id>.symbol".
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QORDialog.h"
#include "QORFrmLayout.h"
#include "QORHandle.h"
#include "Scenario.h"

class QORSimAutoRoutePreview;

namespace replay {

class Scene {
 public:
  explicit Scene(SceneDesc const& desc);
  ~Scene();
  Scene(Scene const&) = delete;
  Scene& operator=(Scene const&) = delete;

  // The object of a checked id; null for the empty id.
  QORBaseUnknown_var Object(std::string const& id) const;
  // The name of a scene object, or "" when `object` is none of them. Only
  // compares addresses: `object` is never called.
  std::string NameOf(QORBaseUnknown const* object) const;
  // A picked path of scene objects, root first; null for a null path.
  QORHandle<QORPathElement> MakePath(PathDesc const& path) const;

  // Puts `host` into the simulated host's state, over what it holds now.
  void ApplyHost(HostDesc const& host);
  // The auto-routing previews of the FL editor windows made so far, in order.
  std::vector<QORSimAutoRoutePreview*> AutoRoutePreviews() const;

 private:
  void Name(QORBaseUnknown_var const& object, std::string const& name);
  void Add(std::string const& id, QORBaseUnknown_var object);
  void BuildSchematic(SceneDesc const& desc);
  void AddPort(SchPortDesc const& desc);
  void AddComponent(SchComponentDesc const& desc);
  void AddRoute(SchRouteDesc const& desc);
  void BuildDiagram(SceneDesc const& desc);
  void BuildPathObjects(SceneDesc const& desc);
  void Connect(SceneDesc const& desc);
  void ConnectHandlers(SceneDesc const& desc);
  QORHandle<QORFrmWindow> MakeWindow(WindowDesc const& desc);

  std::map<std::string, QORBaseUnknown_var> _objects;
  std::map<QORBaseUnknown const*, std::string> _names;
  std::vector<QORHandle<QORFrmWindow>> _windows;
  std::vector<std::function<void()>> _unlinks;
};

}  // namespace replay
