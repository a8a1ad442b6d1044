// The PLM editors' choice of viewpoint, from the host state.
#include "QORPLMEditorServices.h"

#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimHost.h"

unsigned char QORPLMEditorServices::Use3DViewpoint() {
  return QORSimAnsweredValue("Use3DViewpoint", static_cast<unsigned char>(0),
                             [] { return QORSimHost::State().settings.use3DViewpoint; });
}
