// The scenario format's names for the enumerations it carries, one table per
// enumeration: the parser reads them, the player writes them back into the
// trace, and error messages list them, so the three never disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "LinkEndDirection.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORStatus.h"
#include "Scenario.h"

namespace replay {

// One row of a table: a spelling and the value it stands for. Lookups scan the rows in order, so
// with two rows of the same name or value the first would win.
template <class T>
struct Named {
  // The tables point this at string literals, so the pointer NameOf returns stays valid for the
  // whole run.
  char const* name;
  T value;
};

// The array length is deduced, and the lookups deduce it in turn, so a new row needs no other
// edit. A status outside the table has no name, and the player then writes its number.
inline constexpr Named<HRESULT> kStatusNames[] = {{"S_OK", S_OK},
                                                  {"S_FALSE", S_FALSE},
                                                  {"E_FAIL", E_FAIL},
                                                  {"E_INVALIDARG", E_INVALIDARG},
                                                  {"E_NOINTERFACE", E_NOINTERFACE},
                                                  {"E_NOTIMPL", E_NOTIMPL},
                                                  {"E_OUTOFMEMORY", E_OUTOFMEMORY}};

// Typed as std::uint32_t because directions are looked up as raw numbers, which may hold a value
// no row has.
inline constexpr Named<std::uint32_t> kDirectionNames[] = {{"DirectionFree", DirectionFree},
                                                           {"DirectionNone", DirectionNone},
                                                           {"DirectionLeft", DirectionLeft},
                                                           {"DirectionUp", DirectionUp},
                                                           {"DirectionRight", DirectionRight},
                                                           {"DirectionDown", DirectionDown},
                                                           {"DirectionUnresolved", DirectionUnresolved}};

inline constexpr Named<WindowKind> kWindowKindNames[] = {{"none", WindowKind::None},
                                                         {"schematic", WindowKind::Schematic},
                                                         {"fl", WindowKind::FLEditor},
                                                         {"other", WindowKind::Other}};

// "none" makes the player hand over an empty notification, "nullNotification" a null handle.
inline constexpr Named<PointerEvent> kPointerEventNames[] = {{"indication", PointerEvent::Indication},
                                                             {"intersection", PointerEvent::Intersection},
                                                             {"mouse", PointerEvent::Mouse},
                                                             {"none", PointerEvent::NoEvent},
                                                             {"nullNotification", PointerEvent::NullNotification}};

// Typed as int: the player looks modes up as plain numbers and casts to the agent's enumeration
// only for the call.
inline constexpr Named<int> kSnappingModeNames[] = {{"SnapByAngle", QORRFLPLMLinkAgentObject::SnapByAngle},
                                                    {"SnapByDistance", QORRFLPLMLinkAgentObject::SnapByDistance}};

inline constexpr Named<GphKind> kOccurrenceKindNames[] = {
    {"node", GphKind::Node}, {"instance", GphKind::Instance}, {"port", GphKind::Port}};

// Whether a fault stays armed after its first failure.
inline constexpr Named<bool> kFaultModeNames[] = {{"once", false}, {"fromThenOn", true}};

// The name of `value`, or nullptr when the table has none.
template <class T, std::size_t N>
char const* NameOf(Named<T> const (&table)[N], T value) noexcept {
  // T is deduced from both the table and the value, so the two types must match exactly or the
  // call does not compile.
  for (Named<T> const& entry : table) {
    if (entry.value == value) return entry.name;
  }
  // Callers must handle the null: most of the player's converters fall back to the number.
  return nullptr;
}

// The inverse of NameOf. The match is exact, case included: "once" gives false, "Once" gives
// nullopt.
template <class T, std::size_t N>
std::optional<T> ValueOf(Named<T> const (&table)[N], std::string_view name) noexcept {
  for (Named<T> const& entry : table) {
    if (name == entry.name) return entry.value;
  }
  return std::nullopt;
}

// "a, b, c": the accepted names, for messages and documentation.
template <class T, std::size_t N>
std::string NameList(Named<T> const (&table)[N]) {
  // Names come in table order, so kFaultModeNames gives "once, fromThenOn".
  std::string list;
  for (Named<T> const& entry : table) {
    if (!list.empty()) list += ", ";
    list += entry.name;
  }
  return list;
}

}  // namespace replay
