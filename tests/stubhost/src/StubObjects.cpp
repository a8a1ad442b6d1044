// The component model of the stub host: reference counting, meta-classes,
// the host's error and the class identities of the published classes. A
// real allocator and a real registry; nothing else behind them.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <new>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>

#include "QORAutoRoutePreview.h"
#include "QORBaseUnknown.h"
#include "QORDialog.h"
#include "QOREvents.h"
#include "QORFrmLayout.h"
#include "QORHostError.h"
#include "QORIFLTypeExpositionInstance.h"
#include "QORListVal.h"
#include "QORMetaClass.h"
#include "QORPLMMetaDataFrameModel.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMPortOccurrence.h"
#include "QORStubHost.h"
#include "QORViewer.h"

namespace {

// Atomic, so the total stays right when objects come and go on several threads. Both constructors
// add one and the destructor takes one away, which lets a caller compare the count before and
// after a piece of work.
std::atomic<long> liveObjects{0};

// What a live object holds in its mark; a destroyed one holds something else.
constexpr unsigned kAlive = 0x51A7E0D5u;
constexpr unsigned kDestroyed = 0xDEADB0D5u;

// Prints and aborts instead of throwing, because its callers include the destructor and the
// noexcept CheckAlive, out of which an exception would only end in std::terminate without this
// message.
[[noreturn]] void Fatal(char const* operation, char const* what) {
  std::fprintf(stderr, "stub host: %s: %s\n", operation, what);
  std::abort();
}

// A meta-class's own copy of a text given at registration (null reads as
// empty), in storage new[] gives and ~QORMetaClass frees.
char* OwnedText(char const* given) {
  // The storage is one char longer than the text, and the fill writes the terminator there.
  // "Tolvarin" has 8 characters and takes 9; a null text takes 1 and reads as "".
  std::string_view const text = given != nullptr ? std::string_view(given) : std::string_view();
  auto* storage = new char[text.size() + 1];
  std::fill(std::copy(text.begin(), text.end(), storage), storage + text.size() + 1, '\0');
  return storage;
}

}  // namespace

long QORStubHost::LiveObjects() { return liveObjects.load(); }

// Errors: the host's error, with a message that names what went wrong.

QORHostError::QORHostError(char const* what) : std::runtime_error(what == nullptr ? std::string() : what) {}
QORHostError::~QORHostError() = default;

// A null interface name still gives a usable message, "null interface handle used", since building
// a std::string from a null pointer is undefined.
void ThrowErrorNullVar(char const* interfaceName) {
  throw QORHostError(
      ("null " + std::string(interfaceName != nullptr ? interfaceName : "interface") + " handle used").c_str());
}

// Index 5 in a list of 3 gives "no position 5 in a list of 3".
void QORThrowListIndexError(int index, int size) {
  std::ostringstream what;
  what << "no position " << index << " in a list of " << size;
  throw QORHostError(what.str().c_str());
}

// Meta-classes: registered once per name and kept for the life of the
// process (the header's promise), in a deque whose elements never move.

QORMetaClass::QORMetaClass(char const* name, int classKind, QORMetaClass* baseClass, char const* extensionName,
                           char const* library, std::size_t size)
    : _className(OwnedText(name)),
      _extension(OwnedText(extensionName)),
      _libraryName(OwnedText(library)),
      _base(baseClass),
      _kind(classKind),
      _instanceSize(size),
      _classId(QORMakeGuid(_className)) {}

// Frees the three texts OwnedText allocated. _base is left alone: it points to another meta-class,
// which this one does not own.
QORMetaClass::~QORMetaClass() {
  for (char* owned : {_className, _extension, _libraryName}) delete[] owned;
}

// Walks up the base chain by recursion until a name matches or the root is passed.
// QORPathElementAgent asked for "QORDialogAgent" fails on its own name, then its base answers 1. A
// null name matches nothing.
int QORMetaClass::IsAKindOf(char const* name) const noexcept {
  if (name == nullptr) return 0;
  if (std::string_view(_className) == name) return 1;
  return _base == nullptr ? 0 : _base->IsAKindOf(name);
}

// The first registration of a name wins. A later call with the same name returns the existing
// meta-class and ignores its other arguments, so meta-classes can be compared by address. The map
// holds pointers into the deque, which stay valid because emplace_back on a deque moves no
// element.
QORMetaClass* fct_RetrieveMetaObject(char const* name, int classKind, QORMetaClass* baseClass,
                                     char const* extensionName, char const* library, std::size_t size) {
  if (name == nullptr) return nullptr;
  static std::deque<QORMetaClass> classes;
  static std::unordered_map<std::string, QORMetaClass*> byName;
  auto const [entry, isNew] = byName.try_emplace(name, nullptr);
  if (isNew) entry->second = &classes.emplace_back(name, classKind, baseClass, extensionName, library, size);
  return entry->second;
}

// QORBaseUnknown: a count of live objects, a mark that tells a live object
// from a destroyed one, and a reference count.

QORBaseUnknown::QORBaseUnknown() noexcept : _aliveMark(kAlive) { liveObjects.fetch_add(1); }
// A copy is a live object of its own: it gets a fresh mark and is counted, and the source's
// reference count is not carried over to it.
QORBaseUnknown::QORBaseUnknown(QORBaseUnknown const&) noexcept : _aliveMark(kAlive) { liveObjects.fetch_add(1); }

// The mark is checked before it is overwritten, so a second destruction that still finds the
// destroyed mark aborts instead of lowering the live count twice.
QORBaseUnknown::~QORBaseUnknown() {
  CheckAlive("the destructor");
  _aliveMark = kDestroyed;
  liveObjects.fetch_sub(1);
}

void QORBaseUnknown::CheckAlive(char const* operation) const noexcept {
  if (_aliveMark != kAlive) Fatal(operation, "called on an object that is not alive");
}

unsigned long QORBaseUnknown::ReferenceCount() const noexcept { return _refCount; }

// Shared answer for QueryInterface: the caller passes the pointer it offers for iid, or null if it
// has none. The root interface is answered with this object whatever was offered. On E_NOINTERFACE
// *out is set to null; on success the caller owns one new reference and must release it.
HRESULT QORBaseUnknown::AnswerQueryInterface(QORGuid const& iid, void* offered, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  void* const answer = iid == IID_QORBaseUnknown ? this : offered;
  *out = answer;
  if (answer == nullptr) return E_NOINTERFACE;
  static_cast<void>(AddRef());
  return S_OK;
}

// Offers nothing, so at this level only IID_QORBaseUnknown succeeds.
HRESULT QORBaseUnknown::QueryInterface(QORGuid const& iid, void** out) {
  return AnswerQueryInterface(iid, nullptr, out);
}

HRESULT QORBaseUnknown::QueryInterface(char const* interfaceName, void** out) {
  return interfaceName == nullptr ? E_INVALIDARG : QueryInterface(QORMakeGuid(interfaceName), out);
}

unsigned long QORBaseUnknown::AddRef() {
  CheckAlive("AddRef");
  _refCount += 1;
  return _refCount;
}

// Gives back one reference and destroys the object with the last one. The count is copied to a
// local first, because after delete this the member may no longer be read. A call at zero aborts,
// as the subtraction would wrap to a huge count.
unsigned long QORBaseUnknown::Release() {
  CheckAlive("Release");
  if (_refCount == 0) Fatal("Release", "the count is already zero");
  _refCount -= 1;
  unsigned long const remaining = _refCount;
  if (remaining == 0) delete this;
  return remaining;
}

// No type information in the stub.
HRESULT QORBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  // The output is still cleared, so a caller that ignores the status reads zero and not a stale
  // value.
  if (count != nullptr) *count = 0u;
  return E_NOTIMPL;
}

HRESULT QORBaseUnknown::GetTypeInfo(unsigned int, unsigned long, void** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT QORBaseUnknown::GetIDsOfNames(QORGuid const&, char**, unsigned int, unsigned long, long*) { return E_NOTIMPL; }

HRESULT QORBaseUnknown::Invoke(long, QORGuid const&, unsigned long, unsigned short, void*, void*, void*,
                               unsigned int*) {
  return E_NOTIMPL;
}

// The root class's identity, as QOR_IMPLEMENT_CLASS would give it, with no
// base.
QORMetaClass* QORBaseUnknown::MetaObject() {
  // A function-local static registers the root on first use, so a class that names it as its base
  // during static initialisation finds it ready whatever the order of the source files.
  static QORMetaClass* const root =
      fct_RetrieveMetaObject("QORBaseUnknown", 0, nullptr, "QORNull", "QORStubHost", sizeof(QORBaseUnknown));
  return root;
}
char const* QORBaseUnknown::ClassName() { return MetaObject()->ClassName(); }
QORGuid const& QORBaseUnknown::ClassId() { return MetaObject()->ClassId(); }
QORMetaClass* QORBaseUnknown::GetMetaObject() const { return MetaObject(); }
// MetaObject is called here as the root's own, so this body always answers with the root's name. A
// derived class gives its own identity by overriding these functions.
char const* QORBaseUnknown::IsA() const { return MetaObject()->ClassName(); }
int QORBaseUnknown::IsAKindOf(char const* className) const { return MetaObject()->IsAKindOf(className); }

// An object stands for its own implementation until SetImpl names another; SetImpl(nullptr) brings
// that back.
QORBaseUnknown* QORBaseUnknown::GetImpl(int) const {
  return _impl != nullptr ? _impl : const_cast<QORBaseUnknown*>(this);
}
void QORBaseUnknown::SetImpl(QORBaseUnknown* impl) { _impl = impl; }
int QORBaseUnknown::IsNull() const { return 0; }
int QORBaseUnknown::IsEqual(QORBaseUnknown const* other) const { return other == this ? 1 : 0; }
HRESULT QORBaseUnknown::ChangeComponentState(int) { return S_OK; }

// A class that declares its own operator new hides the global forms, so the plain and the nothrow
// form are both given here, each forwarding to its global counterpart.
void* QORBaseUnknown::operator new(std::size_t size) { return ::operator new(size); }
void* QORBaseUnknown::operator new(std::size_t size, std::nothrow_t const& tag) noexcept {
  return ::operator new(size, tag);
}
void QORBaseUnknown::operator delete(void* block) noexcept { ::operator delete(block); }
// Runs only when a constructor throws after a nothrow new; an ordinary delete uses the form above.
void QORBaseUnknown::operator delete(void* block, std::nothrow_t const&) noexcept { ::operator delete(block); }

// The identities of the published classes.

QOR_IMPLEMENT_CLASS(QORAutoRoutePreview, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORNotification, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORCommand, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORPathElement, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORDialogAgent, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORPathElementAgent, QORDialogAgent, "QORStubHost")
QOR_IMPLEMENT_CLASS(QOR2DIndication, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORGraphicElementIntersection, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORMouseEvent, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORFrmWindow, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORIFLTypeExpositionInstance, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORPLMMetaDataFrameModel, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORPolylinePreviewWrapper, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORRFLPLMInstanceOccurrence, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORRFLPLMPortOccurrence, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORViewer, QORBaseUnknown, "QORStubHost")
QOR_IMPLEMENT_CLASS(QORViewObject, QORBaseUnknown, "QORStubHost")
