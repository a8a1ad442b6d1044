// The schematic editor's angled-route settings, read from the simulated
// route and routable that they concern.
#include "QORSchematicSettingsReader.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimSchematic.h"

// Each reader journals its call, casts the object to its simulated type and returns the setting
// stored there, from the route for edition and from the routable for creation. A null pointer or
// an object of another type gives -1.0.
double QORSchematicSettingsReader::CheckSchRouteAngledModeEditionSetting(QORIDifRoute* route) {
  QORSimJournal::Call("CheckSchRouteAngledModeEditionSetting", route);
  return QORSimAnsweredValue("CheckSchRouteAngledModeEditionSetting", -1.0, [route] {
    auto const* sim = dynamic_cast<QORSimDifRoute const*>(route);
    return sim != nullptr ? sim->angledEditionSetting : -1.0;
  });
}

double QORSchematicSettingsReader::CheckSchRouteAngledModeCreationSetting(QORISchRepresentedRoutable* routable) {
  QORSimJournal::Call("CheckSchRouteAngledModeCreationSetting", routable);
  return QORSimAnsweredValue("CheckSchRouteAngledModeCreationSetting", -1.0, [routable] {
    auto const* sim = dynamic_cast<QORSimRoutable const*>(routable);
    // dynamic_cast turns a null routable into null, so this one test covers that case too.
    return sim != nullptr ? sim->angledCreationSetting : -1.0;
  });
}
