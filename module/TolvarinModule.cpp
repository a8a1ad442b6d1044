// The library's entry marker: the host looks this symbol up to recognise the
// library as one of its plug-ins. Nothing in the library calls it.
#include "TolvarinModule.h"

int BRUNNICK_WYV2_INTERNAL_Tolvarin() { return 1; }
