// The meta-class registry: one meta-class per class name, for the life of the
// process (handed-out pointers stay valid).
#include "QORMetaClass.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "qorsim/QORSimLedger.h"

namespace {

// Owns the meta-classes by name and counts the requests for each name separately. Holding them
// through unique_ptr keeps their addresses fixed while the map grows.
struct Registry {
  std::map<std::string, std::unique_ptr<QORMetaClass>, std::less<>> classes;
  std::map<std::string, long, std::less<>> retrievals;
};

// Built on the first call, so code running during static initialisation can use it whatever the
// order of the files.
Registry& TheRegistry() {
  static Registry* const registry = new Registry;  // never destroyed: meta-classes outlive statics
  return *registry;
}

// Null becomes an empty string. The copy includes the terminator, so "abc" takes four bytes, and
// it must be freed with delete[].
char* CopyText(char const* text) {
  char const* source = text != nullptr ? text : "";
  std::size_t const length = std::strlen(source);
  char* copy = new char[length + 1];
  std::memcpy(copy, source, length + 1);
  return copy;
}

}  // namespace

// The class id is computed from the copied name, so _className must stay declared ahead of
// _classId in the class: members initialise in declaration order.
QORMetaClass::QORMetaClass(char const* className, int kind, QORMetaClass* base, char const* extension,
                           char const* libraryName, std::size_t instanceSize)
    : _className(CopyText(className)),
      _extension(CopyText(extension)),
      _libraryName(CopyText(libraryName)),
      _base(base),
      _kind(kind),
      _instanceSize(instanceSize),
      _classId(QORMakeGuid(_className)) {}

// Frees the three text copies but not _base, which is merely pointed to.
QORMetaClass::~QORMetaClass() {
  delete[] _className;
  delete[] _extension;
  delete[] _libraryName;
}

// Walks from this class up through its bases, comparing names by content. A class counts as its
// own kind, and a null name gives 0.
int QORMetaClass::IsAKindOf(char const* className) const noexcept {
  if (className == nullptr) return 0;
  for (QORMetaClass const* meta = this; meta != nullptr; meta = meta->_base) {
    if (std::strcmp(meta->_className, className) == 0) return 1;
  }
  return 0;
}

// The first request for a name creates its meta-class; later ones return that same object and
// ignore their other arguments. A null name shares the entry of the empty one. The registry keeps
// ownership of the result.
QORMetaClass* fct_RetrieveMetaObject(char const* className, int kind, QORMetaClass* base, char const* extension,
                                     char const* libraryName, std::size_t instanceSize) {
  Registry& registry = TheRegistry();
  std::string const name = className != nullptr ? className : "";
  // Raised before the lookup, so the creating request counts too.
  ++registry.retrievals[name];
  auto found = registry.classes.find(name);
  if (found != registry.classes.end()) return found->second.get();
  auto meta = std::make_unique<QORMetaClass>(name.c_str(), kind, base, extension, libraryName, instanceSize);
  QORMetaClass* result = meta.get();
  registry.classes.emplace(name, std::move(meta));
  return result;
}

long QORSimLedger::MetaObjectRetrievals(char const* className) {
  Registry& registry = TheRegistry();
  // Uses find rather than indexing, so asking about an unknown name adds no entry.
  auto found = registry.retrievals.find(className != nullptr ? className : "");
  return found == registry.retrievals.end() ? 0 : found->second;
}
