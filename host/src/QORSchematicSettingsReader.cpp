// The schematic editor's angled-route settings, read from the simulated
// route and routable that they concern.
#include "QORSchematicSettingsReader.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimSchematic.h"

double QORSchematicSettingsReader::CheckSchRouteAngledModeEditionSetting(QORIDifRoute* route) {
  QORSimJournal::Call("CheckSchRouteAngledModeEditionSetting", route);
  if (QORSimFaults::ShouldFail("CheckSchRouteAngledModeEditionSetting")) return -1.0;
  auto const* sim = dynamic_cast<QORSimDifRoute const*>(route);
  return sim != nullptr ? sim->angledEditionSetting : -1.0;
}

double QORSchematicSettingsReader::CheckSchRouteAngledModeCreationSetting(QORISchRepresentedRoutable* routable) {
  QORSimJournal::Call("CheckSchRouteAngledModeCreationSetting", routable);
  if (QORSimFaults::ShouldFail("CheckSchRouteAngledModeCreationSetting")) return -1.0;
  auto const* sim = dynamic_cast<QORSimRoutable const*>(routable);
  return sim != nullptr ? sim->angledCreationSetting : -1.0;
}
