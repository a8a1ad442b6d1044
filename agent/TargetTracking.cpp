// Target tracking: the stretch of a pointer event with an object under the
// pointer. Until target tracking lands it leaves the anchor at the pointer.
#include "QORRFLPLMLinkAgentObject.h"

void QORRFLPLMLinkAgentObject::TrackTarget(double /*px*/, double /*py*/, float& /*x*/, float& /*y*/) {}
