// QORComponent<Bases...>: implements QueryInterface, AddRef and Release once
// for a host object that offers several interfaces.
//
//   class SimPort : public QORComponent<QORISch2DPort, QORISch2DComponent> { ... };
//
// QueryInterface answers IID_QORBaseUnknown and the id of every base; the
// pointer it gives carries one reference. When the host refuses the call
// (QueryInterfaceRefused) it gives null and E_FAIL. A derived class that
// offers more (an interface reached through a member, say) overrides
// QueryInterface and falls back to this one.
#pragma once

#include "QORBaseUnknown.h"

template <class... Bases>
class QORComponent : public Bases... {
 public:
  using QORBaseUnknown::QueryInterface;

  HRESULT QueryInterface(QORGuid const& iid, void** out) override {
    if (out == nullptr) return E_INVALIDARG;
    *out = nullptr;
    if (QORBaseUnknown::QueryInterfaceRefused()) return E_FAIL;
    if (iid == IID_QORBaseUnknown) {
      *out = static_cast<QORBaseUnknown*>(this);
    } else {
      static_cast<void>(((iid == Bases::InterfaceId() ? (*out = static_cast<Bases*>(this), true) : false) || ...));
    }
    if (*out == nullptr) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  unsigned long AddRef() override { return QORBaseUnknown::AddRef(); }
  unsigned long Release() override { return QORBaseUnknown::Release(); }
};
