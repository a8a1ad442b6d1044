// The published host headers as the tests read them, and the table of the
// host services the library calls: one reader of host/include for every test
// that holds the headers, the simulated host and the table to each other.
#pragma once

#include <map>
#include <string>
#include <vector>

enum class QORPublishedOutputKind { Number, Object, Container };

struct QORPublishedOutput {
  std::string name;
  QORPublishedOutputKind kind;
};

// One operation a published header declares.
struct QORPublishedOperation {
  std::string header;
  std::string name;
  std::string returned;  // the result type, without attributes and storage words
  std::vector<QORPublishedOutput> outputs;
  std::string comment;  // its doc comment, one line
  bool hostDefined;     // declared without a body: the host defines it
  bool raisesNothing;   // declared noexcept
};

struct QORPublishedHeader {
  std::string name;
  std::string fileComment;
  std::vector<QORPublishedOperation> operations;
};

// Every header of host/include, read once.
std::vector<QORPublishedHeader> const& QORPublishedHeaders();

// What an operation's parameter list writes for its caller: a non-const
// reference, an out pointer to an object, or a pointer to a number or a
// point. Texts (char**) and untyped buffers (void*) are inputs.
std::vector<QORPublishedOutput> QORPublishedOutputsOf(std::string const& parameters);

// The statement "On failure:" of a comment, for each output it names:
// written, unchanged or unspecified. Groups are separated by ';', each naming
// its outputs in backquotes before its word.
std::map<std::string, std::string> QORFailureStatements(std::string const& comment);

// One row of the host services' table (QORHostServices.def).
struct QORHostServiceRow {
  std::string id;
  std::string name;
  std::string kind;    // Status, Value, Object
  std::string after;   // Unchanged, Written, Unspecified
  std::string raises;  // MayRaise, Never
  std::string caller;  // Agent, Services, Both, None
  std::vector<std::string> inputs;
  std::vector<std::string> outputs;
};

std::vector<QORHostServiceRow> const& QORHostServiceTable();

// The table's services under a header's operation name: the name itself,
// without the form of an overload or the class that qualifies it. Every
// QueryInterface of the headers ends in AnswerQueryInterface, which answers
// under QueryInterface's name.
std::vector<std::string> QORServicesNamed(std::string const& operation);
