// Builders for the scenes of origin picking, target tracking and whole link
// gestures: diagram occurrences, oriented schematic objects, picked paths and
// a driver that moves the pointer as the host's dialog engine does.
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

// A box-shaped instance occurrence, width by height in its own frame, whose
// reference frame starts at (originX, originY) in global coordinates.
QORHandle<QORSimInstanceOccurrence> MakeBoxInstance(double originX, double originY, float width, float height);
// A minimized instance occurrence that is no box, shown over its extent.
QORHandle<QORSimInstanceOccurrence> MakeMinimizedInstance(float xMin, float xMax, float yMin, float yMax);
// A port occurrence that is no box, with an anchor of its own.
QORHandle<QORSimPortOccurrence> MakePortOccurrence(float x, float y, std::uint32_t direction);
// A graph object that is no box and no occurrence (a graph link, say).
QORHandle<QORSimGphObject> MakePlainGraphObject();

// A schematic port whose diagram port sits at `position` facing `orientation`,
// with one route connected.
QORHandle<QORSimSchPort> MakeOrientedPort(QORMathPoint2D const& position, QORMathVector2D const& orientation);
// A schematic component drawn with a symbol box (active view).
QORHandle<QORSimSchComponent> MakeComponent(double minX, double maxX, double minY, double maxY);
// A schematic route through `points` (active sheet), of kind 1.
QORHandle<QORSimSchRoute> MakeRoute(std::initializer_list<QORMathPoint2D> points);

// A path whose leaf is `leaf`, under a plain root standing for the model.
QORHandle<QORPathElement> PathTo(QORBaseUnknown_var const& leaf);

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
