// Origin picking: the object under the pointer (PrecheckPath) and the link's
// origin (SetOrigin, point and path forms). Until origin picking lands these
// hand over to the base agent and do nothing else.
#include "QORRFLPLMLinkAgentObject.h"

QORPathElement* QORRFLPLMLinkAgentObject::PrecheckPath(QORPathElement* path) {
  return QORPathElementAgent::PrecheckPath(path);
}

QORPathElement* QORRFLPLMLinkAgentObject::CheckPath(QORPathElement* path, int value) {
  return QORPathElementAgent::CheckPath(path, value);
}

void QORRFLPLMLinkAgentObject::SetOrigin(float /*x*/, float /*y*/, unsigned char /*viewMode*/,
                                         unsigned char /*firstPoint*/, QORBaseUnknown_var /*object*/,
                                         unsigned char /*add*/) {}

void QORRFLPLMLinkAgentObject::SetOrigin(QORPathElement* /*path*/, unsigned char /*positionFlag*/,
                                         QORMathPoint2D const& /*position*/, unsigned char /*viewMode*/) {}
