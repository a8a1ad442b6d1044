/// \file
/// QORComponent<Bases...>, the one implementation of QueryInterface, AddRef
/// and Release for host objects.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORBaseUnknown.h"

/// Implements QueryInterface, AddRef and Release once for a host object that
/// offers several interfaces.
///
///     class SimPort : public QORComponent<QORISch2DPort, QORISch2DComponent> { ... };
///
/// QueryInterface answers IID_QORBaseUnknown and the id of every base; the
/// pointer it gives carries one reference. A derived class that offers more
/// (an interface reached through a member, say) overrides QueryInterface and
/// falls back to this one.
template <class... Bases>
class QORComponent : public Bases... {
 public:
  using QORBaseUnknown::QueryInterface;

  /// The interface `iid` (QORBaseUnknown or one of Bases) with one reference
  /// in *out, as QORBaseUnknown::QueryInterface describes.
  /// On failure: `out` written (null).
  [[nodiscard]] HRESULT QueryInterface(QORGuid const& iid, void** out) override;
  /// QORBaseUnknown::AddRef, once for all the interfaces.
  unsigned long AddRef() override;
  /// QORBaseUnknown::Release, once for all the interfaces.
  unsigned long Release() override;
};

// Out of the class body, so that a host library that instantiates a
// QORComponent for its own classes exports these with it.
template <class... Bases>
HRESULT QORComponent<Bases...>::QueryInterface(QORGuid const& iid, void** out) {
  void* offered = nullptr;
  static_cast<void>(((iid == Bases::InterfaceId() ? (offered = static_cast<Bases*>(this), true) : false) || ...));
  return QORBaseUnknown::AnswerQueryInterface(iid, offered, out);
}

template <class... Bases>
unsigned long QORComponent<Bases...>::AddRef() {
  return QORBaseUnknown::AddRef();
}

template <class... Bases>
unsigned long QORComponent<Bases...>::Release() {
  return QORBaseUnknown::Release();
}
