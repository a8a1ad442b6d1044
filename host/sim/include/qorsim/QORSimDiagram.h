// Scene objects of the simulated functional and logical diagram editors:
// graph objects and nodes with their 2D representation, and the instance and
// port occurrences behind them. Plain classes with public data: a test sets
// the data and hands the object to the agent.
//
// Coordinates: a graph object's box spans (0, 0) to (width, height) in its
// own frame; its extent and anchors are in the frame the editor shows it in.
// The placement relates the occurrence's reference frame to global
// coordinates (see QORRFLPLMVisuTools).
#pragma once

#include <cstdint>

#include "AUTIGphNode.h"
#include "AUTIGphObject.h"
#include "QORComponent.h"
#include "QORHostExport.h"
#include "QORI2DGeoVisu.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMPortOccurrence.h"
#include "qorsim/QORSimFaults.h"

// What a graph object draws in a view. Only its existence counts here.
class QOR_HOST_API QORSimGphRepresentation : public QORBaseUnknown {};

// global = origin + scale * reference, per axis.
struct QOR_HOST_API QORSimPlacement {
  double originX = 0.0;
  double originY = 0.0;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

// The bases of the classes below, instantiated once in the host library
// and exported from it.
extern template class QOR_HOST_API QORComponent<AUTIGphObject, AUTIGphNode, QORI2DGeoVisu>;

// A graph object that is also a node, shown in 2D; `isNode` and `hasVisu`
// take the node and the visualisation interfaces away (a graph link is no
// node; an object without a visualisation is not drawn at all).
class QOR_HOST_API QORSimGphObject : public QORComponent<AUTIGphObject, AUTIGphNode, QORI2DGeoVisu> {
 public:
  // A handle on the scene object itself (QORHandle<QORSimGphObject>) names
  // the object, not one of its interfaces; no other handle converts to it.
  static constexpr char const* InterfaceName() noexcept { return "QORSimGphObject"; }
  static constexpr QORGuid InterfaceId() noexcept { return QORMakeGuid("QORSimGphObject"); }

  QORSimGphObject();

  using QORBaseUnknown::QueryInterface;
  HRESULT QueryInterface(QORGuid const& iid, void** out) override;

  int IsABox() override {
    return QORSimAnsweredValue("IsABox", 0, [this] { return box; });
  }
  float GetWidth() override {
    return QORSimAnsweredValue("GetWidth", 0.0f, [this] { return width; });
  }
  float GetHeight() override {
    return QORSimAnsweredValue("GetHeight", 0.0f, [this] { return height; });
  }
  HRESULT GetExtent(float& xMin, float& xMax, float& yMin, float& yMax) override;
  // Connector 0 only; `which` 0 gives the own anchor when there is one, -1
  // the default anchor.
  HRESULT GetAnchorPoint(int connector, int which, float& x, float& y) override;
  HRESULT GetAnchorDirection(int connector, std::uint32_t& direction) override;
  QORBaseUnknown* GetRep() override {
    return QORSimAnsweredObject("GetRep", [this] { return representation.GetPointer(); });
  }

  bool isNode = true;
  bool hasVisu = true;
  QORBaseUnknown_var representation;  // a QORSimGphRepresentation; null: not shown in this view

  int box = 0;
  float width = 0.0f;
  float height = 0.0f;
  float extentXMin = 0.0f;
  float extentXMax = 0.0f;
  float extentYMin = 0.0f;
  float extentYMax = 0.0f;
  HRESULT extentStatus = S_OK;  // a negative value: GetExtent fails and writes nothing

  bool hasAnchor = false;  // whether the node has an anchor of its own
  float anchorX = 0.0f;
  float anchorY = 0.0f;
  std::uint32_t anchorDirection = 1;  // a link-end direction code
  float defaultAnchorX = 0.0f;
  float defaultAnchorY = 0.0f;
  HRESULT defaultAnchorStatus = S_OK;  // a negative value: the default anchor fails, nothing written

  bool minimized = false;  // QORRFLPLMVisuTools::GetMinimizeStatus
  QORSimPlacement placement;
};

// An instance occurrence: a graph node drawn with a symbol (a QORSimDifSymbol
// for a schematic-like symbol with a bounding box, or any object).
class QOR_HOST_API QORSimInstanceOccurrence : public QORSimGphObject, public QORRFLPLMInstanceOccurrence {
 public:
  static constexpr char const* InterfaceName() noexcept { return "QORSimInstanceOccurrence"; }
  static constexpr QORGuid InterfaceId() noexcept { return QORMakeGuid("QORSimInstanceOccurrence"); }

  HRESULT GetSymbol(QORBaseUnknown_var& out) override;

  QORBaseUnknown_var symbol;
};

// A port occurrence: a graph node on an instance's border.
class QOR_HOST_API QORSimPortOccurrence : public QORSimGphObject, public QORRFLPLMPortOccurrence {
 public:
  static constexpr char const* InterfaceName() noexcept { return "QORSimPortOccurrence"; }
  static constexpr QORGuid InterfaceId() noexcept { return QORMakeGuid("QORSimPortOccurrence"); }
};
