// QORBaseUnknown: the root of every host object and interface.
//
// Objects are reference counted and start with one reference, the creator's.
// Interfaces derive from QORBaseUnknown virtually, so an object has exactly one
// QORBaseUnknown sub-object: that pointer is the object's identity.
//
// Every object is counted in a live-object ledger. A Release that would take
// the count below zero, and any reference-counting call on an object that has
// already been destroyed, print a diagnostic and abort the process in every
// build: such a fault must never pass silently.
//
// A QueryInterface can be refused by the host as a whole (its fault
// injection, the service "QueryInterface"): it then sets *out to null and
// returns E_FAIL, whatever the interface.
#pragma once

#include <cstddef>
#include <new>

#include "QORStatus.h"

class QORMetaClass;

class QORBaseUnknown {
  QOR_INTERFACE(QORBaseUnknown)

 public:
  QORBaseUnknown() noexcept;
  // A copy is a new object with its own single reference.
  QORBaseUnknown(QORBaseUnknown const& other) noexcept;
  QORBaseUnknown& operator=(QORBaseUnknown const&) noexcept { return *this; }

  // Gives the interface `iid` of this object with one reference, or sets *out
  // to null and returns E_NOINTERFACE.
  virtual HRESULT QueryInterface(QORGuid const& iid, void** out);
  virtual unsigned long AddRef();
  virtual unsigned long Release();
  virtual HRESULT GetTypeInfoCount(unsigned int* count);
  virtual HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** info);
  virtual HRESULT GetIDsOfNames(QORGuid const& iid, char** names, unsigned int count, unsigned long locale, long* ids);
  virtual HRESULT Invoke(long member, QORGuid const& iid, unsigned long locale, unsigned short flags, void* params,
                         void* result, void* exception, unsigned int* argError);
  // The same as the id form, for the interface of that name.
  virtual HRESULT QueryInterface(char const* interfaceName, void** out);
  virtual ~QORBaseUnknown();
  virtual QORMetaClass* GetMetaObject() const;
  virtual char const* IsA() const;
  // 1 when the object is of class `className` or derives from it.
  virtual int IsAKindOf(char const* className) const;
  // The object that implements this one (itself unless SetImpl named another);
  // no reference is taken.
  virtual QORBaseUnknown* GetImpl(int which = 0) const;
  virtual void SetImpl(QORBaseUnknown* impl);
  virtual int IsNull() const;
  virtual int IsEqual(QORBaseUnknown const* other) const;
  virtual HRESULT ChangeComponentState(int state);

  static QORMetaClass* MetaObject();
  static char const* ClassName();
  static QORGuid const& ClassId();

  // The class allocator. The nothrow form returns null when the host refuses
  // the allocation.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, std::nothrow_t const&) noexcept;
  static void operator delete(void* block) noexcept;
  static void operator delete(void* block, std::nothrow_t const&) noexcept;

 protected:
  unsigned long ReferenceCount() const noexcept { return _refCount; }
  // True when the host refuses this QueryInterface call. Every
  // QueryInterface implementation asks once per call, after clearing *out.
  static bool QueryInterfaceRefused();

 private:
  void CheckAlive(char const* operation) const noexcept;

  unsigned _ledgerMark;
  unsigned long _refCount = 1;
  QORBaseUnknown* _impl = nullptr;
};

inline constexpr CLSID CLSID_QORBaseUnknown = QORMakeGuid("QORBaseUnknown");
QOR_DEFINE_IID(QORBaseUnknown);

// Declares the class identity operations of a host class inside its body;
// QOR_IMPLEMENT_CLASS in one source file defines them.
#define QOR_DECLARE_CLASS(Name)                                                  \
 public:                                                                         \
  static QORMetaClass* MetaObject();                                             \
  static char const* ClassName();                                                \
  static QORGuid const& ClassId();                                               \
  static constexpr QORGuid InterfaceId() noexcept { return QORMakeGuid(#Name); } \
  static constexpr char const* InterfaceName() noexcept { return #Name; }        \
  QORMetaClass* GetMetaObject() const override;                                  \
  char const* IsA() const override;                                              \
  int IsAKindOf(char const* className) const override;
