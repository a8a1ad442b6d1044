// The RFLP editors' settings, read from the host state.
#include "QORRFLPLMBaseSettingsReader.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"

// Answers the editors' questions from the host state's settings. The two HRESULT calls pair a
// value with a stored status: a failed status is returned with the output left alone, and a
// successful one is passed on as stored, not replaced by S_OK.
HRESULT QORRFLPLMBaseSettingsReader::GetSnapGrid(unsigned char& snap) {
  return QORSimAnswered(
      "GetSnapGrid",
      [&] {
        QORSimSettings const& settings = QORSimHost::State().settings;
        if (QORFailed(settings.snapToGridStatus)) return settings.snapToGridStatus;
        // Any non-zero setting is reported as 1, whereas UseAutoRoutingForNewConnection copies its
        // setting as stored.
        snap = settings.snapToGrid != 0 ? 1 : 0;
        return settings.snapToGridStatus;
      },
      snap);
}

HRESULT QORRFLPLMBaseSettingsReader::UseAutoRoutingForNewConnection(unsigned char& autoRoute) {
  return QORSimAnswered(
      "UseAutoRoutingForNewConnection",
      [&] {
        QORSimSettings const& settings = QORSimHost::State().settings;
        if (QORFailed(settings.autoRoutingStatus)) return settings.autoRoutingStatus;
        autoRoute = settings.autoRoutingForNewConnection;
        return settings.autoRoutingStatus;
      },
      autoRoute);
}

unsigned char QORRFLPLMBaseSettingsReader::IsStraightCnxAsDefaultType() {
  return QORSimAnsweredValue("IsStraightCnxAsDefaultType", static_cast<unsigned char>(0),
                             [] { return QORSimHost::State().settings.straightConnectionByDefault; });
}
