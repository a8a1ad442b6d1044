// The scenes of origin picking, target tracking and whole link gestures: the
// simulation's diagram builders under the names the tests use, what the
// auto-routing preview received, and a driver that moves the pointer as the
// host's dialog engine does.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "QORAgentScenes.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "qorsim/QORSimAutoRoutePreview.h"
#include "qorsim/QORSimDiagram.h"
#include "qorsim/QORSimPaths.h"
#include "qorsim/QORSimSchematic.h"

// The tests call the simulation's builders by their own names.
// NOLINTBEGIN(google-global-names-in-headers)
using qorsim::MakeBoxInstance;
using qorsim::MakeMinimizedInstance;
using qorsim::MakePlainGraphObject;
using qorsim::MakePortOccurrence;
using qorsim::PathTo;
// NOLINTEND(google-global-names-in-headers)

// What the FL editor window's auto-routing preview received, in order.
std::vector<QORSimAutoRoutePreview::Update> AutoRouteUpdates(QORSimFLEditorWindow const& window);

// One link agent, driven as a host command and its dialog engine drive it:
// the path picked under the pointer first, then the pointer notification.
class QORLinkGesture {
 public:
  QORLinkGesture();

  QORRFLPLMLinkAgentObject& Agent() const { return *_agent.GetPointer(); }
  QORRFLPLMLinkAgentProbe State() const { return QORRFLPLMLinkAgentProbe(Agent()); }
  std::vector<QORPreviewPoint> Preview() const;

  // The pointer over free space at (x, y), from a 2D indication.
  void MoveTo(double x, double y);
  // The pointer over `object` at (x, y), from a 2D indication.
  void MoveOver(QORBaseUnknown_var const& object, double x, double y);
  // The pointer over what `path` designates, with `notification`.
  void Move(QORPathElement* path, QORNotification* notification);

 private:
  QORLinkAgent_var _agent;
  QORHandle<QORCommand> _command;
};
