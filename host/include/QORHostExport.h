/// \file
/// QOR_HOST_API, the mark of what the host's library exports: its classes and
/// functions. On Windows it exports while the host's DLL is built (the host's
/// build defines QOR_HOST_BUILDING for its own sources), gives nothing for a
/// static host library (its build and every user define QOR_HOST_STATIC) and
/// imports everywhere else; elsewhere it gives default visibility.
///
/// Threading: a macro only.
#pragma once

#if defined(_WIN32)
#if defined(QOR_HOST_BUILDING)
/// Marks a class or function that the host's library exports.
#define QOR_HOST_API __declspec(dllexport)
#elif defined(QOR_HOST_STATIC)
#define QOR_HOST_API
#else
#define QOR_HOST_API __declspec(dllimport)
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define QOR_HOST_API __attribute__((visibility("default")))
#else
#define QOR_HOST_API
#endif
