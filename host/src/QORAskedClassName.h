// QOR_IMPLEMENT_CLASS for the classes whose names the link agent asks for:
// the same identity operations, with a ClassName that asks for its answer,
// so that the simulated host counts and journals the question as it does
// every service's. Internal to the simulated host.
#pragma once

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"

#define QOR_IMPLEMENT_ASKED_CLASS(Name, Base, Library)                                          \
  QORMetaClass* Name::MetaObject() {                                                            \
    static QORMetaClass* const meta =                                                           \
        fct_RetrieveMetaObject(#Name, 0, Base::MetaObject(), "QORNull", Library, sizeof(Name)); \
    return meta;                                                                                \
  }                                                                                             \
  char const* Name::ClassName() {                                                               \
    static_cast<void>(QORSimFaults::Ask("ClassName"));                                          \
    return MetaObject()->ClassName();                                                           \
  }                                                                                             \
  QORGuid const& Name::ClassId() { return MetaObject()->ClassId(); }                            \
  QORMetaClass* Name::GetMetaObject() const { return MetaObject(); }                            \
  char const* Name::IsA() const { return MetaObject()->ClassName(); }                           \
  int Name::IsAKindOf(char const* className) const { return MetaObject()->IsAKindOf(className); }
