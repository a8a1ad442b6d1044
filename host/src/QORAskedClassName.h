// QOR_IMPLEMENT_CLASS for the classes the link agent asks about (their
// names, or whether an object is of a kind): the same identity operations,
// with a ClassName and an IsAKindOf that ask for their answers, so that the
// simulated host counts and journals the questions as it does every
// service's. Internal to the simulated host.
#pragma once

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"

#define QOR_IMPLEMENT_ASKED_CLASS_NAMED(Name, RegisteredName, Base, Library)                             \
  QORMetaClass* Name::MetaObject() {                                                                     \
    static QORMetaClass* const meta =                                                                    \
        fct_RetrieveMetaObject(RegisteredName, 0, Base::MetaObject(), "QORNull", Library, sizeof(Name)); \
    return meta;                                                                                         \
  }                                                                                                      \
  char const* Name::ClassName() {                                                                        \
    static_cast<void>(QORSimFaults::Ask("ClassName"));                                                   \
    return MetaObject()->ClassName();                                                                    \
  }                                                                                                      \
  QORGuid const& Name::ClassId() { return MetaObject()->ClassId(); }                                     \
  QORMetaClass* Name::GetMetaObject() const { return MetaObject(); }                                     \
  char const* Name::IsA() const { return MetaObject()->ClassName(); }                                    \
  int Name::IsAKindOf(char const* className) const {                                                     \
    return QORSimAnsweredValue("QORBaseUnknown::IsAKindOf", 0,                                           \
                               [className] { return MetaObject()->IsAKindOf(className); });              \
  }

#define QOR_IMPLEMENT_ASKED_CLASS(Name, Base, Library) QOR_IMPLEMENT_ASKED_CLASS_NAMED(Name, #Name, Base, Library)
