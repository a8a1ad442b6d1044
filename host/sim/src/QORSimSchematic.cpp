// Scene objects of the simulated schematic editor.
#include "qorsim/QORSimSchematic.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimJournal.h"

HRESULT QORSimDifPort::GetConnections(QORListValQORBaseUnknown_var& list) {
  QORSimJournal::Call("GetConnections", this);
  return QORSimAnswered("GetConnections", [&] {
    // Connections are added behind whatever the list already holds; a caller that reuses a list
    // sees the old entries first.
    for (QORBaseUnknown_var const& connection : connections) list.Append(connection);
    return S_OK;
  });
}

HRESULT QORSimSchPort::GetDifPort(QORIDifPort** port) {
  QORSimJournal::Call("GetDifPort", this);
  // The null check has to come before the closing call, which dereferences the pointer.
  if (port == nullptr) return E_INVALIDARG;
  auto const work = [&] {
    *port = difPort.GetPointer();
    // A port without an inner port answers E_FAIL and leaves the output null. The test also guards
    // the AddRef that gives the caller a reference of its own.
    if (*port == nullptr) return E_FAIL;
    (*port)->AddRef();
    return S_OK;
  };
  return QORSimAnswered("GetDifPort", work, *port);
}

HRESULT QORSimSchComponent::GetDifSymbol(QORIDifSymbol** out) {
  QORSimJournal::Call("GetDifSymbol", this);
  if (out == nullptr) return E_INVALIDARG;
  auto const work = [&] {
    *out = symbol.GetPointer();
    // Same rule as GetDifPort: no symbol means E_FAIL with a null output, and on success the
    // caller owns one reference to release.
    if (*out == nullptr) return E_FAIL;
    (*out)->AddRef();
    return S_OK;
  };
  return QORSimAnswered("GetDifSymbol", work, *out);
}

HRESULT QORSimDifRoute::QueryInterface(QORGuid const& iid, void** out) {
  // The class implements the description interface, but a route without a description has to
  // refuse it, so the request is stopped before the base would grant it.
  if (!hasDescription && iid == QORIDifRouteDescription::InterfaceId()) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

HRESULT QORSimDifRoute::GetCoordinates(QORRawColldouble& coordinates) {
  QORSimJournal::Call("GetCoordinates", this);
  return QORSimAnswered("GetCoordinates", [&] {
    QORSimHostState const& host = QORSimHost::State();
    // Each point adds two numbers to what the collection already holds: 4 numbers present and 3
    // points reserve 10.
    coordinates.Reserve(coordinates.Size() + 2 * static_cast<int>(points.size()));
    for (QORMathPoint2D const& point : points) {
      // Coordinates come out relative to the host's view position at the time of the call, as x
      // and y in turn. With the view at (3, 5), the point (10, 20) gives 7 and 15. Changing the
      // view position therefore changes the answer although the stored points stay the same.
      coordinates.Append(point.GetX() - static_cast<double>(host.viewPositionX));
      coordinates.Append(point.GetY() - static_cast<double>(host.viewPositionY));
    }
    return S_OK;
  });
}

HRESULT QORSimSchRoute::GetDifRoute(QORIDifRoute** route) {
  QORSimJournal::Call("GetDifRoute", this);
  if (route == nullptr) return E_INVALIDARG;
  *route = nullptr;
  auto const work = [&] {
    // A failing status leaves the output null even when an inner route is held.
    if (QORFailed(difRouteStatus)) return difRouteStatus;
    *route = difRoute.GetPointer();
    if (*route != nullptr) (*route)->AddRef();
    // Unlike GetDifPort, a missing inner route is not a failure by itself: the set status is
    // returned, so a caller can see success together with a null route.
    return difRouteStatus;
  };
  return QORSimAnswered("GetDifRoute", work, *route);
}

namespace {

// Hands out what `held` holds with one reference for the caller, as the
// service `service` answers; E_FAIL when it holds nothing.
template <class T>
HRESULT HandOut(QORHandle<T> const& held, T** out, char const* service) {
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  auto const work = [&] {
    *out = held.GetPointer();
    if (*out == nullptr) return E_FAIL;
    (*out)->AddRef();
    return S_OK;
  };
  return QORSimAnswered(service, work, *out);
}

}  // namespace

HRESULT QORSimSchMultiObject::QueryInterface(QORGuid const& iid, void** out) {
  // One object can pose as a port, a component and a route at once, and each flag switches one
  // role off. With offersPort false and offersRoute true, a request for the port interface is
  // refused while one for the route goes on to the base.
  bool const refused = (!offersPort && iid == QORISch2DPort::InterfaceId()) ||
                       (!offersComponent && iid == QORISch2DComponent::InterfaceId()) ||
                       (!offersRoute && iid == QORISch2DRoute::InterfaceId());
  if (refused) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

// The three getters do not look at the offers flags, which act in QueryInterface only. A role that
// is offered but has no inner object answers E_FAIL here.
HRESULT QORSimSchMultiObject::GetDifPort(QORIDifPort** port) { return HandOut(difPort, port, "GetDifPort"); }
HRESULT QORSimSchMultiObject::GetDifSymbol(QORIDifSymbol** out) { return HandOut(symbol, out, "GetDifSymbol"); }
HRESULT QORSimSchMultiObject::GetDifRoute(QORIDifRoute** route) { return HandOut(difRoute, route, "GetDifRoute"); }

// The bases of the scene classes, instantiated and exported here once.
template class QORComponent<QORIDifPort>;
template class QORComponent<QORISch2DPort>;
template class QORComponent<QORIDifSymbol>;
template class QORComponent<QORISch2DComponent>;
template class QORComponent<QORIDifRoute, QORIDifRouteDescription>;
template class QORComponent<QORISch2DRoute>;
// The three interfaces together form the base of the object that can take several roles; the
// single-interface bases above are separate instantiations.
template class QORComponent<QORISch2DPort, QORISch2DComponent, QORISch2DRoute>;
template class QORComponent<QORISchRepresentedRoutable>;
