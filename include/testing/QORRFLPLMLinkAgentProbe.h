/// \file
/// QORRFLPLMLinkAgentProbe: read-only access to a link agent's state.
#pragma once

#include <type_traits>
#include <utility>

#include "LinkAgentDecision.h"
#include "QORRFLPLMLinkAgentObject.h"

/// How a field of the agent's state reads when it is shown: the kind column
/// of LinkAgentState.def.
enum class QORLinkAgentFieldKind {
  Point,         ///< a position, active sheet
  Object,        ///< a handle, shown as the object it names or null
  Direction,     ///< a LinkEndDirection code
  Integer,       ///< a flag, a mode or a count, as its number
  Number,        ///< a coordinate or a tolerance
  Presence,      ///< a borrowed pointer: only whether it is set counts
  SnappingMode,  ///< a LinkAgentSnappingMode
  Preview        ///< the rubber band, shown on its own with its points
};

/// Read-only access to a link agent's state, for tests and the replay tool.
/// It reads every field and calls the agent's private operations; it writes
/// no field itself. Installed with the package's Testing component: code that
/// ships must not lean on it. Each accessor is named after the field it reads
/// (CurrentPoint reads _CurrentPoint, and so on); the fields are the rows of
/// LinkAgentState.def, installed beside this header.
class QORRFLPLMLinkAgentProbe {
 public:
  /// A view of `agent`, which must outlive the probe.
  explicit QORRFLPLMLinkAgentProbe(QORRFLPLMLinkAgentObject& agent) noexcept : _agent(agent) {}

#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) \
  type const& name() const noexcept { return _agent._##name; }
#include "LinkAgentState.def"

  /// The fields' names ("_CurrentPoint", ...), in declaration order.
  static constexpr char const* kFieldNames[] = {
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) "_" #name,
#include "LinkAgentState.def"
  };

  /// Calls `visit(name, value, kind)` for every field, in declaration order:
  /// `name` the member's name ("_CurrentPoint"), `value` the field, `kind` a
  /// std::integral_constant of QORLinkAgentFieldKind, so that the visitor can
  /// choose how to show it at compile time.
  template <class Visit>
  void ForEachField(Visit&& visit) const {
#define QOR_LINK_AGENT_FIELD(type, name, kind, initial) \
  visit("_" #name, _agent._##name, std::integral_constant<QORLinkAgentFieldKind, QORLinkAgentFieldKind::kind>{});
#include "LinkAgentState.def"
  }

  /// Makes the agent report each rule's decision to `sink` from its next
  /// operation on (null stops it; an operation reads the sink as it starts). The one thing a probe sets: no field of
  /// the link's state changes, and the agent behaves the same with or without a sink. The sink must outlive the agent
  /// or be unset first.
  void SetDecisionSink(LinkAgentDecisionSink* sink) const noexcept { _agent._DecisionSink = sink; }
  /// The agent class's meta-class as registered so far: null before the
  /// first identity call.
  static QORMetaClass* RegisteredMetaObject() noexcept { return QORRFLPLMLinkAgentObject::meta_object; }

  // The agent's exported private operations, called as the agent calls them.

  /// The agent's CheckPosition.
  void CheckPosition(float x, float y, float width, float height, float& anchorX, float& anchorY,
                     std::uint32_t& direction) const {
    _agent.CheckPosition(x, y, width, height, anchorX, anchorY, direction);
  }
  /// The agent's GetCoordinates.
  HRESULT GetCoordinates(QORBaseUnknown_var object, unsigned char positionFlag, QORMathPoint2D position, float& x,
                         float& y, std::uint32_t& direction) const {
    return _agent.GetCoordinates(std::move(object), positionFlag, position, x, y, direction);
  }
  /// The agent's GetSchematicCoordinates.
  HRESULT GetSchematicCoordinates(QORBaseUnknown_var object, QORMathPoint2D position, float& x, float& y,
                                  std::uint32_t& direction) const {
    return _agent.GetSchematicCoordinates(std::move(object), position, x, y, direction);
  }
  /// The agent's GetIntersectingSegmentOfRoute.
  static int GetIntersectingSegmentOfRoute(QORIDifRoute_var route, float& x, float& y) {
    return QORRFLPLMLinkAgentObject::GetIntersectingSegmentOfRoute(std::move(route), x, y);
  }

 private:
  QORRFLPLMLinkAgentObject& _agent;
};
