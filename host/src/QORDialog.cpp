// The dialog framework: notifications, commands, picked paths and the base
// dialog agents.
#include "QORDialog.h"

#include <utility>

#include "QORMetaClass.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimJournal.h"

// Finds events by class inside a notification, walks and cuts paths of picked elements, and gives
// agents simple answers to decoding and path checks. A notification collects events through
// AddEvent, and SendObject searches them in that order. A path runs from its root at index 0 to
// its leaf at the end, with a cursor that InitToLeafElement sets and NextFatherElement moves
// towards the root. Agents keep counts of their calls, which the getters expose. The operations
// hand their work as a lambda to a QORSimAnswered helper under the method's name, so code placed
// before that call runs whatever the helper answers.
QOR_IMPLEMENT_CLASS(QORNotification, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORCommand, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORPathElement, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORDialogAgent, QORBaseUnknown, "qorhost")
QOR_IMPLEMENT_CLASS(QORPathElementAgent, QORDialogAgent, "qorhost")

void QORNotification::AddEvent(QORBaseUnknown_var const& event) { _events.push_back(event); }
std::vector<QORBaseUnknown_var> const& QORNotification::GetEvents() const noexcept { return _events; }

// Returns the first event, in order of addition, whose class is or derives from className. The
// call is journaled before the null checks, so a request with null arguments is recorded too.
QORBaseUnknown* QORCommand::SendObject(char const* className, QORNotification* notification) {
  QORSimJournal::Call("SendObject", className);
  return QORSimAnsweredObject("SendObject", [&]() -> QORBaseUnknown* {
    if (className == nullptr || notification == nullptr) return nullptr;
    QORSimFaults::Unarmed const own;  // the host's own questions to the events
    for (QORBaseUnknown_var const& event : notification->GetEvents()) {
      if (!event) continue;
      if (event->IsAKindOf(className) == 1) {
        QORBaseUnknown* found = event.GetPointer();
        // The caller receives a reference of its own and must release it, since the notification
        // keeps the one it holds.
        found->AddRef();
        return found;
      }
    }
    return nullptr;
  });
}

QORPathElement::QORPathElement(std::vector<QORBaseUnknown_var> elements) : _elements(std::move(elements)) {}

std::vector<QORBaseUnknown_var> const& QORPathElement::GetElements() const noexcept { return _elements; }
void QORPathElement::AddElement(QORBaseUnknown_var const& element) { _elements.push_back(element); }

void QORPathElement::InitToLeafElement() {
  // An empty path gives -1, which makes the next NextFatherElement return null at once.
  QORSimAnsweredVoid("InitToLeafElement", [this] { _cursor = static_cast<int>(_elements.size()) - 1; });
}

// Returns the element under the cursor, then steps one towards the root. With three elements the
// cursor starts at 2, so the calls yield indexes 2, 1 and 0, then null. Unlike SendObject, it adds
// no reference to the returned element.
QORBaseUnknown* QORPathElement::NextFatherElement() {
  return QORSimAnsweredObject("NextFatherElement", [this]() -> QORBaseUnknown* {
    if (_cursor < 0 || _cursor >= static_cast<int>(_elements.size())) return nullptr;
    QORBaseUnknown* element = _elements[static_cast<std::size_t>(_cursor)].GetPointer();
    --_cursor;
    return element;
  });
}

QORPathElement* QORPathElement::GetSubPath(char const* className) {
  QORSimJournal::Call("GetSubPath", this, className);
  return QORSimAnsweredObject("GetSubPath", [&]() -> QORPathElement* {
    QORSimFaults::Unarmed const own;  // the host's own questions to the elements
    // Searches from the leaf, so the deepest match wins. The test comes before the decrement, so
    // index 0 is visited and the unsigned counter does not wrap inside the loop.
    for (std::size_t i = _elements.size(); i-- > 0;) {
      QORBaseUnknown_var const& element = _elements[i];
      if (element && element->IsAKindOf(className) == 1) {
        // The end iterator is exclusive, hence i + 1: in a path A, B, C with the match at B, i is
        // 1 and the copy holds A and B. The new path shares the elements and leaves this one
        // unchanged.
        std::vector<QORBaseUnknown_var> prefix(_elements.begin(),
                                               _elements.begin() + static_cast<std::ptrdiff_t>(i + 1));
        return new QORPathElement(std::move(prefix));
      }
    }
    return nullptr;
  });
}

QORDialogAgent::QORDialogAgent(QORString const& identifier, char const* text, std::uint64_t behaviour)
    : _identifier(identifier), _text(text), _behaviour(behaviour) {}

QORDialogAgent::~QORDialogAgent() = default;

QORString const& QORDialogAgent::GetIdentifier() const noexcept { return _identifier; }
QORString const& QORDialogAgent::GetText() const noexcept { return _text; }
std::uint64_t QORDialogAgent::GetBehaviour() const noexcept { return _behaviour; }
// The address of the agent's own counter: a value no other agent returns.
void* QORDialogAgent::GetDecodeResult() noexcept { return &_decodeCount; }
long QORDialogAgent::GetDecodeCount() const noexcept { return _decodeCount; }

// Both arguments are ignored. The result is the address of this agent's counter, so a caller can
// tell which agent decoded.
void* QORDialogAgent::DecodeNotification(QORCommand* /*command*/, QORNotification* /*notification*/) {
  return QORSimAnsweredObject("DecodeNotification", [this] {
    ++_decodeCount;
    return GetDecodeResult();
  });
}

QORPathElementAgent::QORPathElementAgent(QORString const& identifier, char const* text, std::uint64_t behaviour)
    : QORDialogAgent(identifier, text, behaviour) {}

QORPathElementAgent::~QORPathElementAgent() = default;

void QORPathElementAgent::SetAcceptPaths(bool accept) noexcept { _acceptPaths = accept; }
long QORPathElementAgent::GetPrecheckCount() const noexcept { return _precheckCount; }
long QORPathElementAgent::GetCheckCount() const noexcept { return _checkCount; }

QORPathElement* QORPathElementAgent::PrecheckPath(QORPathElement* path) {
  QORSimJournal::Call("PrecheckPath", path);
  // Counted outside the lambda, whereas CheckPath counts inside its own and so depends on the
  // lambda being run.
  ++_precheckCount;
  return QORSimAnsweredObject("PrecheckPath", [&] { return _acceptPaths ? path : nullptr; });
}

// Hands back the caller's own path pointer when paths are accepted and null when they are refused;
// the value argument plays no part.
QORPathElement* QORPathElementAgent::CheckPath(QORPathElement* path, int /*value*/) {
  return QORSimAnsweredObject("CheckPath", [&] {
    ++_checkCount;
    return _acceptPaths ? path : nullptr;
  });
}
