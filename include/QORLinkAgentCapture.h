/// \file
/// QORLinkAgentCapture: a record of what the host answered a link agent, for
/// a host team to send when a user reports a link drawn wrong, and for
/// tolvarin-replay to replay.
///
/// Attached to an agent, the capture keeps each public call the agent
/// receives (construction, SetOrigin, SetStraightRouteMode, ResetAgent,
/// UpdateRepresentedRoute, PrecheckPath, CheckPath, DecodeNotification, the
/// rubber band's read operations, destruction) and, inside each, every host
/// call it makes, those that cannot fail too: the values passed, the values
/// the host left, the status, and the host's error when one is raised
/// through the call. Objects are named by ids given when the capture is
/// written, in the order the file first names them.
/// It holds what the agent saw of the host and nothing more: coordinates,
/// settings, statuses; no object's content beyond what the agent asked for.
///
/// Threading: the capture and the agents it records are used on the host's
/// user-interface thread only; nothing is locked.
#pragma once

#include <cstddef>
#include <cstdint>

#include "QORStatus.h"
#include "TolvarinExport.h"

class QORRFLPLMLinkAgentObject;
class QORLinkAgentCaptureAccess;

/// A recorder of link agents' public calls and of the host's answers inside
/// them: a flight recorder that keeps the last N calls, or a whole recording.
///
/// Without a capture an agent records nothing and pays one test of a pointer
/// per host call. With one, a call is recorded into room reserved when the
/// capture is made: once each kept call has been used, recording allocates
/// nothing (a call with more host calls than its room grows that room once).
class TOLVARIN_API QORLinkAgentCapture {
 public:
  /// Keeps the last `events` public calls (0 keeps every call), with room for
  /// `recordsPerEvent` records in each (a host call takes one to a few; a
  /// long route's coordinates, more).
  explicit QORLinkAgentCapture(std::size_t events = 0, std::size_t recordsPerEvent = 256);
  /// Detaches every agent still attached.
  ~QORLinkAgentCapture();
  QORLinkAgentCapture(QORLinkAgentCapture const&) = delete;
  QORLinkAgentCapture& operator=(QORLinkAgentCapture const&) = delete;

  /// Records `agent` from its next public call on; an agent attached to
  /// another capture moves to this one. Its construction is not in the
  /// record: to have it, make the agent while a Recording lives.
  void Attach(QORRFLPLMLinkAgentObject& agent) noexcept;
  /// Stops recording `agent`; what was recorded stays.
  void Detach(QORRFLPLMLinkAgentObject& agent) noexcept;

  /// While one lives, every link agent constructed is attached to the capture
  /// from its construction on. One at a time: a new one replaces the one
  /// before until it ends.
  class TOLVARIN_API Recording {
   public:
    /// Attaches the agents constructed from now on to `capture`.
    explicit Recording(QORLinkAgentCapture& capture) noexcept;
    /// Agents constructed from now on are attached to what was set before.
    ~Recording();
    Recording(Recording const&) = delete;
    Recording& operator=(Recording const&) = delete;

   private:
    QORLinkAgentCapture* _previous;
  };

  /// The public calls kept: at most the number given at construction.
  std::size_t KeptEvents() const noexcept;
  /// The public calls recorded since the capture was made or cleared,
  /// including those the ring no longer keeps.
  std::uint64_t RecordedEvents() const noexcept;
  /// Forgets every kept call; the object ids start over. Attached agents
  /// stay attached.
  void Clear() noexcept;

  /// Writes the kept calls to the file `path` as JSON Lines (the capture
  /// format, docs/capture-format.md), replacing what the file held.
  /// \return S_OK; E_INVALIDARG for a null path; E_FAIL when the file cannot
  ///         be written (what it held before may then be lost).
  HRESULT WriteJsonLines(char const* path) const;
  /// The same text, handed to `write` in pieces in order, with `context`:
  /// for a host that writes files its own way.
  /// \return S_OK; E_INVALIDARG for a null `write`; E_OUTOFMEMORY when there
  ///         is no room for the text (`write` is then not called).
  HRESULT WriteJsonLines(void (*write)(char const* text, std::size_t size, void* context), void* context) const;

 private:
  friend class QORLinkAgentCaptureAccess;  // the agent's recording, inside the library
  struct Impl;
  Impl* _impl;
};
