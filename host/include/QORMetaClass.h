/// \file
/// Meta-classes: the host's run-time description of a class.
///
/// fct_RetrieveMetaObject registers a class once by name and gives the same
/// meta-class to every later call for that name. A meta-class knows its class
/// id, its name, its library and its base, and answers IsAKindOf by walking
/// the chain of bases.
///
/// Threading: fct_RetrieveMetaObject and the registry are not locked: register and
/// look up classes on the host's user-interface thread only. A meta-class, once
/// made, is never changed or freed while the process runs, so its texts and
/// pointer stay valid.
#pragma once

#include <cstddef>

#include "QORHostExport.h"
#include "QORStatus.h"

/// The host's run-time description of one class. Made by
/// fct_RetrieveMetaObject and owned by the host's registry, which keeps it
/// for the life of the process: the pointer and the texts it gives stay
/// valid as long.
class QOR_HOST_API QORMetaClass {
 public:
  /// The description of `className`, of `kind`, derived from `base` (null
  /// for a root class), with the host's `extension` name, in `libraryName`,
  /// whose instances are `instanceSize` bytes. The texts are copied; the
  /// class id is the one QORMakeGuid gives for the name.
  QORMetaClass(char const* className, int kind, QORMetaClass* base, char const* extension, char const* libraryName,
               std::size_t instanceSize);
  QORMetaClass(QORMetaClass const&) = delete;
  QORMetaClass& operator=(QORMetaClass const&) = delete;
  ~QORMetaClass();

  /// The class id.
  QORGuid const& ClassId() const noexcept { return _classId; }
  /// The class name.
  char const* ClassName() const noexcept { return _className; }
  /// The name of the library the class lives in.
  char const* LibraryName() const noexcept { return _libraryName; }
  /// The host's extension name given at registration ("QORNull" for none).
  char const* Extension() const noexcept { return _extension; }
  /// The base class's meta-class, or null.
  QORMetaClass* BaseClass() const noexcept { return _base; }
  /// The kind given at registration (1 for the link agent's class).
  int Kind() const noexcept { return _kind; }
  /// The size in bytes of an instance.
  std::size_t InstanceSize() const noexcept { return _instanceSize; }
  /// 1 when this class is `className` or derives from it; 0 otherwise (also for null).
  int IsAKindOf(char const* className) const noexcept;

 private:
  char* _className;
  char* _extension;
  char* _libraryName;
  QORMetaClass* _base;
  int _kind;
  std::size_t _instanceSize;
  QORGuid _classId;
};

/// Registers the class `className` on its first call and returns its meta-class;
/// later calls with the same name return that meta-class and change nothing.
/// The meta-class is valid for the life of the process. Not locked: the
/// user-interface thread only.
QOR_HOST_API QORMetaClass* fct_RetrieveMetaObject(char const* className, int kind, QORMetaClass* base,
                                                  char const* extension, char const* libraryName,
                                                  std::size_t instanceSize);

/// Defines the identity operations that QOR_DECLARE_CLASS declares. The class
/// registers under `RegisteredName`, derived from `Base`, in `Library`.
#define QOR_IMPLEMENT_CLASS_NAMED(Name, RegisteredName, Base, Library)                                   \
  QORMetaClass* Name::MetaObject() {                                                                     \
    static QORMetaClass* const meta =                                                                    \
        fct_RetrieveMetaObject(RegisteredName, 0, Base::MetaObject(), "QORNull", Library, sizeof(Name)); \
    return meta;                                                                                         \
  }                                                                                                      \
  char const* Name::ClassName() { return MetaObject()->ClassName(); }                                    \
  QORGuid const& Name::ClassId() { return MetaObject()->ClassId(); }                                     \
  QORMetaClass* Name::GetMetaObject() const { return MetaObject(); }                                     \
  char const* Name::IsA() const { return MetaObject()->ClassName(); }                                    \
  int Name::IsAKindOf(char const* className) const { return MetaObject()->IsAKindOf(className); }

/// QOR_IMPLEMENT_CLASS_NAMED with the class's own name as its registered name.
#define QOR_IMPLEMENT_CLASS(Name, Base, Library) QOR_IMPLEMENT_CLASS_NAMED(Name, #Name, Base, Library)
