/// \file
/// The library's one export macro. The library builds with hidden visibility:
/// only what carries TOLVARIN_API is seen by the host. TOLVARIN_LOCAL keeps a
/// member of an exported class out of the library's interface.
#pragma once

#if defined(__GNUC__) || defined(__clang__)
/// Marks a class or function as part of the library's interface.
#define TOLVARIN_API __attribute__((visibility("default")))
/// Keeps a member of an exported class out of the library's interface.
#define TOLVARIN_LOCAL __attribute__((visibility("hidden")))
#else
#define TOLVARIN_API
#define TOLVARIN_LOCAL
#endif
