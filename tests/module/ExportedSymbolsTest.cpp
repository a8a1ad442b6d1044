// The library's interface: every symbol it exports belongs to one of its
// exported classes or is its marker function.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <cxxabi.h>
#endif

#include "QORTestFixture.h"

namespace {

// The classes the library exports, whole: members, vtables, VTTs and type
// information.
char const* const kExportedClasses[] = {
    "QORRFLPLMLinkAgentObject",
    "QORRFLDifViewServices",
    "QORRFLMetadataFrameServices",
    "QORLinkAgentCapture",
};

// Matched as whole demangled names. A C++ function demangles with its parameter list, while one
// with C linkage keeps the bare name, so both spellings are listed.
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

// One export under both of its names: the toolchain rules look at the mangled one, the class and
// function rules at the demangled one. For a name that does not demangle the two are equal.
struct Symbol {
  std::string mangled;
  std::string demangled;
};

bool StartsWith(std::string const& text, std::string const& prefix) {
  // compare() cuts the length to what the text has, so a text shorter than the prefix is unequal
  // and nothing is thrown.
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Strips one leading thunk description, so that a thunk is judged by the function it leads to:
// "virtual thunk to X::IsA() const" becomes "X::IsA() const".
std::string WithoutThunkPrefix(std::string const& symbol) {
  for (char const* prefix : {"virtual thunk to ", "non-virtual thunk to ", "covariant return thunk to "}) {
    if (StartsWith(symbol, prefix)) return symbol.substr(std::string(prefix).size());
  }
  return symbol;
}

bool BelongsToAnExportedClass(std::string const& symbol) {
  std::string const name = WithoutThunkPrefix(symbol);
  for (std::string const cls : kExportedClasses) {
    // The "::" is part of the match, which keeps out classes whose names merely begin alike:
    // "QORRFLPLMLinkAgentObjectHelper::Run()" does not start with "QORRFLPLMLinkAgentObject::".
    if (StartsWith(name, cls + "::")) return true;
    for (char const* kind : {"vtable for ", "VTT for ", "typeinfo for ", "typeinfo name for "}) {
      if (name == kind + cls) return true;
    }
    // A construction vtable is named "Base-in-Derived" and belongs to the derived class, so the
    // end of the name decides, not the base after "for". The 4 is the length of "-in-"; the size
    // test comes first so that the subtraction cannot wrap below zero.
    if (StartsWith(name, "construction vtable for ") && name.size() > cls.size() + 4 &&
        name.compare(name.size() - cls.size() - 4, std::string::npos, "-in-" + cls) == 0) {
      return true;
    }
  }
  return false;
}

// One matching rule is enough. Functions and toolchain symbols must match whole, so "_end" does
// not admit a longer name starting with it; the manglings match as prefixes.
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

#ifdef _WIN32
// The names in the export directory of the DLL at `path`, read from the file
// as a PE32+ image lays them out; empty when the file is not one.
std::vector<std::string> PeExportNames(char const* path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<unsigned char> const image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // Reads a little-endian number, so the bytes 4D 5A give 0x5a4d. A read that would pass the end
  // of the image gives 0, and the bounds test subtracts instead of adding so that a huge offset
  // cannot overflow it. A file that did not open leaves an empty image, which then fails the
  // signature test below.
  auto const read = [&image](std::size_t at, std::size_t size) -> std::uint64_t {
    if (at > image.size() || size > image.size() - at) return 0;
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::uint64_t{image[at + i]} << (8 * i);
    return value;
  };
  // The DOS header keeps the offset of the PE signature at 0x3c; the two numbers compared next are
  // "MZ" and "PE" followed by two zero bytes.
  std::size_t const pe = read(0x3c, 4);
  if (read(0, 2) != 0x5a4d || read(pe, 4) != 0x4550) return {};
  std::size_t const sections = read(pe + 6, 2);
  // The optional header follows the 4-byte signature and the 20-byte file header. Its size is read
  // rather than assumed, because the section table starts right after it.
  std::size_t const optional = pe + 24;
  std::size_t const optionalSize = read(pe + 20, 2);
  if (read(optional, 2) != 0x20b) return {};  // PE32+
  // In PE32+ the data directories start 112 bytes into the optional header, and the first of them
  // is the export table.
  std::uint64_t const exportRva = read(optional + 112, 4);
  // A virtual address to a file offset, through the section that holds it.
  auto const offset = [&](std::uint64_t rva) -> std::size_t {
    for (std::size_t i = 0; i < sections; ++i) {
      std::size_t const header = optional + optionalSize + 40 * i;
      std::uint64_t const start = read(header + 12, 4);
      // This is the size of the section's data in the file, so an address in a part that exists
      // only in memory is not found.
      std::uint64_t const size = read(header + 16, 4);
      // With a section at address 0x1000 whose data starts at file offset 0x400, address 0x1010
      // becomes offset 0x410.
      if (rva >= start && rva < start + size) return static_cast<std::size_t>(rva - start + read(header + 20, 4));
    }
    // Stands for "not found": a read from here on gives 0, so an export directory that cannot be
    // located yields a count of 0 and no names.
    return image.size();
  };
  std::size_t const directory = offset(exportRva);
  // The count of names and the address of the name table; an export that has just an ordinal does
  // not appear in either.
  std::size_t const count = read(directory + 24, 4);
  std::size_t const names = offset(read(directory + 32, 4));
  std::vector<std::string> result;
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t const name = offset(read(names + 4 * i, 4));
    // One name outside the file drops the whole list, so the caller sees an empty result and not a
    // partial one.
    if (name >= image.size()) return {};
    std::size_t end = name;
    while (end < image.size() && image[end] != 0) ++end;
    result.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(name),
                        image.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return result;
}

std::string Demangled(std::string const& mangled) {
  int status = 0;
  // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter.
  std::unique_ptr<char, void (*)(void*)> text(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                              std::free);
  return status == 0 && text ? std::string(text.get()) : mangled;
}

// What the DLL's export table lists.
std::vector<Symbol> ExportedSymbols() {
  std::vector<Symbol> symbols;
  for (std::string const& name : PeExportNames(TOLVARIN_LIBRARY_PATH)) symbols.push_back({name, Demangled(name)});
  return symbols;
}
#else
// The names of the library's defined dynamic symbols, in symbol-table order.
std::vector<std::string> DefinedDynamicSymbols(char const* options) {
  // Both runs of nm must list the symbols in the same order, because ExportedSymbols pairs them by
  // position; --no-sort keeps the order of the table, where sorting could differ between mangled
  // and demangled names.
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
    // The name is everything after the second space, since demangled names contain spaces
    // themselves. A line without two spaces is skipped; with no space at all, npos + 1 wraps to 0
    // and the second search fails too.
    if (typeEnd == std::string::npos) continue;
    names.push_back(text.substr(typeEnd + 1));
  }
  return names;
}

std::vector<Symbol> ExportedSymbols() {
  std::vector<std::string> const mangled = DefinedDynamicSymbols("");
  std::vector<std::string> const demangled = DefinedDynamicSymbols("-C");
  std::vector<Symbol> symbols;
  // Lists of different lengths cannot be paired, and the empty result makes the test fail at its
  // first assertion.
  if (mangled.size() != demangled.size()) return symbols;
  for (std::size_t i = 0; i < mangled.size(); ++i) symbols.push_back({mangled[i], demangled[i]});
  return symbols;
}
#endif

using ExportedSymbolsTest = QORHostTest;

TEST_F(ExportedSymbolsTest, OnlyTheExportedClassesAndTheMarkerAreVisible) {
  std::vector<Symbol> const symbols = ExportedSymbols();
  // An empty list would pass the loop below without checking anything.
  ASSERT_FALSE(symbols.empty()) << "no exported symbols read from " << TOLVARIN_LIBRARY_PATH;
  bool marker = false;
  bool agent = false;
  for (Symbol const& symbol : symbols) {
    EXPECT_TRUE(IsAllowed(symbol)) << "unexpected export: " << symbol.demangled << " (" << symbol.mangled << ")";
    // Finding the marker and the agent's vtable shows that the list really came from this library
    // and that its exports are still there. The prefix accepts either spelling of the marker.
    marker = marker || StartsWith(symbol.demangled, "BRUNNICK_WYV2_INTERNAL_Tolvarin");
    agent = agent || symbol.demangled == "vtable for QORRFLPLMLinkAgentObject";
  }
  EXPECT_TRUE(marker);
  EXPECT_TRUE(agent);
}

// Tries the rules on fixed names, so that a rule grown too wide or too narrow shows up whatever
// the library currently exports.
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
  // Near misses: a longer class name, the vtable of a class that is not listed, a template
  // instantiation and a function in an unnamed namespace.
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
