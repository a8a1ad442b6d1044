/// \file
/// The host interface AUTIGphNode and its handle AUTIGphNode_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include <cstdint>

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORLinkEndDirection.h"

/// A node of a functional or logical diagram graph: a graph object links
/// attach to, with an anchor of its own.
class QOR_HOST_API AUTIGphNode : public virtual QORBaseUnknown {
  QOR_INTERFACE(AUTIGphNode)

 public:
  /// Writes the anchor of connector `connector` (0: the node itself) into x
  /// and y. `which` 0 asks for the node's own anchor, which a node may lack
  /// (negative status, nothing written); -1 asks for its default anchor.
  /// On failure: `x`, `y` unchanged.
  [[nodiscard]] virtual HRESULT GetAnchorPoint(int connector, int which, float& x, float& y) = 0;
  /// Writes the link-end direction at the anchor of connector `connector`, a
  /// QORLinkEndDirection code.
  /// On failure: `direction` unchanged.
  [[nodiscard]] virtual HRESULT GetAnchorDirection(int connector, std::uint32_t& direction) = 0;
};

QOR_DEFINE_IID(AUTIGphNode);
/// A handle on AUTIGphNode, built from any handle or pointer: null when the
/// object does not offer AUTIGphNode (interface id IID_AUTIGphNode).
using AUTIGphNode_var = QORHandle<AUTIGphNode>;
