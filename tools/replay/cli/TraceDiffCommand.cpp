/*
 * Compares two traces from the command line and turns the outcome into an exit status.
 * RunTraceDiff opens both inputs before anything is compared, then hands them to ReportTraceDiff,
 * where FirstDifference works on the two line readers. A fault of the input travels as a
 * TraceInputError and ends as one line on the error stream. Size bounds are enforced while
 * reading, so the reader buffers about one line and one block, not the whole trace.
 */
#include "TraceDiffCommand.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <ostream>
#include <system_error>

#include "JsonText.h"
#include "Platform.h"
#include "ReplayCommand.h"
#include "ScenarioError.h"

namespace replay {

namespace {

// Takes the line's number, counted from 1. The other throws here pass 0, since their failure
// belongs to no single line.
[[noreturn]] void TooLong(std::size_t number) {
  throw TraceInputError(number, 1, "a line longer than " + std::to_string(kMaxTraceLineBytes >> 20) + " MiB");
}

[[noreturn]] void TooLarge() {
  throw TraceInputError(0, 0, "the trace is larger than " + std::to_string(kMaxTraceBytes >> 30) + " GiB");
}

std::string NameOf(std::string const& path) { return path == kStandardInput ? std::string("(standard input)") : path; }

}  // namespace

struct FileTraceLines::Impl {
  platform::InputFile file;
  std::string pending;
  std::size_t start = 0;  // of the next line in `pending`
  std::size_t total = 0;
  std::size_t read = 0;  // lines given
  bool end = false;
};

FileTraceLines::FileTraceLines(std::string const& path) : _impl(std::make_unique<Impl>()) {
  if (path == kStandardInput) {
    static_cast<void>(_impl->file.OpenStandardInput());  // never fails: it only takes the descriptor
    return;
  }
  if (platform::Failure const failure = _impl->file.Open(path)) {
    throw TraceInputError(0, 0, "cannot read the trace: " + failure.why);
  }
  // A regular file tells its size: one too large is refused before a byte of
  // it is read (reading still stops at the bound, should it grow).
  std::error_code error;
  // With an error code this call reports failure without throwing. When the size cannot be told,
  // the bound is left to the running total in Next.
  std::uintmax_t const size = std::filesystem::file_size(std::filesystem::u8path(path), error);
  if (!error && size > kMaxTraceBytes) TooLarge();
}

FileTraceLines::~FileTraceLines() = default;

bool FileTraceLines::Next(std::string& line) {
  Impl& in = *_impl;
  // Bytes before this position are known to hold no newline, so a line that arrives in many pieces
  // is not searched again from its start.
  std::size_t scanned = in.start;
  for (;;) {
    std::size_t const newline = in.pending.find('\n', scanned);
    if (newline != std::string::npos) {
      ++in.read;
      // The newline is not counted: a line of exactly kMaxTraceLineBytes passes.
      if (newline - in.start > kMaxTraceLineBytes) TooLong(in.read);
      line.assign(in.pending, in.start, newline - in.start);
      in.start = newline + 1;
      return true;
    }
    // Stops an unfinished line before more is read, which keeps the buffer within the line bound
    // plus one block. The line is not counted yet, hence the one added.
    if (in.pending.size() - in.start > kMaxTraceLineBytes) TooLong(in.read + 1);
    // A last line without a newline still counts: "a\nb" gives "a", "b", then false, while "a\n"
    // gives "a", then false.
    if (in.end) {
      if (in.start == in.pending.size()) return false;
      ++in.read;
      line.assign(in.pending, in.start, std::string::npos);
      in.start = in.pending.size();
      return true;
    }
    // Keeps only the line being read.
    in.pending.erase(0, in.start);
    in.start = 0;
    scanned = in.pending.size();
    char buffer[65536];
    std::size_t got = 0;
    if (platform::Failure const failure = in.file.Read(buffer, sizeof buffer, got)) {
      throw TraceInputError(0, 0, "cannot read the trace: " + failure.why);
    }
    in.total += got;
    if (in.total > kMaxTraceBytes) TooLarge();
    // A read of zero bytes marks the end; the loop then goes round once more to hand out what is
    // left.
    in.end = got == 0;
    in.pending.append(buffer, got);
  }
}

int RunTraceDiff(std::string const& first, std::string const& second, std::ostream& out, std::ostream& err) {
  std::string const names[2] = {NameOf(first), NameOf(second)};
  if (first == kStandardInput && second == kStandardInput) {
    err << kErrorPrefix << "error: standard input (-) can be one of the traces, not both\n";
    return kExitBadInput;
  }
  std::string const* const paths[2] = {&first, &second};
  std::unique_ptr<FileTraceLines> files[2];
  for (std::size_t i = 0; i < 2; ++i) {
    try {
      files[i] = std::make_unique<FileTraceLines>(*paths[i]);
    } catch (TraceInputError const& error) {
      err << error.Describe(names[i]) << "\n";
      return kExitBadInput;
    } catch (std::exception const& error) {
      err << kErrorPrefix << "error: the diff failed: " << OneLine(error.what()) << "\n";
      return kExitInternalFailure;
    }
  }
  return ReportTraceDiff(*files[0], *files[1], names[0], names[1], out, err);
}

int ReportTraceDiff(TraceLines& first, TraceLines& second, std::string const& firstName, std::string const& secondName,
                    std::ostream& out, std::ostream& err) {
  std::string const* const names[2] = {&firstName, &secondName};
  try {
    std::size_t lines = 0;
    std::optional<TraceDifference> const difference = FirstDifference(first, second, &lines);
    if (!difference) {
      out << kErrorPrefix << OneLine(firstName) << " and " << OneLine(secondName) << " are the same (" << lines
          << " steps)\n";
      return kExitOk;
    }
    out << kErrorPrefix << "the traces part at " << DescribeDifference(*difference, firstName, secondName) << "\n";
    return kExitFailure;
  } catch (TraceInputError const& error) {
    // The error carries the index of the trace it came from, which picks the name to print.
    err << error.Describe(*names[error.Trace()]) << "\n";
    return kExitBadInput;
  } catch (std::bad_alloc const&) {
    // This handler and the next fall through to the last return, so a failure of the diff is not
    // mistaken for traces that part.
    err << kErrorPrefix << "error: the diff failed: out of memory\n";
  } catch (std::exception const& error) {
    err << kErrorPrefix << "error: the diff failed: " << OneLine(error.what()) << "\n";
  }
  return kExitInternalFailure;
}

}  // namespace replay
