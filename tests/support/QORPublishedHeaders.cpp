/*
 * Reads the headers with line-based text matching, not a C++ parser, so the result depends on how
 * they are laid out. ReadHeader collects the doc comment above a declaration, joins the
 * declaration's lines and hands its parameter text to QORPublishedOutputsOf; QORFailureStatements
 * later takes such a collected comment apart. The service table comes from expanding
 * QORHostServices.def instead. Headers and table are each built at the first call, kept in a
 * function-local static and returned by reference.
 */
#include "QORPublishedHeaders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string Trim(std::string const& text) {
  auto const first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The parameters of a list, split at the commas outside template brackets.
std::vector<std::string> SplitParameters(std::string const& list) {
  std::vector<std::string> parameters;
  std::string current;
  int depth = 0;
  for (char const c : list) {
    // Keeps the comma of a type such as Map<A, B> from ending the parameter.
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == ',' && depth == 0) {
      parameters.push_back(Trim(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!Trim(current).empty()) parameters.push_back(Trim(current));
  return parameters;
}

std::string ResultType(std::string returned) {
  for (char const* word : {"[[nodiscard]]", "QOR_HOST_API", "static", "virtual", "explicit", "inline"}) {
    for (auto at = returned.find(word); at != std::string::npos; at = returned.find(word)) {
      returned.erase(at, std::string(word).size());
    }
  }
  return Trim(returned);
}

QORPublishedHeader ReadHeader(std::filesystem::path const& path) {
  QORPublishedHeader header{path.filename().string(), {}, {}};
  std::ifstream in(path);
  // Does not stop the reading: a file that cannot be opened fails the running test and yields a
  // header without operations.
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t i = 0;
  for (; i < lines.size() && Trim(lines[i]) != "#pragma once"; ++i) header.fileComment += Trim(lines[i]) + " ";
  std::string comment;
  static std::regex const declaration(R"(([A-Za-z_]\w*)\s*\()");
  while (i < lines.size()) {
    std::string const line = Trim(lines[i]);
    // Must come before the test for plain comments below, which a doc comment would also match.
    if (line.rfind("///", 0) == 0) {
      comment += Trim(line.substr(3)) + " ";
      ++i;
      continue;
    }
    // Skips a macro with its continued lines, so that its body is not read as declarations.
    if (line.rfind("#define", 0) == 0) {
      while (i < lines.size() && !lines[i].empty() && lines[i].back() == '\\') ++i;
      ++i;
      comment.clear();
      continue;
    }
    if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) {
      // A plain comment may stand between a doc comment and its declaration; a blank or
      // preprocessor line cuts the two apart.
      if (line.rfind("//", 0) != 0) comment.clear();
      ++i;
      continue;
    }
    // A declaration runs until its parentheses close.
    std::string text = line;
    auto const open = [&] {
      return std::count(text.begin(), text.end(), '(') - std::count(text.begin(), text.end(), ')');
    };
    while (open() > 0 && i + 1 < lines.size()) text += " " + Trim(lines[++i]);
    ++i;
    std::smatch m;
    if (std::regex_search(text, m, declaration)) {
      // Finds the parenthesis that closes the list and stops one past it. In "HRESULT Get(int*
      // n);" start is 12 and end 19, so the 19 - 12 - 1 = 6 characters taken below are "int* n".
      std::string::size_type const start = static_cast<std::string::size_type>(m.position(0) + m.length(0));
      int depth = 1;
      std::string::size_type end = start;
      for (; end < text.size() && depth > 0; ++end) {
        if (text[end] == '(') ++depth;
        if (text[end] == ')') --depth;
      }
      bool const hostDefined = !text.empty() && text.back() == ';' && text.find('{') == std::string::npos;
      // Searched from the end of the list, so a noexcept inside a parameter's type does not count.
      bool const raisesNothing = text.find("noexcept", end) != std::string::npos;
      header.operations.push_back(
          {header.name, m[1].str(), ResultType(text.substr(0, static_cast<std::string::size_type>(m.position(0)))),
           QORPublishedOutputsOf(text.substr(start, end - start - 1)), comment, hostDefined, raisesNothing});
    }
    comment.clear();
  }
  return header;
}

std::vector<std::string> Words(char const* text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

}  // namespace

std::vector<QORPublishedOutput> QORPublishedOutputsOf(std::string const& parameters) {
  // Splits off the last word as the name: "double* x" gives "double*" and "x". A parameter that
  // does not end in a word, such as an unnamed "int*", is skipped.
  static std::regex const parameter(R"((.*?)\b([A-Za-z_]\w*)$)");
  static std::regex const number(
      R"((unsigned\s+)?(short|int|long|float|double|std::uint32_t|std::uint64_t)\s*\*|QORMathPoint2D\s*\*)");
  // Recognises const only directly before the ampersand, as in "T const&".
  static std::regex const constReference(R"(\bconst\s*&$)");
  std::vector<QORPublishedOutput> outputs;
  for (std::string declared : SplitParameters(parameters)) {
    declared = Trim(declared.substr(0, declared.find('=')));
    std::smatch m;
    if (!std::regex_match(declared, m, parameter)) continue;
    std::string const type = Trim(m[1].str());
    std::string const name = m[2].str();
    bool const container = type.find("QORListVal") != std::string::npos ||
                           type.find("QORRawColl") != std::string::npos || type.find("_var") != std::string::npos ||
                           type.find("QORHandle<") != std::string::npos;
    // Has to precede the reference test, since an rvalue reference ends in an ampersand too.
    if (type.find("&&") != std::string::npos) continue;
    if (!type.empty() && type.back() == '&' && !std::regex_search(type, constReference)) {
      outputs.push_back({name, container ? QORPublishedOutputKind::Container : QORPublishedOutputKind::Number});
    } else if (type.size() > 2 && type.compare(type.size() - 2, 2, "**") == 0 && type.rfind("char", 0) != 0) {
      outputs.push_back({name, QORPublishedOutputKind::Object});
    } else if (std::regex_match(type, number)) {
      outputs.push_back({name, QORPublishedOutputKind::Number});
    }
  }
  return outputs;
}

std::vector<QORPublishedHeader> const& QORPublishedHeaders() {
  static std::vector<QORPublishedHeader> const headers = [] {
    std::vector<QORPublishedHeader> read;
    std::filesystem::path const folder = std::filesystem::path(TOLVARIN_SOURCE_DIR) / "host" / "include";
    std::vector<std::filesystem::path> paths;
    for (auto const& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() == ".h") paths.push_back(entry.path());
    }
    // Directory iteration has no specified order; sorting keeps the headers' order the same from
    // run to run.
    std::sort(paths.begin(), paths.end());
    read.reserve(paths.size());
    for (auto const& path : paths) read.push_back(ReadHeader(path));
    return read;
  }();
  return headers;
}

std::map<std::string, std::string> QORFailureStatements(std::string const& comment) {
  std::map<std::string, std::string> statements;
  auto const at = comment.find("On failure:");
  if (at == std::string::npos) return statements;
  std::string clause = comment.substr(at + 11);
  // ReadHeader ends each comment line with a space, so a full stop at a line's end closes the
  // clause too.
  clause = clause.substr(0, clause.find(". "));
  static std::regex const name(R"(`\*?(\w+)`)");
  static std::regex const word(R"(\b(written|unchanged|unspecified)\b)");
  std::stringstream groups(clause);
  for (std::string group; std::getline(groups, group, ';');) {
    std::smatch said;
    if (!std::regex_search(group, said, word)) continue;
    // Only names before the group's first status word count: "`*a`, `b` unchanged; `c` written"
    // gives a and b unchanged, c written.
    std::string const named = group.substr(0, static_cast<std::string::size_type>(said.position(0)));
    for (std::sregex_iterator it(named.begin(), named.end(), name), end; it != end; ++it) {
      statements[(*it)[1].str()] = said[1].str();
    }
  }
  return statements;
}

std::vector<QORHostServiceRow> const& QORHostServiceTable() {
  // Each row of the included file expands to one initializer; the # operator turns its bare words
  // into text, while Words splits the input and output lists at whitespace.
  static std::vector<QORHostServiceRow> const rows = {
#define QOR_HOST_SERVICE(id, name, kind, after, raises, caller, inputs, outputs) \
  {#id, name, #kind, #after, #raises, #caller, Words(inputs), Words(outputs)},
#include "QORHostServices.def"
  };
  return rows;
}

std::vector<std::string> QORServicesNamed(std::string const& operation) {
  std::string const wanted = operation == "AnswerQueryInterface" ? "QueryInterface" : operation;
  std::vector<std::string> found;
  for (QORHostServiceRow const& row : QORHostServiceTable()) {
    // Cuts the overload form first, so that a colon inside it is not taken for the qualifier:
    // "A::Get(B::C)" becomes "A::Get", then "Get". Overloads therefore all match, and an unknown
    // operation gives an empty list.
    std::string const base = row.name.substr(0, row.name.find('('));
    std::string const unqualified = base.substr(base.rfind(':') == std::string::npos ? 0 : base.rfind(':') + 1);
    if (unqualified == wanted) found.push_back(row.name);
  }
  return found;
}
