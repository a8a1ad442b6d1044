/// \file
/// The library's one export macro. The library builds with hidden visibility:
/// only what carries TOLVARIN_API is seen by the host. TOLVARIN_LOCAL keeps a
/// member of an exported class out of the library's interface. On Windows,
/// TOLVARIN_API exports while the library is built and imports in a host that
/// loads it; a static library (TOLVARIN_STATIC) needs neither.
#pragma once

#if defined(_WIN32)
#if defined(Tolvarin_EXPORTS) || defined(TOLVARIN_BUILDING)
/// Marks a class or function as part of the library's interface.
#define TOLVARIN_API __declspec(dllexport)
#elif defined(TOLVARIN_STATIC)
#define TOLVARIN_API
#else
#define TOLVARIN_API __declspec(dllimport)
#endif
/// Keeps a member of an exported class out of the library's interface.
#define TOLVARIN_LOCAL
#elif defined(__GNUC__) || defined(__clang__)
#define TOLVARIN_API __attribute__((visibility("default")))
#define TOLVARIN_LOCAL __attribute__((visibility("hidden")))
#else
#define TOLVARIN_API
#define TOLVARIN_LOCAL
#endif
