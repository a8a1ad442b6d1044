/// \file
/// QORBaseUnknown, the root of every host object and interface, its class id
/// and the class-body macro QOR_DECLARE_CLASS.
///
/// Threading: the host's user-interface thread only (see QORBaseUnknown).
#pragma once

#include <cstddef>
#include <new>

#include "QORHostExport.h"
#include "QORStatus.h"

class QORMetaClass;

/// The root of every host object and interface.
///
/// Objects are reference counted and start with one reference, the creator's.
/// Interfaces derive from QORBaseUnknown virtually, so an object has exactly one
/// QORBaseUnknown sub-object: that pointer is the object's identity.
///
/// A Release beyond the references held, and any call on an object that has
/// already been destroyed, are undefined behaviour: a caller must never make
/// them, and a host need not detect them.
///
/// QueryInterface may fail for a reason of the host's (E_FAIL, say) as well
/// as for an interface the object does not offer (E_NOINTERFACE); either way
/// *out is null.
///
/// Threading: the host's objects live on its user-interface thread. Reference
/// counts are not atomic, and no operation here may be called from another
/// thread.
///
/// The virtual operations come in the host's order: the reference-counting
/// and automation operations, the destructor, then the class identity and
/// implementation operations.
class QOR_HOST_API QORBaseUnknown {
  QOR_INTERFACE(QORBaseUnknown)

 public:
  /// A new object with one reference.
  QORBaseUnknown() noexcept;
  /// A copy is a new object with its own single reference.
  QORBaseUnknown(QORBaseUnknown const& other) noexcept;
  /// Changes nothing: the reference count and the identity stay the object's own.
  QORBaseUnknown& operator=(QORBaseUnknown const&) noexcept { return *this; }

  /// Gives the interface `iid` of this object with one reference, or sets *out
  /// to null and returns E_NOINTERFACE (another negative status when the host
  /// fails the call; E_INVALIDARG for a null `out`).
  /// On failure: `out` written (null).
  [[nodiscard]] virtual HRESULT QueryInterface(QORGuid const& iid, void** out);
  /// Takes a reference. \return the new count.
  virtual unsigned long AddRef();
  /// Gives up a reference; the last one destroys the object. A release below
  /// zero aborts. \return the remaining count.
  virtual unsigned long Release();
  /// Automation is not offered: writes 0 and returns E_NOTIMPL.
  /// On failure: `count` written (0).
  [[nodiscard]] virtual HRESULT GetTypeInfoCount(unsigned int* count);
  /// Automation is not offered: writes null and returns E_NOTIMPL.
  /// On failure: `info` written (null).
  [[nodiscard]] virtual HRESULT GetTypeInfo(unsigned int index, unsigned long locale, void** info);
  /// Automation is not offered: returns E_NOTIMPL.
  /// On failure: `ids` unspecified.
  [[nodiscard]] virtual HRESULT GetIDsOfNames(QORGuid const& iid, char** names, unsigned int count,
                                              unsigned long locale, long* ids);
  /// Automation is not offered: returns E_NOTIMPL.
  /// On failure: `argError` unspecified.
  [[nodiscard]] virtual HRESULT Invoke(long member, QORGuid const& iid, unsigned long locale, unsigned short flags,
                                       void* params, void* result, void* exception, unsigned int* argError);
  /// The same as the id form, for the interface of that name; E_INVALIDARG
  /// for a null name.
  /// On failure: `out` written (null).
  [[nodiscard]] virtual HRESULT QueryInterface(char const* interfaceName, void** out);
  /// Destroys the object; only the last Release calls it.
  virtual ~QORBaseUnknown();
  /// The object's meta-class; valid for the life of the process (see
  /// QORMetaClass).
  virtual QORMetaClass* GetMetaObject() const;
  /// The object's class name, its meta-class's text: valid for the life of
  /// the process.
  virtual char const* IsA() const;
  /// 1 when the object is of class `className` or derives from it.
  virtual int IsAKindOf(char const* className) const;
  /// The object that implements this one (itself unless SetImpl named another);
  /// no reference is taken.
  virtual QORBaseUnknown* GetImpl(int which = 0) const;
  /// Names the object that implements this one (no reference is taken).
  virtual void SetImpl(QORBaseUnknown* impl);
  /// 0: a live host object is never the null object.
  virtual int IsNull() const;
  /// 1 when `other` is this very object.
  virtual int IsEqual(QORBaseUnknown const* other) const;
  /// Accepts any state change: S_OK.
  [[nodiscard]] virtual HRESULT ChangeComponentState(int state);

  /// The meta-class of QORBaseUnknown; valid for the life of the process.
  static QORMetaClass* MetaObject();
  /// "QORBaseUnknown", valid for the life of the process.
  static char const* ClassName();
  /// CLSID_QORBaseUnknown; the reference stays valid for the life of the
  /// process.
  static QORGuid const& ClassId();

  /// The class allocator; throws std::bad_alloc when the host refuses the
  /// allocation.
  static void* operator new(std::size_t size);
  /// The class allocator; null when the host refuses the allocation.
  static void* operator new(std::size_t size, std::nothrow_t const&) noexcept;
  /// Frees what the class allocator gave.
  static void operator delete(void* block) noexcept;
  /// Frees what the nothrow class allocator gave.
  static void operator delete(void* block, std::nothrow_t const&) noexcept;

 protected:
  /// The number of references held now.
  unsigned long ReferenceCount() const noexcept;
  /// The end of every QueryInterface by id: `offered` is this object's
  /// interface `iid`, or null when the object does not offer it
  /// (QORBaseUnknown itself is always offered). Writes *out, takes the
  /// reference and gives the status QueryInterface returns, as described
  /// there.
  /// On failure: `out` written (null).
  [[nodiscard]] HRESULT AnswerQueryInterface(QORGuid const& iid, void* offered, void** out);

 private:
  void CheckAlive(char const* operation) const noexcept;

  unsigned _aliveMark;
  unsigned long _refCount = 1;
  QORBaseUnknown* _impl = nullptr;
};

/// The class id of QORBaseUnknown; ask a presented object for it to get the
/// component behind it.
inline constexpr QORGuid CLSID_QORBaseUnknown = QORMakeGuid("QORBaseUnknown");
QOR_DEFINE_IID(QORBaseUnknown);

/// Declares the class identity operations of a host class inside its body:
/// the static MetaObject, ClassName and ClassId, the interface id and name
/// (InterfaceId, InterfaceName, so that a handle can ask for the class), and
/// the overrides of GetMetaObject, IsA and IsAKindOf. QOR_IMPLEMENT_CLASS in
/// one source file defines them. What they return (the meta-class, its name
/// and id) is valid for the life of the process.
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
