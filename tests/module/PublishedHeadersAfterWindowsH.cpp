// Every published header compiles in a host's source that includes
// <windows.h> first, with its macros (min, max, near, far, IN, OUT, ERROR,
// _inline, the status codes and the id types). Elsewhere macros of the same
// kind stand in for it, so that a header that would break there fails here
// first. Compiling is the test; the status codes' values are checked in
// PublishedHeadersTest.cpp.
// The standard library first: its headers, as a platform's would, cope with
// these macros, and are then seen no more.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#define near
#define far
#define IN
#define OUT
#define OPTIONAL
#define ERROR 0
#define _inline __inline__
#define interface struct
#define small char
#endif
// MinGW's <windows.h> leaves these out of C++; Microsoft's defines them
// unless NOMINMAX.
#ifndef min
#define min(a, b) (((a) < (b)) ? (a) : (b))
#endif
#ifndef max
#define max(a, b) (((a) > (b)) ? (a) : (b))
#endif

#include "TolvarinPublishedHeaders.h"  // generated: every published header
