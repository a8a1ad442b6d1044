/// \file
/// The host interface QORI2DGeoVisu and its handle QORI2DGeoVisu_var.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"

/// The 2D visualisation of a diagram object.
class QOR_HOST_API QORI2DGeoVisu : public virtual QORBaseUnknown {
  QOR_INTERFACE(QORI2DGeoVisu)

 public:
  /// The object's 2D representation, or null when it has none (not shown in
  /// this view). No reference is taken: the representation belongs to the
  /// object.
  virtual QORBaseUnknown* GetRep() = 0;
};

QOR_DEFINE_IID(QORI2DGeoVisu);
/// A handle on QORI2DGeoVisu, built from any handle or pointer: null when the
/// object does not offer QORI2DGeoVisu (interface id IID_QORI2DGeoVisu).
using QORI2DGeoVisu_var = QORHandle<QORI2DGeoVisu>;
