// Compiled with this project's own strict warnings as errors: Tolvarin's
// headers and its host's, which a subproject gives as system headers, must
// not trip them.
#include "LinkEndDirection.h"
#include "QORDialog.h"
#include "QOREvents.h"
#include "QORHandle.h"
#include "QORListVal.h"
#include "QORMath.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLDifViewServices.h"
#include "QORRFLMetadataFrameServices.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "TolvarinModule.h"
#include "TolvarinVersion.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimSchematic.h"

int StrictHeadersLinkAgents() { return QORMathPoint2D(1.5, 2.5) == QORMathPoint2D(1.5, 2.5) ? 1 : 0; }
