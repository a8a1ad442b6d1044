// The library's interface: every symbol it exports belongs to one of its
// exported classes or is its marker function.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "QORTestFixture.h"

namespace {

// The classes the library exports, whole: members, vtables, VTTs and type
// information.
char const* const kExportedClasses[] = {
    "QORRFLPLMLinkAgentObject",
    "QORRFLDifViewServices",
    "QORRFLMetadataFrameServices",
};

char const* const kExportedFunctions[] = {
    "BRUNNICK_WYV2_INTERNAL_Tolvarin()",
    "BRUNNICK_WYV2_INTERNAL_Tolvarin",
};

// Symbols the toolchain adds to every shared library.
char const* const kToolchainSymbols[] = {"_init", "_fini", "__bss_start", "_edata", "_end"};
// By their mangled names: the standard library's own templates, which its
// headers give default visibility (an unoptimised build keeps instantiations
// out of line), and the type information of function types that clang's
// function sanitizer emits.
char const* const kToolchainManglings[] = {"_ZSt",  "_ZNSt",  "_ZNKSt",     "_ZN9__gnu_cxx", "_ZNK9__gnu_cxx", "_ZTIF",
                                           "_ZTSF", "__asan", "__odr_asan", "__ubsan",       "__sancov"};

struct Symbol {
  std::string mangled;
  std::string demangled;
};

bool StartsWith(std::string const& text, std::string const& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string WithoutThunkPrefix(std::string const& symbol) {
  for (char const* prefix : {"virtual thunk to ", "non-virtual thunk to ", "covariant return thunk to "}) {
    if (StartsWith(symbol, prefix)) return symbol.substr(std::string(prefix).size());
  }
  return symbol;
}

bool BelongsToAnExportedClass(std::string const& symbol) {
  std::string const name = WithoutThunkPrefix(symbol);
  for (std::string const cls : kExportedClasses) {
    if (StartsWith(name, cls + "::")) return true;
    for (char const* kind : {"vtable for ", "VTT for ", "typeinfo for ", "typeinfo name for "}) {
      if (name == kind + cls) return true;
    }
    if (StartsWith(name, "construction vtable for ") && name.size() > cls.size() + 4 &&
        name.compare(name.size() - cls.size() - 4, std::string::npos, "-in-" + cls) == 0) {
      return true;
    }
  }
  return false;
}

bool IsAllowed(Symbol const& symbol) {
  for (char const* function : kExportedFunctions) {
    if (symbol.demangled == function) return true;
  }
  for (char const* toolchain : kToolchainSymbols) {
    if (symbol.mangled == toolchain) return true;
  }
  for (char const* prefix : kToolchainManglings) {
    if (StartsWith(symbol.mangled, prefix)) return true;
  }
  return BelongsToAnExportedClass(symbol.demangled);
}

// The names of the library's defined dynamic symbols, in symbol-table order.
std::vector<std::string> DefinedDynamicSymbols(char const* options) {
  std::string const command =
      std::string("nm -D --defined-only --no-sort ") + options + " '" + TOLVARIN_LIBRARY_PATH + "'";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::vector<std::string> names;
  if (!pipe) return names;
  char line[4096];
  while (std::fgets(line, sizeof line, pipe.get()) != nullptr) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    // "<address> <type> <name>"
    std::size_t const typeEnd = text.find(' ', text.find(' ') + 1);
    if (typeEnd == std::string::npos) continue;
    names.push_back(text.substr(typeEnd + 1));
  }
  return names;
}

std::vector<Symbol> ExportedSymbols() {
  std::vector<std::string> const mangled = DefinedDynamicSymbols("");
  std::vector<std::string> const demangled = DefinedDynamicSymbols("-C");
  std::vector<Symbol> symbols;
  if (mangled.size() != demangled.size()) return symbols;
  for (std::size_t i = 0; i < mangled.size(); ++i) symbols.push_back({mangled[i], demangled[i]});
  return symbols;
}

using ExportedSymbolsTest = QORHostTest;

TEST_F(ExportedSymbolsTest, OnlyTheExportedClassesAndTheMarkerAreVisible) {
  std::vector<Symbol> const symbols = ExportedSymbols();
  ASSERT_FALSE(symbols.empty()) << "nm gave nothing for " << TOLVARIN_LIBRARY_PATH;
  bool marker = false;
  bool agent = false;
  for (Symbol const& symbol : symbols) {
    EXPECT_TRUE(IsAllowed(symbol)) << "unexpected export: " << symbol.demangled << " (" << symbol.mangled << ")";
    marker = marker || StartsWith(symbol.demangled, "BRUNNICK_WYV2_INTERNAL_Tolvarin");
    agent = agent || symbol.demangled == "vtable for QORRFLPLMLinkAgentObject";
  }
  EXPECT_TRUE(marker);
  EXPECT_TRUE(agent);
}

TEST_F(ExportedSymbolsTest, RulesTellMembersAndTypeInformationFromEverythingElse) {
  Symbol const allowed[] = {
      {"_ZN24QORRFLPLMLinkAgentObject10ResetAgentEv", "QORRFLPLMLinkAgentObject::ResetAgent()"},
      {"_ZTS24QORRFLPLMLinkAgentObject", "typeinfo name for QORRFLPLMLinkAgentObject"},
      {"_ZTv0_n56_NK24QORRFLPLMLinkAgentObject3IsAEv", "virtual thunk to QORRFLPLMLinkAgentObject::IsA() const"},
      {"_ZTC24QORRFLPLMLinkAgentObject0_19QORPathElementAgent",
       "construction vtable for QORPathElementAgent-in-QORRFLPLMLinkAgentObject"},
      {"_Z31BRUNNICK_WYV2_INTERNAL_Tolvarinv", "BRUNNICK_WYV2_INTERNAL_Tolvarin()"},
      {"_ZSt8isfinited", "std::isfinite(double)"},
      {"_end", "_end"},
  };
  Symbol const refused[] = {
      {"_ZN30QORRFLPLMLinkAgentObjectHelper3RunEv", "QORRFLPLMLinkAgentObjectHelper::Run()"},
      {"_ZTV25QORPolylinePreviewWrapper", "vtable for QORPolylinePreviewWrapper"},
      {"_ZN9QORHandleI11QORIDifPortED1Ev", "QORHandle<QORIDifPort>::~QORHandle()"},
      {"_ZN12_GLOBAL__N_110NewPreviewEP14QORBaseUnknowni", "(anonymous namespace)::NewPreview(QORBaseUnknown*, int)"},
  };
  for (Symbol const& symbol : allowed) EXPECT_TRUE(IsAllowed(symbol)) << symbol.demangled;
  for (Symbol const& symbol : refused) EXPECT_FALSE(IsAllowed(symbol)) << symbol.demangled;
}

}  // namespace
