/// \file
/// The library's entry marker.
#pragma once

#include "TolvarinExport.h"

/// Returns 1. The host calls it to recognise the library; the library itself
/// never calls it.
TOLVARIN_API int BRUNNICK_WYV2_INTERNAL_Tolvarin();
