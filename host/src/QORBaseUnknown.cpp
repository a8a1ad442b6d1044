// The component root: reference counting with the live-object ledger, the
// class allocator and the default identity of a host object.
#include "QORBaseUnknown.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"
#include "qorsim/QORSimLedger.h"

#if defined(__SANITIZE_ADDRESS__)
#define QOR_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QOR_UNDER_ASAN 1
#endif
#endif

#if !defined(QOR_UNDER_ASAN) && defined(__has_include)
#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#define QOR_ASKS_VALGRIND 1
#endif
#endif

namespace {

constexpr unsigned kAliveMark = 0x51A11FEu;
constexpr unsigned kDeadMark = 0xDEADB0Du;

long g_liveObjects = 0;

#if !defined(QOR_UNDER_ASAN)
// Freed objects wait here before their storage is given back, so that a call
// on an object that was just destroyed still finds the dead mark and is
// caught. (Under AddressSanitizer its own quarantine does this job, and under
// valgrind memcheck's: there the storage is given back at once, for memcheck
// to report any read of it, which this quarantine would hide.)
constexpr int kQuarantineSize = 256;
void* g_quarantine[kQuarantineSize] = {};
int g_quarantineNext = 0;
#endif

[[noreturn]] void LedgerAbort(char const* what, char const* operation, void const* object) {
  std::fprintf(stderr, "qorhost ledger: %s in %s on object %p\n", what, operation, object);
  std::fflush(stderr);
  std::abort();
}

}  // namespace

long QORSimLedger::LiveObjects() noexcept { return g_liveObjects; }

QORBaseUnknown::QORBaseUnknown() noexcept : _aliveMark(kAliveMark) { ++g_liveObjects; }

QORBaseUnknown::QORBaseUnknown(QORBaseUnknown const& /*other*/) noexcept : _aliveMark(kAliveMark) { ++g_liveObjects; }

QORBaseUnknown::~QORBaseUnknown() {
  CheckAlive("destructor");
  // Through a volatile: a plain store into a dying object may be optimised away.
  *static_cast<unsigned volatile*>(&_aliveMark) = kDeadMark;
  --g_liveObjects;
  QORSimJournal::Forget(this);
}

void QORBaseUnknown::CheckAlive(char const* operation) const noexcept {
  if (_aliveMark == kAliveMark) return;
  if (_aliveMark == kDeadMark) LedgerAbort("call on a destroyed object", operation, this);
  LedgerAbort("call on something that is not a live object", operation, this);
}

unsigned long QORBaseUnknown::ReferenceCount() const noexcept { return _refCount; }

HRESULT QORBaseUnknown::QueryInterface(QORGuid const& iid, void** out) {
  return AnswerQueryInterface(iid, nullptr, out);
}

namespace {

// A test can have the simulated host fail a QueryInterface as a whole,
// whatever the interface: any failing answer armed on the call does it.
// Disarmed, this is one test of a flag.
bool QueryInterfaceRefused() {
  std::optional<QORSimArmedAnswer> const armed = QORSimFaults::Ask("QueryInterface");
  return armed && (armed->fails || QORFailed(armed->status));
}

}  // namespace

HRESULT QORBaseUnknown::AnswerQueryInterface(QORGuid const& iid, void* offered, void** out) {
  CheckAlive("QueryInterface");
  if (out == nullptr) return E_INVALIDARG;
  *out = nullptr;
  if (QueryInterfaceRefused()) return E_FAIL;
  void* const given = iid == IID_QORBaseUnknown ? static_cast<void*>(this) : offered;
  if (given == nullptr) return E_NOINTERFACE;
  *out = given;
  AddRef();
  return S_OK;
}

unsigned long QORBaseUnknown::AddRef() {
  CheckAlive("AddRef");
  return ++_refCount;
}

unsigned long QORBaseUnknown::Release() {
  CheckAlive("Release");
  if (_refCount == 0) LedgerAbort("release below zero", "Release", this);
  unsigned long const remaining = --_refCount;
  if (remaining == 0) delete this;
  return remaining;
}

// The simulated host offers no type information and no late binding.
HRESULT QORBaseUnknown::GetTypeInfoCount(unsigned int* count) {
  unsigned int ignored = 0;
  unsigned int& written = count != nullptr ? *count : ignored;
  // Every answer, failures too, writes the count first: 0.
  written = 0;
  return QORSimAnswered(
      "GetTypeInfoCount", [] { return E_NOTIMPL; }, written);
}

HRESULT QORBaseUnknown::GetTypeInfo(unsigned int /*index*/, unsigned long /*locale*/, void** info) {
  if (info != nullptr) *info = nullptr;
  return QORSimAnswered("GetTypeInfo", [] { return E_NOTIMPL; });
}

HRESULT QORBaseUnknown::GetIDsOfNames(QORGuid const& /*iid*/, char** /*names*/, unsigned int count,
                                      unsigned long /*locale*/, long* ids) {
  long ignored = 0;
  long& first = ids != nullptr && count > 0 ? ids[0] : ignored;
  return QORSimAnswered(
      "GetIDsOfNames", [] { return E_NOTIMPL; }, first);
}

HRESULT QORBaseUnknown::Invoke(long /*member*/, QORGuid const& /*iid*/, unsigned long /*locale*/,
                               unsigned short /*flags*/, void* /*params*/, void* /*result*/, void* /*exception*/,
                               unsigned int* argError) {
  unsigned int ignored = 0;
  unsigned int& written = argError != nullptr ? *argError : ignored;
  return QORSimAnswered(
      "Invoke", [] { return E_NOTIMPL; }, written);
}

HRESULT QORBaseUnknown::QueryInterface(char const* interfaceName, void** out) {
  if (interfaceName == nullptr) {
    if (out != nullptr) *out = nullptr;
    return E_INVALIDARG;
  }
  return QueryInterface(QORMakeGuid(interfaceName), out);
}

QORMetaClass* QORBaseUnknown::MetaObject() {
  static QORMetaClass* const meta =
      fct_RetrieveMetaObject("QORBaseUnknown", 0, nullptr, "QORNull", "qorhost", sizeof(QORBaseUnknown));
  return meta;
}

char const* QORBaseUnknown::ClassName() { return MetaObject()->ClassName(); }
QORGuid const& QORBaseUnknown::ClassId() { return MetaObject()->ClassId(); }
QORMetaClass* QORBaseUnknown::GetMetaObject() const { return MetaObject(); }
char const* QORBaseUnknown::IsA() const { return GetMetaObject()->ClassName(); }

int QORBaseUnknown::IsAKindOf(char const* className) const {
  return QORSimAnsweredValue("QORBaseUnknown::IsAKindOf", 0,
                             [this, className] { return GetMetaObject()->IsAKindOf(className); });
}

QORBaseUnknown* QORBaseUnknown::GetImpl(int /*which*/) const {
  return QORSimAnsweredObject("GetImpl",
                              [this] { return _impl != nullptr ? _impl : const_cast<QORBaseUnknown*>(this); });
}

void QORBaseUnknown::SetImpl(QORBaseUnknown* impl) { _impl = impl; }
int QORBaseUnknown::IsNull() const { return 0; }
int QORBaseUnknown::IsEqual(QORBaseUnknown const* other) const { return other == this ? 1 : 0; }
HRESULT QORBaseUnknown::ChangeComponentState(int /*state*/) {
  return QORSimAnswered("ChangeComponentState", [] { return S_OK; });
}

void* QORBaseUnknown::operator new(std::size_t size) {
  void* block = operator new(size, std::nothrow);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* QORBaseUnknown::operator new(std::size_t size, std::nothrow_t const&) noexcept {
  return ::operator new(size, std::nothrow);
}

void QORBaseUnknown::operator delete(void* block) noexcept {
  if (block == nullptr) return;
#if defined(QOR_UNDER_ASAN)
  ::operator delete(block);
#else
#if defined(QOR_ASKS_VALGRIND)
  if (RUNNING_ON_VALGRIND) {
    ::operator delete(block);
    return;
  }
#endif
  void* const oldest = g_quarantine[g_quarantineNext];
  g_quarantine[g_quarantineNext] = block;
  g_quarantineNext = (g_quarantineNext + 1) % kQuarantineSize;
  ::operator delete(oldest);
#endif
}

void QORBaseUnknown::operator delete(void* block, std::nothrow_t const&) noexcept { operator delete(block); }
