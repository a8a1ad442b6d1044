// Scene objects of the simulated schematic editor.
#include "qorsim/QORSimSchematic.h"

#include "qorsim/QORSimHost.h"

HRESULT QORSimDifPort::GetConnections(QORListValQORBaseUnknown_var& list) {
  for (QORBaseUnknown_var const& connection : connections) list.Append(connection);
  return S_OK;
}

HRESULT QORSimSchPort::GetDifPort(QORIDifPort** port) {
  if (port == nullptr) return E_INVALIDARG;
  *port = difPort.GetPointer();
  if (*port == nullptr) return E_FAIL;
  (*port)->AddRef();
  return S_OK;
}

HRESULT QORSimSchComponent::GetDifSymbol(QORIDifSymbol** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = symbol.GetPointer();
  if (*out == nullptr) return E_FAIL;
  (*out)->AddRef();
  return S_OK;
}

HRESULT QORSimDifRoute::QueryInterface(QORGuid const& iid, void** out) {
  if (!hasDescription && iid == QORIDifRouteDescription::InterfaceId()) {
    if (out != nullptr) *out = nullptr;
    return E_NOINTERFACE;
  }
  return QORComponent::QueryInterface(iid, out);
}

HRESULT QORSimDifRoute::GetCoordinates(QORRawColldouble& coordinates) {
  QORSimHostState const& host = QORSimHost::State();
  for (QORMathPoint2D const& point : points) {
    coordinates.Append(point.GetX() - static_cast<double>(host.viewPositionX));
    coordinates.Append(point.GetY() - static_cast<double>(host.viewPositionY));
  }
  return S_OK;
}

HRESULT QORSimSchRoute::GetDifRoute(QORIDifRoute** route) {
  if (route == nullptr) return E_INVALIDARG;
  *route = nullptr;
  if (QORFailed(difRouteStatus)) return difRouteStatus;
  *route = difRoute.GetPointer();
  if (*route != nullptr) (*route)->AddRef();
  return difRouteStatus;
}
