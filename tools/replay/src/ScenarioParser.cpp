/*
 * Turns scenario JSON into the checked description the player runs, and reads further script steps
 * one by one for a live session. Values are read through Field, which pairs a value with its JSON
 * pointer so that a refusal names its place; absent optional fields leave the defaults of the
 * description being filled. Script steps are converted while the JSON is still being parsed, with
 * a flag carried from step to step telling whether an agent exists. Ids and references gather in
 * an IdTable and are matched once scene and script are both read, so an object may be named before
 * it is declared. ScriptReader keeps the table and the flag, so later steps meet the same checks.
 */
#include "ScenarioParser.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "JsonText.h"
#include "Names.h"
#include "ScenarioError.h"
#include "qorsim/QORSimFaults.h"

namespace replay {
namespace {

// Words the "got ..." half of Expected's messages. The library's three number kinds share one
// wording, since how it stores a number means nothing to whoever wrote the scenario; the default
// takes the kinds that JSON text cannot spell, such as binary.
char const* TypeName(Json const& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a boolean";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "an array";
    case Json::value_t::object: return "an object";
    default: return "a value of another kind";
  }
}

// {"id", "kind"} gives "id, kind"; an empty list gives an empty string.
std::string Join(std::initializer_list<char const*> names) {
  std::string joined;
  for (char const* name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

std::string JoinNames(std::vector<std::string> const& names) {
  std::string joined;
  for (std::string const& name : names) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

// One value of the document and the JSON pointer that leads to it; every
// reading either gives a checked value or throws ScenarioError at that place.
class Field {
 public:
  // Keeps the address of the value, not a copy, so the document must outlive this Field and those
  // reached from it. The pointer text is owned: a child's is its parent's with one more token,
  // starting from "" at the root.
  Field(Json const& value, std::string pointer) : _value(&value), _pointer(std::move(pointer)) {}

  std::string const& Pointer() const noexcept { return _pointer; }
  bool IsNull() const noexcept { return _value->is_null(); }
  bool IsString() const noexcept { return _value->is_string(); }
  bool IsArray() const noexcept { return _value->is_array(); }
  bool IsObject() const noexcept { return _value->is_object(); }

  [[noreturn]] void Fail(std::string const& message) const { throw ScenarioError(_pointer, message); }
  [[noreturn]] void Expected(char const* what) const {
    Fail(std::string("expected ") + what + ", got " + TypeName(*_value));
  }

  // An object whose fields are all among `known`.
  void ExpectObject(std::initializer_list<char const*> known) const {
    if (!IsObject()) Expected("an object");
    // Without this check a misspelt optional field would pass silently and leave its default in
    // place. The failure is placed at the unknown field itself: "zom" in a view object is reported
    // at /host/window/viewObject/zom, not at the object around it.
    for (auto const& item : _value->items()) {
      bool found = false;
      for (char const* name : known) found = found || item.key() == name;
      if (!found) Child(item.key()).Fail("unknown field " + Quote(item.key()) + " (known: " + Join(known) + ")");
    }
  }

  // Absent and null are different answers. An absent field gives nullopt, which leaves the
  // caller's default alone; a null comes back as a Field, which the caller accepts (a window's
  // viewer, an anchor) or refuses through the type check of its reading.
  std::optional<Field> Find(char const* key) const {
    auto const it = _value->find(key);
    if (it == _value->end()) return std::nullopt;
    return Child(key);
  }
  // A missing field has no place of its own, so the failure is put at the object that lacks it.
  Field Get(char const* key) const {
    std::optional<Field> field = Find(key);
    if (!field) Fail(std::string("missing field ") + Quote(key));
    return *field;
  }

  // An array of at most `maxCount` items: how many.
  std::size_t Length(std::size_t maxCount) const {
    if (!IsArray()) Expected("an array");
    if (_value->size() > maxCount) Fail("more than " + std::to_string(maxCount) + " items");
    return _value->size();
  }

  // The bound is checked before any item is built, so an oversized list is refused at no cost.
  // Items are numbered from 0 in their pointers, as JSON pointers count them.
  std::vector<Field> Items(std::size_t maxCount) const {
    Length(maxCount);
    std::vector<Field> items;
    for (std::size_t i = 0; i < _value->size(); ++i)
      items.emplace_back((*_value)[i], _pointer + "/" + std::to_string(i));
    return items;
  }

  // A number, or one of the strings "NaN", "Infinity", "-Infinity".
  double Double() const {
    // Integers are converted too, so 3 and 3.0 read alike; one beyond 2^53 may be rounded. The
    // strings below exist because JSON has no number for these values, and Expected does not
    // return, so the function has no path without a value.
    if (_value->is_number()) return _value->get<double>();
    if (IsString()) {
      std::string const& text = _value->get_ref<std::string const&>();
      if (text == "NaN") return std::numeric_limits<double>::quiet_NaN();
      if (text == "Infinity") return std::numeric_limits<double>::infinity();
      if (text == "-Infinity") return -std::numeric_limits<double>::infinity();
    }
    Expected("a number (or \"NaN\", \"Infinity\", \"-Infinity\")");
  }
  double FiniteDouble() const {
    double const value = Double();
    if (!std::isfinite(value)) Fail("expected a finite number");
    return value;
  }
  // The minimum itself is accepted. FiniteDouble has to come first: a NaN compares false with any
  // minimum and would slip through the test below.
  double DoubleAtLeast(double minimum) const {
    double const value = FiniteDouble();
    if (value < minimum) Fail("out of range: " + Number(value).dump() + " is below " + Number(minimum).dump());
    return value;
  }
  // A single-precision value: finite ones must fit a float.
  float Float() const {
    // The range is tested on the double, before the cast, because converting a finite value beyond
    // a float's range is undefined. 1e39 is refused, while NaN and the infinities pass and keep
    // their meaning as floats.
    double const value = Double();
    if (std::isfinite(value) && std::fabs(value) > static_cast<double>(FLT_MAX)) {
      Fail("out of range: " + Number(value).dump() + " does not fit a single-precision float");
    }
    return static_cast<float>(value);
  }
  float FiniteFloat() const {
    float const value = Float();
    if (!std::isfinite(value)) Fail("expected a finite number");
    return value;
  }

  // Both bounds are inclusive. The three branches follow how the library stores numbers, and each
  // makes sure that the value fits a long long before the common range test at the end.
  long long Integer(long long minimum, long long maximum) const {
    if (!_value->is_number()) Expected("an integer");
    long long value = 0;
    // Values above 2^63 - 1 exist only in the unsigned form, so the upper bound is tested before
    // the cast. A negative maximum is tested apart, since it would turn into a huge number once
    // cast to unsigned. For Integer(0, 255), 256 is refused here and 255 goes on to the common
    // test.
    if (_value->is_number_unsigned()) {
      auto const unsignedValue = _value->get<std::uint64_t>();
      if (maximum < 0 || unsignedValue > static_cast<std::uint64_t>(maximum)) RangeFail(minimum, maximum);
      value = static_cast<long long>(unsignedValue);
    } else if (_value->is_number_integer()) {
      value = _value->get<std::int64_t>();
    } else {
      // A whole number written with a fraction or an exponent counts as an integer: 2.0 and 1e3
      // pass, 2.5 does not.
      double const number = _value->get<double>();
      if (number != std::floor(number)) Expected("an integer");
      // Compared as integers: a bound such as 2^63 - 1 has no double of its
      // own (it rounds up to 2^63), so a double comparison would let 2^63
      // through to an overflowing conversion. Every integral double in
      // [-2^63, 2^63) converts exactly.
      constexpr double kTwoTo63 = 9223372036854775808.0;
      if (!(number >= -kTwoTo63 && number < kTwoTo63)) RangeFail(minimum, maximum);
      value = static_cast<long long>(number);
    }
    if (value < minimum || value > maximum) RangeFail(minimum, maximum);
    return value;
  }
  int Int() const {
    return static_cast<int>(Integer(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  }
  // An unsigned char of the host: true, false, or 0 to 255.
  unsigned char Flag() const {
    // A boolean gives 1 or 0, but a number is kept as written instead of being folded to 1, so a
    // scenario can pass a byte such as 2 where the host has a flag.
    if (_value->is_boolean()) return _value->get<bool>() ? 1 : 0;
    if (!_value->is_number()) Expected("true, false or an integer from 0 to 255");
    return static_cast<unsigned char>(Integer(0, 255));
  }
  bool Bool() const {
    if (!_value->is_boolean()) Expected("true or false");
    return _value->get<bool>();
  }
  std::string String(std::size_t maxLength = kMaxTextLength) const {
    if (!IsString()) Expected("a string");
    std::string const& text = _value->get_ref<std::string const&>();
    // Characters, as the schema's maxLength counts them (the text is valid
    // UTF-8 once parsed): a name in any script gets the same room.
    std::size_t const characters = static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
    // The count above skips UTF-8 continuation bytes, whose top two bits are 10: "é" is two bytes,
    // 0xC3 0xA9, of which only the first is counted, so it takes one character of the room.
    if (characters > maxLength) Fail("longer than " + std::to_string(maxLength) + " characters");
    return text;
  }
  // An empty id is refused because the descriptions use the empty string for "no object"; an
  // object named so could not be told from null.
  std::string Id() const {
    std::string text = String(kMaxIdLength);
    if (text.empty()) Fail("an object id cannot be empty");
    return text;
  }
  // [x, y]
  Point Pair() const {
    // Either coordinate may be NaN or infinite here; FinitePair is the reading where that is
    // refused.
    return PairOf([](Field const& f) { return f.Double(); });
  }
  Point FinitePair() const {
    return PairOf([](Field const& f) { return f.FiniteDouble(); });
  }
  Point FloatPair() const {
    // The value is checked against a float's range, rounded to single precision and widened again,
    // which is exact. A caller's later cast to float therefore gives the same value back and
    // cannot overflow.
    return PairOf([](Field const& f) { return static_cast<double>(f.Float()); });
  }

  // A number is read as a signed 32-bit value, so a code with its top bit set has to be written as
  // a negative one: 0x80004005 is -2147467259, while 2147500037 is refused as out of range.
  HRESULT Status() const {
    if (IsString()) {
      std::string const& text = _value->get_ref<std::string const&>();
      if (std::optional<HRESULT> status = ValueOf(kStatusNames, text)) return *status;
      Fail("unknown status " + Quote(text) + " (expected one of: " + NameList(kStatusNames) + ", or a 32-bit integer)");
    }
    if (!_value->is_number()) Expected("a status name such as \"E_FAIL\" or an integer");
    return static_cast<HRESULT>(
        Integer(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
  }

  // Numbers are unsigned here, unlike in Status: 4294967295 passes and -1 is refused. A code is
  // checked for its range only, not against the named directions, so a scenario can use one that
  // has no name.
  std::uint32_t Direction() const {
    if (IsString()) {
      std::string const& text = _value->get_ref<std::string const&>();
      if (std::optional<std::uint32_t> direction = ValueOf(kDirectionNames, text)) return *direction;
      Fail("unknown direction " + Quote(text) + " (expected one of: " + NameList(kDirectionNames) +
           ", or an unsigned 32-bit code)");
    }
    if (!_value->is_number()) Expected("a direction name such as \"DirectionUp\" or an integer code");
    return static_cast<std::uint32_t>(Integer(0, std::numeric_limits<std::uint32_t>::max()));
  }

  // The names come from the table given, both for the match and for the message, so a value added
  // to a table is accepted and listed without a change here. Unlike Status and Direction, a number
  // is not taken in place of a name.
  template <class Enum, std::size_t N>
  Enum Choice(Named<Enum> const (&names)[N]) const {
    if (!IsString()) Expected("a string");
    std::string const& text = _value->get_ref<std::string const&>();
    if (std::optional<Enum> value = ValueOf(names, text)) return *value;
    Fail("unknown value " + Quote(text) + " (expected one of: " + NameList(names) + ")");
  }

 private:
  // The key must be present, because operator[] on a const object has no defined result for an
  // absent one. Both callers see to that: ExpectObject walks existing keys and Find has just found
  // its own. The key goes through PointerToken since "/" and "~" have a meaning of their own in a
  // JSON pointer.
  Field Child(std::string const& key) const { return Field((*_value)[key], _pointer + "/" + PointerToken(key)); }

  template <class Read>
  Point PairOf(Read read) const {
    // The count is tested here so that [1] and [1, 2, 3] get the same message as a value that is
    // no array. Each number is then read through its own Field, so a bad y is reported at the
    // pair's pointer followed by /1.
    if (!IsArray() || _value->size() != 2) Expected("an array of two numbers [x, y]");
    std::vector<Field> items = Items(2);
    return Point{read(items[0]), read(items[1])};
  }

  [[noreturn]] void RangeFail(long long minimum, long long maximum) const {
    Fail("out of range: expected an integer from " + std::to_string(minimum) + " to " + std::to_string(maximum));
  }

  Json const* _value;
  std::string _pointer;
};

// The member function passed in chooses both the reading and its checks, and its result type has
// to match the optional's. An absent field leaves `out` untouched, which for a host description
// means that the setting is not changed.
template <class T>
void ReadOptional(Field const& object, char const* key, std::optional<T>& out, T (Field::*read)() const) {
  if (std::optional<Field> field = object.Find(key)) out = ((*field).*read)();
}

// --- host ---------------------------------------------------------------

WindowKind ReadWindowKind(Field const& field) { return field.Choice(kWindowKindNames); }

// Two forms are accepted: a kind name alone, which keeps the default viewer and view object, or an
// object with details. In the object form a null viewer or view object means that the window has
// none, while leaving the field out keeps the default one.
WindowDesc ReadWindow(Field const& field) {
  WindowDesc window;
  if (field.IsString()) {
    window.kind = ReadWindowKind(field);
    return window;
  }
  field.ExpectObject({"kind", "viewer", "viewObject", "viewObjectStatus"});
  window.kind = ReadWindowKind(field.Get("kind"));
  if (std::optional<Field> viewer = field.Find("viewer")) {
    if (viewer->IsNull()) {
      window.viewer.reset();
    } else {
      viewer->ExpectObject({"graphicSize", "mmInSupportUnit", "supportScale"});
      if (std::optional<Field> size = viewer->Find("graphicSize")) {
        Point const wh = size->FloatPair();
        // FloatPair lets NaN and the infinities through, so they are refused here, for the pair as
        // a whole.
        if (!std::isfinite(wh.x) || !std::isfinite(wh.y)) size->Fail("expected finite numbers");
        // The optional holds a value at this point: WindowDesc starts with a default viewer and
        // only the null branch clears it. A size given alone therefore leaves both scales at 1.
        window.viewer->width = static_cast<float>(wh.x);
        window.viewer->height = static_cast<float>(wh.y);
      }
      if (std::optional<Field> mm = viewer->Find("mmInSupportUnit")) window.viewer->mmInSupportUnit = mm->FiniteFloat();
      if (std::optional<Field> scale = viewer->Find("supportScale")) window.viewer->supportScale = scale->FiniteFloat();
    }
  }
  if (std::optional<Field> viewObject = field.Find("viewObject")) {
    if (viewObject->IsNull()) {
      window.viewObject.reset();
    } else {
      viewObject->ExpectObject({"centre", "zoom"});
      if (std::optional<Field> centre = viewObject->Find("centre")) {
        Point const c = centre->FinitePair();
        window.viewObject->centreX = c.x;
        window.viewObject->centreY = c.y;
      }
      if (std::optional<Field> zoom = viewObject->Find("zoom")) window.viewObject->zoom = zoom->FiniteDouble();
    }
  }
  if (std::optional<Field> status = field.Find("viewObjectStatus")) window.viewObjectStatus = status->Status();
  return window;
}

void ReadSettings(Field const& field, HostDesc& host) {
  field.ExpectObject({"snapToGrid", "snapToGridStatus", "autoRoutingForNewConnection", "autoRoutingStatus",
                      "straightConnectionByDefault", "use3DViewpoint", "flitfMode"});
  ReadOptional(field, "snapToGrid", host.snapToGrid, &Field::Flag);
  ReadOptional(field, "snapToGridStatus", host.snapToGridStatus, &Field::Status);
  ReadOptional(field, "autoRoutingForNewConnection", host.autoRoutingForNewConnection, &Field::Flag);
  ReadOptional(field, "autoRoutingStatus", host.autoRoutingStatus, &Field::Status);
  ReadOptional(field, "straightConnectionByDefault", host.straightConnectionByDefault, &Field::Flag);
  ReadOptional(field, "use3DViewpoint", host.use3DViewpoint, &Field::Flag);
  ReadOptional(field, "flitfMode", host.flitfMode, &Field::Flag);
}

void ReadSheetToView(Field const& field, HostDesc& host) {
  field.ExpectObject({"scale", "offset"});
  if (std::optional<Field> scale = field.Find("scale")) {
    Point const s = scale->FinitePair();
    // With a factor of 0 the sheet would collapse onto a line and the mapping could not be turned
    // back. A negative factor, which mirrors an axis, is accepted.
    if (s.x == 0.0 || s.y == 0.0) scale->Fail("out of range: a scale cannot be 0");
    host.sheetScaleX = s.x;
    host.sheetScaleY = s.y;
  }
  if (std::optional<Field> offset = field.Find("offset")) {
    Point const o = offset->FinitePair();
    host.sheetOffsetX = o.x;
    host.sheetOffsetY = o.y;
  }
}

void ReadTolerances(Field const& field, HostDesc& host) {
  field.ExpectObject({"length", "heightSnapGuard", "reportsError"});
  if (std::optional<Field> length = field.Find("length")) host.lengthTolerance = length->DoubleAtLeast(0.0);
  if (std::optional<Field> guard = field.Find("heightSnapGuard")) host.heightSnapGuard = guard->DoubleAtLeast(0.0);
  ReadOptional(field, "reportsError", host.toleranceReportsError, &Field::Bool);
}

FaultDesc ReadFault(Field const& field) {
  field.ExpectObject({"service", "nth", "mode"});
  FaultDesc fault;
  Field const service = field.Get("service");
  fault.service = service.String(kMaxIdLength);
  // The names come from the simulated host itself, both for the test and for the message, so a
  // service added there is accepted here without a change.
  if (!QORSimFaults::IsService(fault.service.c_str())) {
    service.Fail("unknown host service " + Quote(fault.service) +
                 " (expected one of: " + JoinNames(QORSimFaults::Services()) + ")");
  }
  // The upper bound also keeps the cast exact where long has 32 bits.
  if (std::optional<Field> nth = field.Find("nth")) fault.nth = static_cast<long>(nth->Integer(1, 1000000));
  if (std::optional<Field> mode = field.Find("mode")) {
    fault.fromThenOn = mode->Choice(kFaultModeNames);
  }
  return fault;
}

// Serves both the scenario's initial host and a later host step, so whatever is absent has to stay
// unset rather than take a default here. Faults are the exception, being a plain list: leaving the
// field out and giving an empty list produce the same description.
HostDesc ReadHost(Field const& field) {
  field.ExpectObject(
      {"layout", "window", "settings", "gridPitch", "viewPosition", "sheetToView", "tolerances", "faults"});
  HostDesc host;
  ReadOptional(field, "layout", host.layout, &Field::Bool);
  if (std::optional<Field> window = field.Find("window")) host.window = ReadWindow(*window);
  if (std::optional<Field> settings = field.Find("settings")) ReadSettings(*settings, host);
  if (std::optional<Field> pitch = field.Find("gridPitch")) {
    float const value = pitch->FiniteFloat();
    // The test is made on the converted float, so a positive number too small for one is refused
    // as well: 1e-50 becomes 0 in single precision.
    if (!(value > 0.0f)) pitch->Fail("out of range: the grid pitch must be greater than 0");
    host.gridPitch = value;
  }
  if (std::optional<Field> position = field.Find("viewPosition")) {
    Point const p = position->FloatPair();
    host.viewPositionX = static_cast<float>(p.x);
    host.viewPositionY = static_cast<float>(p.y);
  }
  if (std::optional<Field> transform = field.Find("sheetToView")) ReadSheetToView(*transform, host);
  if (std::optional<Field> tolerances = field.Find("tolerances")) ReadTolerances(*tolerances, host);
  if (std::optional<Field> faults = field.Find("faults")) {
    for (Field const& fault : faults->Items(kMaxListItems)) host.faults.push_back(ReadFault(fault));
  }
  return host;
}

// --- scene ----------------------------------------------------------------

// Ids seen in the scene, and references to check once the whole scene is read.
class IdTable {
 public:
  // All kinds of scene objects share one set of ids, so a port and a route cannot have the same
  // one; a reference then needs no kind to be resolved. The failure is placed at the later of the
  // two declarations.
  void Declare(Field const& field, std::string const& id) {
    if (!_ids.insert(id).second) field.Fail("duplicate object id " + Quote(id));
  }
  // Only notes the id, with the place it was read at, because its object may be declared further
  // on or, for a script step, in a scene not read yet. The place is kept as text, so it stays
  // usable once the Field is gone.
  void Refer(Field const& field, std::string const& id) { _references.emplace_back(field.Pointer(), id); }
  // Goes through the references in the order they were noted, so the first unknown id in that
  // order is the one reported. `from` is a count taken earlier from References: a live step checks
  // its own references and not those before.
  void CheckReferences(std::size_t from = 0) const {
    for (std::size_t i = from; i < _references.size(); ++i) {
      auto const& [pointer, id] = _references[i];
      if (_ids.count(id) == 0) throw ScenarioError(pointer, "unknown object id " + Quote(id));
    }
  }
  // How many references are held; Forget drops those made since, once
  // checked or refused, so that a long live script keeps none.
  std::size_t References() const noexcept { return _references.size(); }
  // The minimum makes this a pure cut: with a mark beyond the current size, resize would append
  // empty references instead.
  void Forget(std::size_t from) { _references.resize(std::min(from, _references.size())); }
  // `other`'s references after this table's own, as if made here since.
  void TakeReferences(IdTable& other) {
    // Only references are moved. Ids declared in `other` would stay behind, which suits the
    // script's table, since steps refer to objects and declare none. The list is cleared
    // afterwards because the moved-from pairs would still be counted and checked.
    _references.insert(_references.end(), std::make_move_iterator(other._references.begin()),
                       std::make_move_iterator(other._references.end()));
    other._references.clear();
  }
  std::size_t Size() const noexcept { return _ids.size(); }

 private:
  std::set<std::string> _ids;
  std::vector<std::pair<std::string, std::string>> _references;
};

// Null becomes the empty string and is not noted, so the later check does not look for an object
// with an empty id. Callers for which null makes no sense, such as the items of a path, have to
// refuse it before calling.
std::string ReadReference(Field const& field, IdTable& ids) {
  if (field.IsNull()) return std::string();
  std::string id = field.Id();
  ids.Refer(field, id);
  return id;
}

std::string ReadObjectId(Field const& object, IdTable& ids) {
  Field const field = object.Get("id");
  std::string id = field.Id();
  ids.Declare(field, id);
  // The table counts the objects of all the lists together. ReadList bounds only one list at a
  // time, so two lists within that bound could exceed the limit between them. The object that
  // crosses it is the one reported.
  if (ids.Size() > kMaxSceneObjects) field.Fail("more than " + std::to_string(kMaxSceneObjects) + " scene objects");
  return id;
}

SymbolDesc ReadSymbol(Field const& field) {
  field.ExpectObject({"name", "min", "max"});
  SymbolDesc symbol;
  if (std::optional<Field> name = field.Find("name")) symbol.name = name->String(kMaxIdLength);
  symbol.min = field.Get("min").Pair();
  symbol.max = field.Get("max").Pair();
  return symbol;
}

SchPortDesc ReadPort(Field const& field, IdTable& ids) {
  field.ExpectObject({"id", "difPort", "position", "orientation", "connections", "manageRouteExtremityOrientation"});
  SchPortDesc port;
  port.id = ReadObjectId(field, ids);
  if (std::optional<Field> has = field.Find("difPort")) port.hasDifPort = has->Bool();
  port.position = field.Get("position").Pair();
  if (std::optional<Field> orientation = field.Find("orientation")) port.orientation = orientation->Pair();
  if (std::optional<Field> connections = field.Find("connections")) {
    for (Field const& item : connections->Items(kMaxListItems)) {
      // ReadReference would take null as "no object" and add an empty id to the list.
      if (item.IsNull()) item.Expected("an object id");
      port.connections.push_back(ReadReference(item, ids));
    }
  }
  if (std::optional<Field> manage = field.Find("manageRouteExtremityOrientation")) {
    port.manageRouteExtremityOrientation = manage->Int();
  }
  return port;
}

SchComponentDesc ReadComponent(Field const& field, IdTable& ids) {
  field.ExpectObject({"id", "symbol"});
  SchComponentDesc component;
  component.id = ReadObjectId(field, ids);
  // The field has to be written even for a component without a symbol, which is stated as null, so
  // that a forgotten symbol is not mistaken for a deliberate absence.
  Field const symbol = field.Get("symbol");
  if (!symbol.IsNull()) component.symbol = ReadSymbol(symbol);
  return component;
}

SchRouteDesc ReadRoute(Field const& field, IdTable& ids) {
  field.ExpectObject({"id", "difRoute", "difRouteStatus", "points", "kind", "description", "angledEditionSetting"});
  SchRouteDesc route;
  route.id = ReadObjectId(field, ids);
  if (std::optional<Field> has = field.Find("difRoute")) route.hasDifRoute = has->Bool();
  if (std::optional<Field> status = field.Find("difRouteStatus")) route.difRouteStatus = status->Status();
  // The points must be given, but the list may be empty.
  for (Field const& point : field.Get("points").Items(kMaxRoutePoints)) route.points.push_back(point.Pair());
  if (std::optional<Field> kind = field.Find("kind")) route.kind = kind->Int();
  if (std::optional<Field> description = field.Find("description")) route.hasDescription = description->Bool();
  if (std::optional<Field> setting = field.Find("angledEditionSetting")) route.angledEditionSetting = setting->Double();
  return route;
}

RoutableDesc ReadRoutable(Field const& field, IdTable& ids) {
  field.ExpectObject({"id", "kind", "angledCreationSetting"});
  RoutableDesc routable;
  routable.id = ReadObjectId(field, ids);
  if (std::optional<Field> kind = field.Find("kind")) routable.kind = kind->String(kMaxIdLength);
  if (std::optional<Field> setting = field.Find("angledCreationSetting")) {
    routable.angledCreationSetting = setting->Double();
  }
  return routable;
}

void ReadAnchor(Field const& field, GphObjectDesc& object) {
  // Null says the same as leaving the field out: hasAnchor stays false. Once an object is given
  // its position is required, and only the direction may fall back to the default.
  if (field.IsNull()) return;
  field.ExpectObject({"at", "direction"});
  Point const at = field.Get("at").FloatPair();
  object.hasAnchor = true;
  object.anchorX = static_cast<float>(at.x);
  object.anchorY = static_cast<float>(at.y);
  if (std::optional<Field> direction = field.Find("direction")) object.anchorDirection = direction->Direction();
}

void ReadPlacement(Field const& field, GphObjectDesc& object) {
  field.ExpectObject({"origin", "scale"});
  if (std::optional<Field> origin = field.Find("origin")) {
    Point const o = origin->Pair();
    object.placementOriginX = o.x;
    object.placementOriginY = o.y;
  }
  if (std::optional<Field> scale = field.Find("scale")) {
    Point const s = scale->FloatPair();
    object.placementScaleX = static_cast<float>(s.x);
    object.placementScaleY = static_cast<float>(s.y);
  }
}

void ReadExtent(Field const& field, GphObjectDesc& object) {
  field.ExpectObject({"min", "max"});
  Point const min = field.Get("min").FloatPair();
  Point const max = field.Get("max").FloatPair();
  // The two corners are regrouped by axis: min [1, 2] and max [5, 9] are stored as 1, 5, 2, 9.
  object.extent[0] = static_cast<float>(min.x);
  object.extent[1] = static_cast<float>(max.x);
  object.extent[2] = static_cast<float>(min.y);
  object.extent[3] = static_cast<float>(max.y);
}

GphObjectDesc ReadOccurrence(Field const& field, IdTable& ids) {
  field.ExpectObject({"id", "kind", "node", "visu", "represented", "box", "size", "extent", "extentStatus", "anchor",
                      "defaultAnchor", "defaultAnchorStatus", "minimized", "placement", "symbol"});
  GphObjectDesc object;
  object.id = ReadObjectId(field, ids);
  object.kind = field.Get("kind").Choice(kOccurrenceKindNames);
  if (std::optional<Field> node = field.Find("node")) object.isNode = node->Bool();
  if (std::optional<Field> visu = field.Find("visu")) object.hasVisu = visu->Bool();
  if (std::optional<Field> represented = field.Find("represented")) object.represented = represented->Bool();
  // Stored as an int but read as a host byte: true gives 1, and a number may go up to 255.
  if (std::optional<Field> box = field.Find("box")) object.box = box->Flag();
  if (std::optional<Field> size = field.Find("size")) {
    Point const wh = size->FloatPair();
    object.width = static_cast<float>(wh.x);
    object.height = static_cast<float>(wh.y);
  }
  if (std::optional<Field> extent = field.Find("extent")) ReadExtent(*extent, object);
  if (std::optional<Field> status = field.Find("extentStatus")) object.extentStatus = status->Status();
  if (std::optional<Field> anchor = field.Find("anchor")) ReadAnchor(*anchor, object);
  if (std::optional<Field> anchor = field.Find("defaultAnchor")) {
    Point const at = anchor->FloatPair();
    object.defaultAnchorX = static_cast<float>(at.x);
    object.defaultAnchorY = static_cast<float>(at.y);
  }
  if (std::optional<Field> status = field.Find("defaultAnchorStatus")) object.defaultAnchorStatus = status->Status();
  if (std::optional<Field> minimized = field.Find("minimized")) object.minimized = minimized->Bool();
  if (std::optional<Field> placement = field.Find("placement")) ReadPlacement(*placement, object);
  if (std::optional<Field> symbol = field.Find("symbol")) {
    // The kind has to be read before this point. It is tested ahead of the null, so on a node or a
    // port even "symbol": null is refused.
    if (object.kind != GphKind::Instance) symbol->Fail("only an instance occurrence has a symbol");
    if (!symbol->IsNull()) object.symbol = ReadSymbol(*symbol);
  }
  return object;
}

PathObjectDesc ReadHandler(Field const& field, IdTable& ids) {
  field.ExpectObject({"id", "selects", "status"});
  PathObjectDesc handler;
  handler.kind = PathObjectKind::HandlerSelection;
  handler.id = ReadObjectId(field, ids);
  // The field is required, and null is how a handler that designates nothing is written;
  // `selected` is then empty.
  handler.selected = ReadReference(field.Get("selects"), ids);
  if (std::optional<Field> status = field.Find("status")) handler.status = status->Status();
  return handler;
}

// The kind comes from the list the object stands in, not from a field of its own, so a "kind"
// written here is refused as unknown.
PathObjectDesc ReadPathObject(Field const& field, IdTable& ids, PathObjectKind kind) {
  field.ExpectObject({"id"});
  PathObjectDesc object;
  object.kind = kind;
  object.id = ReadObjectId(field, ids);
  return object;
}

// Appends rather than replaces, which ReadScene relies on: four of its lists feed the one vector
// of path objects, whose order is that of the calls and not of the text.
template <class Item, class Read>
void ReadList(Field const& scene, char const* key, std::vector<Item>& out, Read read) {
  if (std::optional<Field> list = scene.Find(key)) {
    for (Field const& item : list->Items(kMaxSceneObjects)) out.push_back(read(item));
  }
}

// The lists are read in a fixed order whatever the order in the text. When an id is used in two of
// them, the duplicate is therefore reported in the list read later.
SceneDesc ReadScene(Field const& field, IdTable& ids) {
  field.ExpectObject({"ports", "components", "routes", "routables", "occurrences", "handlers", "typeInstances",
                      "typeExpositions", "plainObjects"});
  SceneDesc scene;
  ReadList(field, "ports", scene.ports, [&](Field const& f) { return ReadPort(f, ids); });
  ReadList(field, "components", scene.components, [&](Field const& f) { return ReadComponent(f, ids); });
  ReadList(field, "routes", scene.routes, [&](Field const& f) { return ReadRoute(f, ids); });
  ReadList(field, "routables", scene.routables, [&](Field const& f) { return ReadRoutable(f, ids); });
  ReadList(field, "occurrences", scene.graphObjects, [&](Field const& f) { return ReadOccurrence(f, ids); });
  ReadList(field, "handlers", scene.pathObjects, [&](Field const& f) { return ReadHandler(f, ids); });
  ReadList(field, "typeInstances", scene.pathObjects,
           [&](Field const& f) { return ReadPathObject(f, ids, PathObjectKind::FLTypeInstance); });
  ReadList(field, "typeExpositions", scene.pathObjects,
           [&](Field const& f) { return ReadPathObject(f, ids, PathObjectKind::FLTypeExpositionInstance); });
  ReadList(field, "plainObjects", scene.pathObjects,
           [&](Field const& f) { return ReadPathObject(f, ids, PathObjectKind::Plain); });
  return scene;
}

// --- script -----------------------------------------------------------------

// A path: null, one id (a path of that one element), or ids root first.
PathDesc ReadPath(Field const& field, IdTable& ids) {
  PathDesc path;
  if (field.IsNull()) return path;
  // From here on there is a path, even if it turns out to have no element: an empty array is not
  // the same as null, which means no path at all.
  path.isNull = false;
  if (field.IsString()) {
    path.elements.push_back(ReadReference(field, ids));
    return path;
  }
  if (!field.IsArray()) field.Expected("null, an object id or an array of object ids");
  for (Field const& item : field.Items(32)) {
    if (item.IsNull()) item.Expected("an object id");
    path.elements.push_back(ReadReference(item, ids));
  }
  return path;
}

ConstructStep ReadConstruct(Field const& field) {
  // "op" and "note" are read by ReadStep, but this check sees the whole step, so the list of known
  // fields has to name them. The same holds for the other step readers.
  field.ExpectObject({"op", "note", "identifier", "text", "behaviour"});
  ConstructStep step;
  if (std::optional<Field> identifier = field.Find("identifier")) step.identifier = identifier->String(kMaxIdLength);
  if (std::optional<Field> text = field.Find("text")) step.text = text->String(kMaxIdLength);
  if (std::optional<Field> behaviour = field.Find("behaviour")) {
    // Integer works in a signed type, so the largest value that can be written is 2^63 - 1; the
    // top bit of the 64-bit field cannot be set from a scenario.
    step.behaviour = static_cast<std::uint64_t>(behaviour->Integer(0, std::numeric_limits<long long>::max()));
  }
  return step;
}

// A name has to be a known one, but a number is checked only for fitting an int, so a script can
// pass the agent a mode that has no name.
int ReadSnappingMode(Field const& field) {
  if (field.IsString()) return field.Choice(kSnappingModeNames);
  return field.Int();
}

// The seven values are required although the structure has defaults: the step stands for one call,
// and its arguments are all to be seen in the script. The tolerances may be NaN or infinite.
SetStraightRouteModeStep ReadStraightRouteMode(Field const& field) {
  field.ExpectObject(
      {"op", "note", "straight", "angled", "angle", "heightSnap", "snappingMode", "upperTolerance", "lowerTolerance"});
  SetStraightRouteModeStep step;
  step.straight = field.Get("straight").Flag();
  step.angled = field.Get("angled").Flag();
  step.angle = field.Get("angle").Int();
  step.heightSnap = field.Get("heightSnap").Flag();
  step.snappingMode = ReadSnappingMode(field.Get("snappingMode"));
  step.upperTolerance = field.Get("upperTolerance").Double();
  step.lowerTolerance = field.Get("lowerTolerance").Double();
  return step;
}

SetOriginStep ReadSetOrigin(Field const& field, IdTable& ids) {
  field.ExpectObject({"op", "note", "x", "y", "viewMode", "firstPoint", "object", "add"});
  SetOriginStep step;
  step.x = field.Get("x").Float();
  step.y = field.Get("y").Float();
  // Read as a number rather than a flag, so true and false are refused here, while the flags
  // around it accept them.
  step.viewMode = static_cast<unsigned char>(field.Get("viewMode").Integer(0, 255));
  step.firstPoint = field.Get("firstPoint").Flag();
  step.object = ReadReference(field.Get("object"), ids);
  step.add = field.Get("add").Flag();
  return step;
}

SetOriginFromPathStep ReadSetOriginFromPath(Field const& field, IdTable& ids) {
  field.ExpectObject({"op", "note", "path", "positionFlag", "position", "viewMode"});
  SetOriginFromPathStep step;
  step.path = ReadPath(field.Get("path"), ids);
  step.positionFlag = field.Get("positionFlag").Flag();
  step.position = field.Get("position").Pair();
  step.viewMode = static_cast<unsigned char>(field.Get("viewMode").Integer(0, 255));
  return step;
}

UpdateRepresentedRouteStep ReadUpdateRoute(Field const& field, IdTable& ids) {
  field.ExpectObject({"op", "note", "route"});
  UpdateRepresentedRouteStep step;
  step.route = ReadReference(field.Get("route"), ids);
  return step;
}

PointerStep ReadPointer(Field const& field, IdTable& ids) {
  field.ExpectObject({"op", "note", "event", "at", "over"});
  PointerStep step;
  step.event = field.Get("event").Choice(kPointerEventNames);
  bool const positioned = step.event == PointerEvent::Indication || step.event == PointerEvent::Intersection ||
                          step.event == PointerEvent::Mouse;
  if (positioned) {
    Field const at = field.Get("at");
    // A value that is no array counts as size 0, which no event accepts, so it gets the same
    // message as a wrong count. An array of more than three items has already been refused by
    // Items.
    std::size_t const size = at.IsArray() ? at.Items(3).size() : 0;
    bool const threeAllowed = step.event == PointerEvent::Intersection;
    if (size != 2 && !(threeAllowed && size == 3)) {
      at.Expected(threeAllowed ? "an array [x, y] or [x, y, z]" : "an array of two numbers [x, y]");
    }
    std::vector<Field> items = at.Items(3);
    step.atCount = items.size();
    for (std::size_t i = 0; i < items.size(); ++i) {
      // Mouse positions are held to single precision: 0.1 is stored as about 0.100000001, and 1e39
      // is refused. The other two events keep the double as written. Where no third number is
      // given, at[2] stays 0 and atCount tells that it was not written.
      step.at[i] = step.event == PointerEvent::Mouse ? static_cast<double>(items[i].Float()) : items[i].Double();
    }
  } else if (std::optional<Field> at = field.Find("at")) {
    // Refused rather than ignored, so that a script does not seem to place an event that carries
    // no position.
    at->Fail("a notification without a pointer event has no position");
  }
  if (std::optional<Field> over = field.Find("over")) step.over = ReadPath(*over, ids);
  return step;
}

ModifyLastPointStep ReadModifyLastPoint(Field const& field) {
  field.ExpectObject({"op", "note", "point"});
  return ModifyLastPointStep{field.Get("point").Pair()};
}

GetPointsForOrthoModeStep ReadGetOrthoPoints(Field const& field) {
  field.ExpectObject({"op", "note", "initial"});
  GetPointsForOrthoModeStep step;
  if (std::optional<Field> initial = field.Find("initial")) {
    for (Field const& point : initial->Items(kMaxListItems)) step.initial.push_back(point.Pair());
  }
  return step;
}

// For steps that carry no argument. They still go through the field check, so an argument written
// by mistake is reported instead of dropped.
template <class StepType>
StepType ReadBare(Field const& field) {
  field.ExpectObject({"op", "note"});
  return StepType{};
}

HostStep ReadHostStep(Field const& field) {
  field.ExpectObject({"op", "note", "host"});
  return HostStep{ReadHost(field.Get("host"))};
}

// The op is matched first because it decides which fields the step may have. A new op needs a
// branch here and its name in the message below. PrecheckPathStep and CheckPathStep are
// alternatives of StepAction but have no op here, so a scenario cannot ask for them.
StepAction ReadAction(std::string const& op, Field const& field, IdTable& ids) {
  if (op == "construct") return ReadConstruct(field);
  if (op == "setStraightRouteMode") return ReadStraightRouteMode(field);
  if (op == "setOrigin") return ReadSetOrigin(field, ids);
  if (op == "setOriginFromPath") return ReadSetOriginFromPath(field, ids);
  if (op == "updateRepresentedRoute") return ReadUpdateRoute(field, ids);
  if (op == "pointer") return ReadPointer(field, ids);
  if (op == "modifyLastPointOfRubberBand") return ReadModifyLastPoint(field);
  if (op == "resetAgent") return ReadBare<ResetAgentStep>(field);
  if (op == "getLastPointOfRubberBand") return ReadBare<GetLastPointStep>(field);
  if (op == "getPointsForOrthoMode") return ReadGetOrthoPoints(field);
  if (op == "destroy") return ReadBare<DestroyStep>(field);
  if (op == "host") return ReadHostStep(field);
  field.Get("op").Fail("unknown op " + Quote(op) +
                       " (expected one of: construct, setStraightRouteMode, setOrigin, setOriginFromPath, "
                       "updateRepresentedRoute, pointer, modifyLastPointOfRubberBand, resetAgent, "
                       "getLastPointOfRubberBand, getPointsForOrthoMode, destroy, host)");
}

// Only construct and host steps may come while no agent exists, and
// construct only then.
void CheckLifetime(Field const& field, StepAction const& action, bool& alive) {
  // The flag moves as if the step had been run, so that the next one is judged by the state this
  // one leaves: construct, destroy, construct passes, while destroy, destroy fails on the second.
  bool const isConstruct = std::holds_alternative<ConstructStep>(action);
  if (isConstruct) {
    if (alive) field.Get("op").Fail("the agent already exists: destroy it before constructing another");
    alive = true;
    return;
  }
  if (std::holds_alternative<HostStep>(action)) return;
  // Whatever is neither a construct nor a host step ends up here, so a kind of step added later
  // requires an agent unless it is exempted above.
  if (!alive) field.Get("op").Fail("no agent: this step needs a construct step before it");
  if (std::holds_alternative<DestroyStep>(action)) alive = false;
}

Step ReadStep(Field const& item, IdTable& ids, bool& alive) {
  // Tested here because the op is fetched before any reader has run ExpectObject on the step.
  if (!item.IsObject()) item.Expected("an object");
  Step step;
  step.op = item.Get("op").String(kMaxIdLength);
  if (std::optional<Field> note = item.Find("note")) step.note = note->String();
  step.action = ReadAction(step.op, item, ids);
  // Comes last, so a step with a bad field is reported for that field rather than for its place in
  // the script, and a step that could not be read leaves the flag alone.
  CheckLifetime(item, step.action, alive);
  return step;
}

// The script's steps, read as the parse hands over each of its items, so
// that a long script is held as steps, never whole as JSON. What the
// document would have failed on first is failed on first still: the steps
// read their references into a table of their own, put after the scene's
// once the scene is read, and the first step that fails is kept to be
// thrown where the script is read.
class ScriptItems {
 public:
  // The flag belongs to the caller and must outlive this object; after the parse it tells whether
  // the script leaves an agent alive, which a live session carries on from.
  explicit ScriptItems(bool& alive) : _alive(alive) {}

  void Take(Json const& item, std::size_t index) {
    // Past the bound the script is refused whole: nothing more to read.
    if (_failed || index >= kMaxSteps) return;
    try {
      _steps.push_back(ReadStep(Field(item, "/script/" + std::to_string(index)), _references, _alive));
    } catch (ScenarioError const& error) {
      // Kept, not thrown, because the name, the host and the scene have yet to be read and their
      // errors come first. The items after it are skipped: their lifetime checks would build on a
      // step that was not accepted. Exceptions of other kinds pass through.
      _failed = error;
    }
  }

  // The steps, once the document's other fields are read, with the script's
  // own checks in the order of the fields' reading.
  std::vector<Step> Script(Field const& field, IdTable& ids) {
    field.Length(kMaxSteps);  // the length's refusal, before any item's
    if (_failed) throw ScenarioError(*_failed);
    // Placed after the scene's references, so an unknown id in the scene is reported ahead of one
    // in the script.
    ids.TakeReferences(_references);
    // The steps are moved out, so this can be called once only.
    return std::move(_steps);
  }

 private:
  bool& _alive;
  IdTable _references;
  std::vector<Step> _steps;
  std::optional<ScenarioError> _failed;
};

Scenario ReadScenario(std::string_view text, IdTable& ids, bool& alive) {
  // Tested before parsing, so that an oversized text costs nothing more than this comparison.
  if (text.size() > kMaxScenarioBytes) {
    throw ScenarioError("", "larger than " + std::to_string(kMaxScenarioBytes) + " bytes");
  }
  ScriptItems script(alive);
  // By the time this returns, the steps have been read and only their outcome is waiting in
  // `script`. A syntax error anywhere in the text is thrown from here, ahead of what any step was
  // refused for.
  Json const document =
      ParseJsonStrict(text, "script", [&script](Json& item, std::size_t index) { script.Take(item, index); });
  Field const root(document, "");
  root.ExpectObject({"$schema", "name", "description", "host", "scene", "script"});
  Scenario scenario;
  // Names the schema that editors check the file against; nothing to replay.
  if (std::optional<Field> schema = root.Find("$schema")) schema->String();
  if (std::optional<Field> name = root.Find("name")) scenario.name = name->String(kMaxIdLength);
  if (std::optional<Field> description = root.Find("description")) scenario.description = description->String();
  if (std::optional<Field> host = root.Find("host")) scenario.host = ReadHost(*host);
  if (std::optional<Field> scene = root.Find("scene")) scenario.scene = ReadScene(*scene, ids);
  // The script is the one required field. Without the others the host description sets nothing,
  // the scene is empty and the texts are blank.
  scenario.script = script.Script(root.Get("script"), ids);
  // Has to come last: the table now holds each declared id along with the references of both scene
  // and script.
  ids.CheckReferences();
  return scenario;
}

}  // namespace

// The table and the flag are dropped once the text is read. A script may end with its agent alive;
// that is not an error here.
Scenario ParseScenario(std::string_view text) {
  IdTable ids;
  bool alive = false;
  return ReadScenario(text, ids, alive);
}

struct ScriptReader::State {
  // Keeps the scene's ids for the whole session; its references are emptied after each reading.
  IdTable ids;
  // Whether an agent exists after the last accepted step.
  bool alive = false;
  // The scenario as first parsed; steps read later are returned to the caller and not added to its
  // script.
  Scenario scenario;
  // Counts the first script's steps and those accepted since, which makes it the index of the next
  // one.
  std::size_t steps = 0;
};

ScriptReader::ScriptReader(std::string_view text) : _state(std::make_unique<State>()) {
  _state->scenario = ReadScenario(text, _state->ids, _state->alive);
  _state->steps = _state->scenario.script.size();
  // The references were all checked by ReadScenario. The declared ids stay, as later steps are
  // checked against them.
  _state->ids.Forget(0);
}

// Defined here, where State is complete, as the unique_ptr needs in order to delete it.
ScriptReader::~ScriptReader() = default;

Scenario const& ScriptReader::Base() const noexcept { return _state->scenario; }

std::size_t ScriptReader::Steps() const noexcept { return _state->steps; }

bool ScriptReader::AgentAlive() const noexcept { return _state->alive; }

// Either accepts a step completely or leaves the state as it was: the flag is changed in a copy,
// and both it and the count are stored only after the last check. After a refusal the caller can
// try another text in the same place.
Step ScriptReader::Read(std::string_view text) {
  State& state = *_state;
  // Errors name the place the step would have in one long script: after a first script of three
  // steps, the first live step is /script/3.
  std::string const pointer = "/script/" + std::to_string(state.steps);
  if (state.steps >= kMaxSteps) {
    throw ScenarioError(pointer, "a script holds at most " + std::to_string(kMaxSteps) + " steps");
  }
  Json const document = ParseJsonStrict(text);
  bool alive = state.alive;
  std::size_t const mark = state.ids.References();
  try {
    Step step = ReadStep(Field(document, pointer), state.ids, alive);
    // Only the references made since the mark are checked, so the cost of a step does not grow
    // with the number before it.
    state.ids.CheckReferences(mark);
    state.ids.Forget(mark);
    state.alive = alive;
    ++state.steps;
    return step;
  } catch (...) {
    // Runs for any exception, not just a refusal. The next call takes its mark after whatever is
    // left here, so leftover references would go unchecked and pile up with each failed step.
    state.ids.Forget(mark);
    throw;
  }
}

}  // namespace replay
