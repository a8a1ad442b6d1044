// The contract the published host headers write down, read from the headers
// themselves: every output of every operation the host defines says what a
// failure leaves in it, every text or object returned says how long it
// lives, every header says on which thread it may be used, and the simulated
// host answers a failure as the header says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"

namespace {

enum class OutputKind { Number, Object, Container };

struct Output {
  std::string name;
  OutputKind kind;
};

// One operation the host defines: declared without a body.
struct Operation {
  std::string header;
  std::string name;
  std::string returned;
  std::vector<Output> outputs;
  std::string comment;         // its doc comment, one line
  bool raisesNothing = false;  // declared noexcept
};

struct Header {
  std::string name;
  std::string fileComment;
  std::vector<Operation> operations;
};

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

// What the operation writes for its caller: a non-const reference, an out
// pointer to an object, or a pointer to a number or a point. Texts
// (char**) and untyped buffers (void*) are inputs.
std::vector<Output> OutputsOf(std::string const& list) {
  static std::regex const parameter(R"((.*?)\b([A-Za-z_]\w*)$)");
  static std::regex const number(
      R"((unsigned\s+)?(short|int|long|float|double|std::uint32_t|std::uint64_t)\s*\*|QORMathPoint2D\s*\*)");
  std::vector<Output> outputs;
  for (std::string declared : SplitParameters(list)) {
    declared = Trim(declared.substr(0, declared.find('=')));
    std::smatch m;
    if (!std::regex_match(declared, m, parameter)) continue;
    std::string const type = Trim(m[1].str());
    std::string const name = m[2].str();
    bool const container = type.find("QORListVal") != std::string::npos ||
                           type.find("QORRawColl") != std::string::npos || type.find("_var") != std::string::npos ||
                           type.find("QORHandle<") != std::string::npos;
    if (type.find("&&") != std::string::npos) continue;
    if (!type.empty() && type.back() == '&' && !std::regex_search(type, std::regex(R"(\bconst\s*&$)"))) {
      outputs.push_back({name, container ? OutputKind::Container : OutputKind::Number});
    } else if (type.size() > 2 && type.compare(type.size() - 2, 2, "**") == 0 && type.rfind("char", 0) != 0) {
      outputs.push_back({name, OutputKind::Object});
    } else if (std::regex_match(type, number)) {
      outputs.push_back({name, OutputKind::Number});
    }
  }
  return outputs;
}

Header ReadHeader(std::filesystem::path const& path) {
  Header header{path.filename().string(), {}, {}};
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::size_t i = 0;
  for (; i < lines.size() && Trim(lines[i]) != "#pragma once"; ++i) header.fileComment += Trim(lines[i]) + " ";
  std::string comment;
  static std::regex const declaration(R"(([A-Za-z_]\w*)\s*\()");
  while (i < lines.size()) {
    std::string const line = Trim(lines[i]);
    if (line.rfind("///", 0) == 0) {
      comment += Trim(line.substr(3)) + " ";
      ++i;
      continue;
    }
    if (line.rfind("#define", 0) == 0) {
      while (i < lines.size() && !lines[i].empty() && lines[i].back() == '\\') ++i;
      ++i;
      comment.clear();
      continue;
    }
    if (line.empty() || line[0] == '#' || line.rfind("//", 0) == 0) {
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
    bool const hostDefined = !text.empty() && text.back() == ';' && text.find('{') == std::string::npos;
    if (hostDefined && std::regex_search(text, m, declaration)) {
      std::string::size_type const start = static_cast<std::string::size_type>(m.position(0) + m.length(0));
      int depth = 1;
      std::string::size_type end = start;
      for (; end < text.size() && depth > 0; ++end) {
        if (text[end] == '(') ++depth;
        if (text[end] == ')') --depth;
      }
      std::string returned = Trim(text.substr(0, static_cast<std::string::size_type>(m.position(0))));
      for (char const* word : {"[[nodiscard]]", "QOR_HOST_API", "static", "virtual", "explicit"}) {
        for (auto at = returned.find(word); at != std::string::npos; at = returned.find(word)) {
          returned.erase(at, std::string(word).size());
        }
      }
      bool const raisesNothing = text.find("noexcept", end) != std::string::npos;
      header.operations.push_back({header.name, m[1].str(), Trim(returned),
                                   OutputsOf(text.substr(start, end - start - 1)), comment, raisesNothing});
    }
    comment.clear();
  }
  return header;
}

std::vector<Header> PublishedHeaders() {
  std::vector<Header> headers;
  std::filesystem::path const folder = std::filesystem::path(TOLVARIN_SOURCE_DIR) / "host" / "include";
  for (auto const& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".h") headers.push_back(ReadHeader(entry.path()));
  }
  return headers;
}

// The statement "On failure:" makes for each output it names: written,
// unchanged or unspecified. Groups are separated by ';', each naming its
// outputs in backquotes before its word.
std::map<std::string, std::string> FailureStatements(std::string const& comment) {
  std::map<std::string, std::string> statements;
  auto const at = comment.find("On failure:");
  if (at == std::string::npos) return statements;
  std::string clause = comment.substr(at + 11);
  clause = clause.substr(0, clause.find(". "));
  static std::regex const name(R"(`\*?(\w+)`)");
  static std::regex const word(R"(\b(written|unchanged|unspecified)\b)");
  std::stringstream groups(clause);
  for (std::string group; std::getline(groups, group, ';');) {
    std::smatch said;
    if (!std::regex_search(group, said, word)) continue;
    std::string const named = group.substr(0, static_cast<std::string::size_type>(said.position(0)));
    for (std::sregex_iterator it(named.begin(), named.end(), name), end; it != end; ++it) {
      statements[(*it)[1].str()] = said[1].str();
    }
  }
  return statements;
}

bool NeverFails(Operation const& operation) { return operation.comment.find("Never fails") != std::string::npos; }

class PublishedContractTest : public QORHostTest {};

TEST_F(PublishedContractTest, EveryOutputSaysWhatAFailureLeavesInIt) {
  std::vector<Header> const headers = PublishedHeaders();
  std::vector<std::string> missing;
  int outputs = 0;
  for (Header const& header : headers) {
    for (Operation const& operation : header.operations) {
      if (NeverFails(operation)) continue;
      std::map<std::string, std::string> const said = FailureStatements(operation.comment);
      for (Output const& output : operation.outputs) {
        ++outputs;
        if (said.count(output.name) == 0) missing.push_back(header.name + ": " + operation.name + ": " + output.name);
      }
    }
  }
  ASSERT_GT(outputs, 50) << "the headers' outputs were not found";
  EXPECT_TRUE(missing.empty()) << "outputs without a statement of what a failure leaves:\n"
                               << ::testing::PrintToString(missing);
}

// The reader the test relies on, on the forms the headers use.
TEST_F(PublishedContractTest, TheStatementsAreReadAsWritten) {
  std::map<std::string, std::string> const said = FailureStatements(
      "Writes x. On failure: `x`, `y` unchanged; `*slot` written (null, never garbage); `ids` unspecified. The "
      "caller `z` unchanged.");
  std::map<std::string, std::string> const expected{
      {"x", "unchanged"}, {"y", "unchanged"}, {"slot", "written"}, {"ids", "unspecified"}};
  EXPECT_EQ(said, expected);
  std::vector<Output> const outputs = OutputsOf(
      "QORHandle<QORIDifPort> const& port, double& x, QORIDifRoute** route, unsigned int* count, "
      "char** names, void* buffer, QORListValQORString& names2, QORMathPoint2D* point, float y");
  std::vector<std::string> names;
  names.reserve(outputs.size());
  for (Output const& output : outputs) names.push_back(output.name);
  std::vector<std::string> const expectedNames{"x", "route", "count", "names2", "point"};
  EXPECT_EQ(names, expectedNames);
}

TEST_F(PublishedContractTest, EveryReturnedTextOrObjectSaysHowLongItLives) {
  std::vector<std::string> missing;
  for (Header const& header : PublishedHeaders()) {
    for (Operation const& operation : header.operations) {
      std::string const& type = operation.returned;
      bool const text = std::regex_match(type, std::regex(R"(char const\s*\*)"));
      bool const object = !text && !type.empty() && (type.back() == '*' || type.back() == '&') &&
                          type.rfind("void", 0) != 0 && type.find("operator") == std::string::npos;
      if (!text && !object) continue;
      std::string const& comment = operation.comment;
      bool const stated = text ? comment.find("valid") != std::string::npos
                               : std::regex_search(comment, std::regex(R"(reference|valid|lives|outlive)"));
      if (!stated) missing.push_back(header.name + ": " + operation.name);
    }
  }
  EXPECT_TRUE(missing.empty()) << "returns without a lifetime: " << ::testing::PrintToString(missing);
}

TEST_F(PublishedContractTest, EveryHeaderSaysOnWhichThreadItMayBeUsed) {
  std::vector<std::string> missing;
  for (Header const& header : PublishedHeaders()) {
    if (header.fileComment.find("Threading:") == std::string::npos) missing.push_back(header.name);
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

char const* WordOf(QORSimAfterFailure after) {
  switch (after) {
    case QORSimAfterFailure::Unchanged: return "unchanged";
    case QORSimAfterFailure::Written: return "written";
    case QORSimAfterFailure::Unspecified: return "unspecified";
  }
  return "?";
}

// The registry's services under the header's operation name (without the
// form of an overload); every QueryInterface ends in AnswerQueryInterface.
std::vector<std::string> ServicesNamed(std::string operation) {
  if (operation == "AnswerQueryInterface") operation = "QueryInterface";
  std::vector<std::string> found;
  for (std::string const& service : QORSimFaults::Services()) {
    std::string const base = service.substr(0, service.find('('));
    std::string const unqualified = base.substr(base.rfind(':') == std::string::npos ? 0 : base.rfind(':') + 1);
    if (unqualified == operation) found.push_back(service);
  }
  return found;
}

// What FailCall does to a service's outputs is what its header says: its
// numbers as the registry's statement, object out pointers written (null),
// lists and handles left (which "unchanged" and "written" both allow).
TEST_F(PublishedContractTest, TheSimulatedHostFailsAsEachHeaderSays) {
  std::vector<std::string> disagreements;
  int compared = 0;
  for (Header const& header : PublishedHeaders()) {
    for (Operation const& operation : header.operations) {
      std::map<std::string, std::string> const said = FailureStatements(operation.comment);
      for (std::string const& service : ServicesNamed(operation.name)) {
        std::string const registry = WordOf(QORSimFaults::AfterFailure(service.c_str()));
        for (Output const& output : operation.outputs) {
          auto const found = said.find(output.name);
          if (found == said.end()) continue;  // reported by the first test
          std::string const& word = found->second;
          bool agrees = true;
          switch (output.kind) {
            case OutputKind::Number: agrees = word == registry; break;
            case OutputKind::Object: agrees = word == "written"; break;
            case OutputKind::Container: agrees = word != "unspecified"; break;
          }
          ++compared;
          if (!agrees) {
            std::string disagreement = header.name;
            disagreement.append(": ").append(operation.name).append(": ").append(output.name).append(" is ");
            disagreement.append(word).append(", the simulated ").append(service).append(" answers ").append(registry);
            disagreements.push_back(std::move(disagreement));
          }
        }
      }
    }
  }
  EXPECT_GT(compared, 40) << "the registry was not matched to the headers";
  EXPECT_TRUE(disagreements.empty()) << ::testing::PrintToString(disagreements);
}

// A host may raise its error from any service but those its header declares
// noexcept; the simulated host refuses to raise from exactly those. A
// service whose name carries its class is that class's header's alone; one
// that answers for several forms raises from none when one form is noexcept.
TEST_F(PublishedContractTest, TheSimulatedHostRaisesWhereTheHeadersAllowIt) {
  std::map<std::string, bool> raisesNothing;  // by service
  for (Header const& header : PublishedHeaders()) {
    for (Operation const& operation : header.operations) {
      for (std::string const& service : ServicesNamed(operation.name)) {
        auto const qualified = service.find("::");
        if (qualified != std::string::npos && service.substr(0, qualified) + ".h" != header.name) continue;
        raisesNothing[service] = raisesNothing[service] || operation.raisesNothing;
      }
    }
  }
  std::vector<std::string> disagreements;
  for (auto const& [service, noexceptDeclared] : raisesNothing) {
    if (QORSimFaults::MayRaise(service.c_str()) == !noexceptDeclared) continue;
    disagreements.push_back(service + (noexceptDeclared ? " is" : " is not") + " declared noexcept");
  }
  EXPECT_GT(raisesNothing.size(), 40U) << "the registry was not matched to the headers";
  EXPECT_TRUE(disagreements.empty()) << ::testing::PrintToString(disagreements);
}

}  // namespace
