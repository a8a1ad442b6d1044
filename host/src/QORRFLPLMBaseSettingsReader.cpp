// The RFLP editors' settings, read from the host state.
#include "QORRFLPLMBaseSettingsReader.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"

HRESULT QORRFLPLMBaseSettingsReader::GetSnapGrid(unsigned char& snap) {
  if (QORSimFaults::ShouldFail("GetSnapGrid")) return E_FAIL;
  QORSimSettings const& settings = QORSimHost::State().settings;
  if (QORFailed(settings.snapToGridStatus)) return settings.snapToGridStatus;
  snap = settings.snapToGrid != 0 ? 1 : 0;
  return settings.snapToGridStatus;
}

HRESULT QORRFLPLMBaseSettingsReader::UseAutoRoutingForNewConnection(unsigned char& autoRoute) {
  if (QORSimFaults::ShouldFail("UseAutoRoutingForNewConnection")) return E_FAIL;
  QORSimSettings const& settings = QORSimHost::State().settings;
  if (QORFailed(settings.autoRoutingStatus)) return settings.autoRoutingStatus;
  autoRoute = settings.autoRoutingForNewConnection;
  return settings.autoRoutingStatus;
}

unsigned char QORRFLPLMBaseSettingsReader::IsStraightCnxAsDefaultType() {
  return QORSimHost::State().settings.straightConnectionByDefault;
}
