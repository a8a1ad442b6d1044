// The contract the published host headers write down, read from the headers
// themselves: every output of every operation the host defines says what a
// failure leaves in it, every text or object returned says how long it
// lives, every header says on which thread it may be used, and the simulated
// host answers a failure as the header says.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "QORPublishedHeaders.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"

namespace {

using Operation = QORPublishedOperation;
using Header = QORPublishedHeader;
using Output = QORPublishedOutput;
using OutputKind = QORPublishedOutputKind;

// The operations the host defines, by header: those declared without a body.
std::vector<Header> PublishedHeaders() {
  std::vector<Header> headers = QORPublishedHeaders();
  for (Header& header : headers) {
    auto const inline_ = [](Operation const& operation) { return !operation.hostDefined; };
    header.operations.erase(std::remove_if(header.operations.begin(), header.operations.end(), inline_),
                            header.operations.end());
  }
  return headers;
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
      std::map<std::string, std::string> const said = QORFailureStatements(operation.comment);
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
  std::map<std::string, std::string> const said = QORFailureStatements(
      "Writes x. On failure: `x`, `y` unchanged; `*slot` written (null, never garbage); `ids` unspecified. The "
      "caller `z` unchanged.");
  std::map<std::string, std::string> const expected{
      {"x", "unchanged"}, {"y", "unchanged"}, {"slot", "written"}, {"ids", "unspecified"}};
  EXPECT_EQ(said, expected);
  std::vector<Output> const outputs = QORPublishedOutputsOf(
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
      // Any other pointer or reference counts as an object, except untyped pointers and the
      // results of operators.
      bool const object = !text && !type.empty() && (type.back() == '*' || type.back() == '&') &&
                          type.rfind("void", 0) != 0 && type.find("operator") == std::string::npos;
      if (!text && !object) continue;
      std::string const& comment = operation.comment;
      // A text has to say how long it stays valid. For an object, a word about its reference or
      // about its lifetime will do.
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
    case QORSimAfterFailure::NoFailure: return "no failure";
  }
  return "?";
}

// What FailCall does to a service's outputs is what its header says: its
// numbers as the registry's statement, object out pointers written (null),
// lists and handles left (which "unchanged" and "written" both allow).
TEST_F(PublishedContractTest, TheSimulatedHostFailsAsEachHeaderSays) {
  std::vector<std::string> disagreements;
  int compared = 0;
  for (Header const& header : PublishedHeaders()) {
    for (Operation const& operation : header.operations) {
      std::map<std::string, std::string> const said = QORFailureStatements(operation.comment);
      for (std::string const& service : QORServicesNamed(operation.name)) {
        // A service named with its class is that class's header's alone.
        auto const qualified = service.find("::");
        if (qualified != std::string::npos && service.substr(0, qualified) + ".h" != header.name) continue;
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
      for (std::string const& service : QORServicesNamed(operation.name)) {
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

namespace {

bool IsStatusType(std::string const& type) { return type == "HRESULT" || type == "int"; }
bool IsTextType(std::string const& type) { return type == "char const*" || type == "char const *"; }
bool IsObjectType(std::string const& type) {
  return type.find('*') != std::string::npos || type.find("_var") != std::string::npos;
}

// Every row of the host services' table names an operation the headers
// declare, and its kind is what that operation returns: a status (an
// HRESULT or an int code), an object, a value (no HRESULT, no object; a
// text is a value), or nothing (void, or a constructor). A row with a misspelt name or the
// wrong kind would have the simulated host answer, and the agent's record
// read, a call that does not exist or a result of another sort.
class HostServiceTableTest : public QORHostTest {};

TEST_F(HostServiceTableTest, EveryRowIsAnOperationOfTheHeadersOfItsKind) {
  std::map<std::string, std::vector<std::string>> returnedByService;
  for (QORPublishedHeader const& header : QORPublishedHeaders()) {
    for (QORPublishedOperation const& operation : header.operations) {
      for (std::string const& service : QORServicesNamed(operation.name)) {
        returnedByService[service].push_back(operation.returned);
      }
    }
  }
  std::vector<std::string> wrong;
  for (QORHostServiceRow const& row : QORHostServiceTable()) {
    auto const found = returnedByService.find(row.name);
    if (found == returnedByService.end()) {
      wrong.push_back(row.name + ": declared by no header");
      continue;
    }
    bool const fits = std::any_of(found->second.begin(), found->second.end(), [&row](std::string const& type) {
      if (row.kind == "Status") return IsStatusType(type);
      if (row.kind == "Object") return IsObjectType(type) && !IsTextType(type);
      if (row.kind == "Void") return type == "void" || type.empty();  // a setter, or a constructor
      return (IsTextType(type) || !IsObjectType(type)) && type != "void" && type != "HRESULT";
    });
    if (!fits) wrong.push_back(row.name + ": " + row.kind + ", the headers return " + found->second.front());
  }
  EXPECT_TRUE(wrong.empty()) << ::testing::PrintToString(wrong);
}

// The simulated host's registry is the table: the same services, in the
// same order, answering with the table's plain outputs.
TEST_F(HostServiceTableTest, TheSimulatedHostAnswersTheTablesServices) {
  std::vector<std::string> names;
  for (QORHostServiceRow const& row : QORHostServiceTable()) {
    names.push_back(row.name);
    std::vector<std::string> plain;
    for (std::string const& output : row.outputs) {
      if (output.front() != '@' && output.find("[]") == std::string::npos) plain.push_back(output);
    }
    EXPECT_EQ(QORSimFaults::Outputs(row.name.c_str()), plain) << row.name;
  }
  EXPECT_EQ(QORSimFaults::Services(), names);
}

}  // namespace
