/// \file
/// The host's dialog framework: commands, notifications, picked paths and the
/// dialog agents that a command's dialog engine drives.
///
/// Threading: the host's user-interface thread only, as for every host object
/// and service (QORBaseUnknown.h).
#pragma once

#include <cstdint>
#include <vector>

#include "QORBaseUnknown.h"
#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORString.h"

/// A notification sent to a dialog agent; it carries the event objects of one
/// user interaction (a 2D indication, a mouse event...). A dialog agent
/// reaches them through QORCommand::SendObject.
class QOR_HOST_API QORNotification : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORNotification)

 public:
  QORNotification() = default;
  /// Adds an event object; the notification keeps a reference on it.
  void AddEvent(QORBaseUnknown_var const& event);
  /// The event objects, in the order they were added; the reference is
  /// valid while the notification lives and gets no event.
  std::vector<QORBaseUnknown_var> const& GetEvents() const noexcept;

 private:
  std::vector<QORBaseUnknown_var> _events;
};

/// A host command: the owner of the dialog agents that drive one user
/// interaction, such as drawing a link.
class QOR_HOST_API QORCommand : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORCommand)

 public:
  /// The first event object of class `className` (IsAKindOf) that
  /// `notification` carries, or null. The object comes with one reference,
  /// whatever its class: the caller releases it.
  virtual QORBaseUnknown* SendObject(char const* className, QORNotification* notification);
};

/// A picked path: the chain of objects from the root of the model down to the
/// object under the pointer (the leaf).
class QOR_HOST_API QORPathElement : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORPathElement)

 public:
  QORPathElement() = default;
  /// Builds a path from its elements, root first.
  explicit QORPathElement(std::vector<QORBaseUnknown_var> elements);

  /// Puts the walk cursor on the leaf.
  virtual void InitToLeafElement();
  /// The element at the cursor, then moves the cursor one step towards the
  /// root; null once the root has been passed. No reference is taken.
  virtual QORBaseUnknown* NextFatherElement();
  /// The path from the root down to the element nearest the leaf that is a
  /// kind of `className`, with one reference for the caller; null when no
  /// element is.
  virtual QORPathElement* GetSubPath(char const* className);

  /// The elements, root first; the reference is valid while the path lives
  /// and gets no element.
  std::vector<QORBaseUnknown_var> const& GetElements() const noexcept;
  /// Appends an element below the current leaf; it becomes the new leaf.
  void AddElement(QORBaseUnknown_var const& element);

 private:
  std::vector<QORBaseUnknown_var> _elements;
  int _cursor = -1;
};

/// A dialog agent: an object that a dialog engine hands notifications to.
class QOR_HOST_API QORDialogAgent : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORDialogAgent)

 public:
  /// An agent named `identifier`, with a `text` shown to the user (a null
  /// text is an empty one) and the engine's `behaviour` bits.
  QORDialogAgent(QORString const& identifier, char const* text, std::uint64_t behaviour);
  ~QORDialogAgent() override;

  /// The dialog engine's entry for one notification. The base counts it and
  /// returns GetDecodeResult(), which tells the engine that the base handled
  /// it; an agent that overrides this returns what the base returned.
  virtual void* DecodeNotification(QORCommand* command, QORNotification* notification);

  /// The identifier given at construction; valid while the agent lives.
  QORString const& GetIdentifier() const noexcept;
  /// The text given at construction; valid while the agent lives.
  QORString const& GetText() const noexcept;
  /// The behaviour bits given at construction.
  std::uint64_t GetBehaviour() const noexcept;
  /// The value the base DecodeNotification returns: the same for every call,
  /// different for every agent, valid while the agent lives. The engine only
  /// compares it; it is never read through.
  void* GetDecodeResult() noexcept;
  /// How many notifications the base DecodeNotification has handled.
  long GetDecodeCount() const noexcept;

 private:
  QORString _identifier;
  QORString _text;
  std::uint64_t _behaviour;
  long _decodeCount = 0;
};

/// A dialog agent whose value is a picked path. For each pointer event the
/// dialog engine first hands it the path picked under the pointer
/// (PrecheckPath), when there is an object under the pointer, and then the
/// event's notification (DecodeNotification). Both run on the host's
/// user-interface thread, one event after the other.
class QOR_HOST_API QORPathElementAgent : public QORDialogAgent {
  QOR_DECLARE_CLASS(QORPathElementAgent)

 public:
  /// As QORDialogAgent's constructor; the agent accepts paths.
  QORPathElementAgent(QORString const& identifier, char const* text, std::uint64_t behaviour);
  ~QORPathElementAgent() override;

  /// Filters the path picked under the pointer: the path itself when the agent
  /// accepts paths, null otherwise. No reference is taken or given: the
  /// engine holds the path for the call.
  virtual QORPathElement* PrecheckPath(QORPathElement* path);
  /// Checks a path about to be valuated: the path itself when the agent accepts
  /// paths, null otherwise. No reference is taken or given.
  virtual QORPathElement* CheckPath(QORPathElement* path, int value);

  /// Whether PrecheckPath and CheckPath accept paths (they do at first).
  void SetAcceptPaths(bool accept) noexcept;
  /// How many paths the base PrecheckPath has filtered.
  long GetPrecheckCount() const noexcept;
  /// How many paths the base CheckPath has checked.
  long GetCheckCount() const noexcept;

 private:
  bool _acceptPaths = true;
  long _precheckCount = 0;
  long _checkCount = 0;
};
