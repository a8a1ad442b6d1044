// Linked against a host SDK when the library is configured: it links only
// when the SDK's libraries give what the library takes from a host build.
// Nothing here is run.
#include <typeinfo>

#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QOREvents.h"
#include "QORHandle.h"
#include "QORHostError.h"
#include "QORMetaClass.h"
#include "QORPLMMetaDataFrameModel.h"
#include "QORRFLPLMInstanceOccurrence.h"

int main(int argc, char** argv) {
  // An object the compiler cannot see through, so that every cast and call
  // below stays a reference to the host's libraries.
  QORBaseUnknown* object = argc > 1000 ? reinterpret_cast<QORBaseUnknown*>(argv) : nullptr;
  int found = 0;
  // Run-time type information: the classes the library casts host objects to
  // and the bases of its agent.
  found += dynamic_cast<QOR2DIndication*>(object) != nullptr ? 1 : 0;
  found += dynamic_cast<QORGraphicElementIntersection*>(object) != nullptr ? 1 : 0;
  found += dynamic_cast<QORMouseEvent*>(object) != nullptr ? 1 : 0;
  found += dynamic_cast<QORRFLPLMInstanceOccurrence*>(object) != nullptr ? 1 : 0;
  found += dynamic_cast<QORPLMMetaDataFrameModel*>(object) != nullptr ? 1 : 0;
  found += dynamic_cast<QORPathElementAgent*>(object) != nullptr ? 1 : 0;
  found += typeid(QORDialogAgent) == typeid(QORBaseUnknown) ? 1 : 0;
  // Exceptions: the host's error crosses the library and is caught by type.
  try {
    if (object != nullptr) ThrowErrorNullVar("probe");
  } catch (QORHostError const& error) {
    found += error.what() != nullptr ? 1 : 0;
  }
  // Visible symbols: the component model's operations.
  if (object != nullptr) {
    QORBaseUnknown_var const handle(object);
    found += handle->IsAKindOf("QORBaseUnknown");
    found += fct_RetrieveMetaObject("probe", 0, QORBaseUnknown::MetaObject(), "QORNull", "probe", 1) != nullptr ? 1 : 0;
  }
  return found;
}
