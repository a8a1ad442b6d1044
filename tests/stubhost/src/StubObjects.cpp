// The component model of the stub host: reference counting, meta-classes,
// the host's error and the class identities of the published classes. A
// real allocator and a real registry; nothing else behind them.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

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

// Gives host objects their lifetime, their class identity and their answers to interface queries.
// Constructors raise this counter and the destructor lowers it, so a program can compare
// LiveObjects before and after its work. Release deletes an object when its last reference goes,
// and AddRef, Release and the destructor first check the alive mark and abort the program if it is
// wrong. Meta-classes are made on first request, kept in a registry by name and chained through
// their bases, which is the chain IsAKindOf follows.
std::atomic<long> liveObjects{0};

// What a live object holds in its mark; a destroyed one holds something else.
constexpr unsigned kAlive = 0x51A7E0D5u;
// Not compared anywhere: CheckAlive accepts kAlive alone, so any other value counts as dead too.
constexpr unsigned kDestroyed = 0xDEADB0D5u;

// Null becomes an empty text, so the copies in a meta-class are never null and strcmp can take
// them. The caller owns the copy and frees it with delete[]; "Link" takes 5 bytes with its
// terminator.
char* CopyText(char const* text) {
  if (text == nullptr) text = "";
  std::size_t const length = std::strlen(text) + 1;
  char* copy = new char[length];
  std::memcpy(copy, text, length);
  return copy;
}

// Built on first use, so that static initialisers of other source files can register classes
// whatever order they run in. The map owns the meta-classes through pointers, so their addresses
// stay fixed as it grows.
std::map<std::string, std::unique_ptr<QORMetaClass>>& Registry() {
  static std::map<std::string, std::unique_ptr<QORMetaClass>> registry;
  return registry;
}

}  // namespace

long QORStubHost::LiveObjects() { return liveObjects.load(); }

// Errors.

QORHostError::QORHostError(char const* what) : std::runtime_error(what != nullptr ? what : "") {}
QORHostError::~QORHostError() = default;

void ThrowErrorNullVar(char const* interfaceName) {
  // "QORNotification" gives "call through a null handle of QORNotification"; a null name is
  // written as "?".
  std::string const what = std::string("call through a null handle of ") + (interfaceName ? interfaceName : "?");
  throw QORHostError(what.c_str());
}

void QORThrowListIndexError(int index, int size) {
  // Positions count from 1: index 0 in a list of three reads "list position 0 outside 1..3", and
  // an empty list shows the range 1..0.
  std::string const what = "list position " + std::to_string(index) + " outside 1.." + std::to_string(size);
  throw QORHostError(what.c_str());
}

// Meta-classes.

QORMetaClass::QORMetaClass(char const* className, int kind, QORMetaClass* base, char const* extension,
                           char const* libraryName, std::size_t instanceSize)
    : _className(CopyText(className)),
      _extension(CopyText(extension)),
      _libraryName(CopyText(libraryName)),
      _base(base),
      _kind(kind),
      _instanceSize(instanceSize),
      _classId(QORMakeGuid(_className)) {}

// Frees its own texts only. The base is merely pointed to, since a registered meta-class belongs
// to the registry.
QORMetaClass::~QORMetaClass() {
  delete[] _className;
  delete[] _extension;
  delete[] _libraryName;
}

int QORMetaClass::IsAKindOf(char const* className) const noexcept {
  if (className == nullptr) return 0;
  // Starts at the class itself, so a class is a kind of itself. QORPathElementAgent goes on to
  // QORDialogAgent and QORBaseUnknown, and a name not met on the way gives 0.
  for (QORMetaClass const* meta = this; meta != nullptr; meta = meta->_base) {
    if (std::strcmp(meta->_className, className) == 0) return 1;
  }
  return 0;
}

QORMetaClass* fct_RetrieveMetaObject(char const* className, int kind, QORMetaClass* base, char const* extension,
                                     char const* libraryName, std::size_t instanceSize) {
  if (className == nullptr) return nullptr;
  // A reference to the slot, which operator[] adds empty for a new name. The first registration
  // wins: a later call with the same name gets the existing meta-class, and its other arguments
  // are ignored.
  std::unique_ptr<QORMetaClass>& slot = Registry()[className];
  if (!slot) slot = std::make_unique<QORMetaClass>(className, kind, base, extension, libraryName, instanceSize);
  return slot.get();
}

// QORBaseUnknown.

QORBaseUnknown::QORBaseUnknown() noexcept : _aliveMark(kAlive) { ++liveObjects; }
// Takes nothing from the source: the copy is a live object in its own right, and the holders of
// the source hold no reference to it.
QORBaseUnknown::QORBaseUnknown(QORBaseUnknown const&) noexcept : _aliveMark(kAlive) { ++liveObjects; }

QORBaseUnknown::~QORBaseUnknown() {
  // Must come before the mark changes and the counter drops, so that a second destruction aborts
  // instead of being counted twice.
  CheckAlive("destructor");
  _aliveMark = kDestroyed;
  --liveObjects;
}

// Aborts instead of throwing, since it is noexcept and also runs inside the destructor.
void QORBaseUnknown::CheckAlive(char const* operation) const noexcept {
  if (_aliveMark == kAlive) return;
  std::fprintf(stderr, "stub host: %s on an object that is not alive\n", operation);
  std::abort();
}

unsigned long QORBaseUnknown::ReferenceCount() const noexcept { return _refCount; }

// `offered` is the pointer to give for `iid`, or null if there is none. A query for
// IID_QORBaseUnknown ignores it and gets the object itself.
HRESULT QORBaseUnknown::AnswerQueryInterface(QORGuid const& iid, void* offered, void** out) {
  if (out == nullptr) return E_INVALIDARG;
  *out = iid == IID_QORBaseUnknown ? static_cast<void*>(this) : offered;
  if (*out == nullptr) return E_NOINTERFACE;
  // Reached on success only, so a failed query leaves a null output and no reference to release.
  AddRef();
  return S_OK;
}

HRESULT QORBaseUnknown::QueryInterface(QORGuid const& iid, void** out) {
  // Offers nothing of its own, so any id but IID_QORBaseUnknown ends in E_NOINTERFACE.
  return AnswerQueryInterface(iid, nullptr, out);
}

HRESULT QORBaseUnknown::QueryInterface(char const* interfaceName, void** out) {
  if (interfaceName == nullptr) return E_INVALIDARG;
  return QueryInterface(QORMakeGuid(interfaceName), out);
}

unsigned long QORBaseUnknown::AddRef() {
  CheckAlive("AddRef");
  return ++_refCount;
}

unsigned long QORBaseUnknown::Release() {
  CheckAlive("Release");
  // Checked before the decrement, so that one Release too many stops here instead of taking the
  // count below zero.
  if (_refCount == 0) {
    std::fprintf(stderr, "stub host: Release below zero\n");
    std::abort();
  }
  // Kept in a local because the object may be gone by the return. A count of 2 gives 1 and the
  // object stays; a count of 1 gives 0 and deletes it.
  unsigned long const left = --_refCount;
  if (left == 0) delete this;
  return left;
}

HRESULT QORBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  // The output is set although the call fails, so a caller that overlooks the status reads zero.
  if (count != nullptr) *count = 0;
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

QORMetaClass* QORBaseUnknown::MetaObject() {
  // Looked up once and then kept; the pointer stays good because the registry does not remove
  // entries.
  static QORMetaClass* const meta =
      fct_RetrieveMetaObject("QORBaseUnknown", 0, nullptr, "QORNull", "QORStubHost", sizeof(QORBaseUnknown));
  return meta;
}
char const* QORBaseUnknown::ClassName() { return MetaObject()->ClassName(); }
QORGuid const& QORBaseUnknown::ClassId() { return MetaObject()->ClassId(); }
QORMetaClass* QORBaseUnknown::GetMetaObject() const { return MetaObject(); }
char const* QORBaseUnknown::IsA() const { return MetaObject()->ClassName(); }
int QORBaseUnknown::IsAKindOf(char const* className) const { return MetaObject()->IsAKindOf(className); }

QORBaseUnknown* QORBaseUnknown::GetImpl(int) const {
  // Without an implementation set by SetImpl the object stands for itself. The cast is needed
  // because the method is const and its result is not.
  return _impl != nullptr ? _impl : const_cast<QORBaseUnknown*>(this);
}
void QORBaseUnknown::SetImpl(QORBaseUnknown* impl) { _impl = impl; }
int QORBaseUnknown::IsNull() const { return 0; }
int QORBaseUnknown::IsEqual(QORBaseUnknown const* other) const { return other == this ? 1 : 0; }
HRESULT QORBaseUnknown::ChangeComponentState(int) { return S_OK; }

void* QORBaseUnknown::operator new(std::size_t size) { return ::operator new(size); }
void* QORBaseUnknown::operator new(std::size_t size, std::nothrow_t const&) noexcept {
  return ::operator new(size, std::nothrow);
}
void QORBaseUnknown::operator delete(void* block) noexcept { ::operator delete(block); }
// The language calls this form only when a constructor throws after the nothrow new; an ordinary
// delete uses the one above.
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
