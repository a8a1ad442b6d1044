// Picked paths of the simulated editors and the objects that only appear in
// paths: graph handler selections, FL type instances and type exposition
// instances. Plain classes with public data, and builders for paths.
#pragma once

#include <initializer_list>

#include "QORComponent.h"
#include "QORDialog.h"
#include "QORHostExport.h"
#include "QORIFLTypeExpositionInstance.h"
#include "QORIFLTypeInstance.h"
#include "QORIRFLPLMGphHandlerSelection.h"

// The bases of the classes below, instantiated once in the host library
// and exported from it.
extern template class QOR_HOST_API QORComponent<QORIRFLPLMGphHandlerSelection>;
extern template class QOR_HOST_API QORComponent<QORIFLTypeInstance>;
extern template class QOR_HOST_API QORComponent<QORIFLTypeExpositionInstance>;

// A graph handler under the pointer. It designates `selected`, which may be
// null; with a negative `status` the call fails and designates nothing.
class QOR_HOST_API QORSimGphHandlerSelection : public QORComponent<QORIRFLPLMGphHandlerSelection> {
 public:
  HRESULT GetSelectedObject(QORBaseUnknown** object) override;

  QORBaseUnknown_var selected;
  HRESULT status = S_OK;
};

// An FL type instance: the leaf of a path that runs through a type shown
// inside its instance.
class QOR_HOST_API QORSimFLTypeInstance : public QORComponent<QORIFLTypeInstance> {};

// Registered as "QORSimFLTypeExpositionInstance", a kind of
// QORIFLTypeExpositionInstance.
class QOR_HOST_API QORSimFLTypeExpositionInstance : public QORComponent<QORIFLTypeExpositionInstance> {
  QOR_DECLARE_CLASS(QORSimFLTypeExpositionInstance)
};

// A path of `elements`, root first, leaf last.
QOR_HOST_API QORHandle<QORPathElement> QORSimMakePath(std::initializer_list<QORBaseUnknown_var> elements);

// A path whose leaf is a handler designating `selected` (may be null), under
// the `above` elements, root first.
QOR_HOST_API QORHandle<QORPathElement> QORSimMakeHandlerPath(QORBaseUnknown_var const& selected,
                                                             std::initializer_list<QORBaseUnknown_var> above = {});
