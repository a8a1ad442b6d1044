// The PLM editors' choice of viewpoint, from the host state.
#include "QORPLMEditorServices.h"

#include "qorsim/QORSimHost.h"

unsigned char QORPLMEditorServices::Use3DViewpoint() { return QORSimHost::State().settings.use3DViewpoint; }
