// JSON in and out for the replay tool.
//
// In: a strict parse that reports the line and column of a syntax error,
// refuses duplicate keys and deep nesting, and never recurses on the input.
// Out: numbers with round-trip precision, the non-finite ones as the strings
// "NaN", "Infinity" and "-Infinity", and text safe to embed in a page.
#pragma once

#include <cstddef>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace replay {

using Json = nlohmann::json;                 // what the parser builds
using OrderedJson = nlohmann::ordered_json;  // what the tool writes, keys in the order they were set

inline constexpr std::size_t kMaxJsonDepth = 64;

// Throws ScenarioError (line and column) on malformed text.
Json ParseJsonStrict(std::string_view text);

// The same, handing each item of the root object's array `key` to `take`
// as soon as the item is whole, in order from 0, and leaving null in its
// place: a long list is then never held whole as JSON. An item handed over
// may still be followed by a syntax error further on.
using ItemTaker = std::function<void(Json& item, std::size_t index)>;
Json ParseJsonStrict(std::string_view text, std::string const& key, ItemTaker const& take);

// A number for output: finite values as they are, the others as strings.
OrderedJson Number(double value);
// "Infinity", "-Infinity", "NaN" for the non-finite ones.
char const* NonFiniteName(double value);

// One line of JSON, no spaces; bad UTF-8 in strings is replaced, not thrown on.
std::string DumpLine(OrderedJson const& value);
// The same, with <, > and & escaped so that it can sit inside a <script>.
std::string DumpForScript(OrderedJson const& value);
// A JSON string literal for `text`, for quoting user text in one-line
// messages: escaped as OneLine escapes, bad UTF-8 replaced.
std::string Quote(std::string_view text);
// `text` safe to print as part of one line on a terminal: C0 and C1 control
// characters, DEL, the Unicode line and paragraph separators and bytes that
// are not UTF-8 are written as escapes (\n, \t, \r; \xNN for the other C0
// controls and for stray bytes; \uNNNN for the rest); all else, backslashes
// included, stays as it is.
std::string OneLine(std::string_view text);
// `key` as one token of a JSON pointer ("~" as "~0", "/" as "~1").
std::string PointerToken(std::string_view key);

}  // namespace replay
