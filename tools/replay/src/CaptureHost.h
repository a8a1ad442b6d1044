// The host a capture is replayed in: the simulated host answering from the
// capture (a QORSimScript), and a stand-in for every object the capture
// names.
//
// Each call the agent makes is answered by the next call the capture
// recorded in the event that runs (told by the recorder the replay attaches
// to its agent): its outputs, objects by their stand-ins, its status, or the
// host's error when the capture says the host raised it. The static
// services answer through the simulated host's bodies; the objects' own
// operations through the stand-ins, which offer every interface and class
// the agent reaches and answer each of its questions (QueryInterface, kind
// tests, their methods) from the record. Nothing is computed from a scene:
// the replay relies on nothing the simulation would have to compute alike.
//
// A call of another service than the capture recorded next is a parting:
// the first one is kept (FirstParting), and the call is refused with the
// host's error where the service may raise it, so that the event ends at
// once; a service that never raises gets the simulated host's own answer,
// as does a call past the event's last recorded one (the comparison of the
// agent's own record with the capture tells whether it counts).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Capture.h"
#include "QORBaseUnknown.h"
#include "qorsim/QORSimFaults.h"

class QORLinkAgentCapture;
class QORSimAutoRoutePreview;

namespace replay {

class CaptureStandIn;

// Where the agent first asked what the capture did not record.
struct CaptureParting {
  std::size_t event = 0;  // index into the capture's events
  std::size_t call = 0;   // from 1
  std::string asked;      // the service asked
};

class CaptureHost final : public QORSimScript {
 public:
  // `recorder` records the replayed agent: its count of events tells which
  // of the capture's runs, counted from the capture's event `first`.
  CaptureHost(Capture const& capture, std::size_t first, QORLinkAgentCapture const& recorder);
  ~CaptureHost() override;
  CaptureHost(CaptureHost const&) = delete;
  CaptureHost& operator=(CaptureHost const&) = delete;

  std::optional<QORSimArmedAnswer> Answer(char const* service) override;

  // The stand-in of a capture id; null for 0 or an id the capture never names.
  QORBaseUnknown* Object(std::uint32_t id) const;
  // "#<id>" for a stand-in, "" for any other object.
  std::string NameOf(QORBaseUnknown const* object) const;
  std::vector<QORSimAutoRoutePreview*> AutoRoutePreviews() const;

  std::optional<CaptureParting> const& FirstParting() const noexcept { return _parting; }

  // The call answered last, for a stand-in that reads more of it than the
  // simulated host's answer holds (a list of objects, a text).
  CaptureCall const* Current() const noexcept { return _current; }
  // What the capture says a stand-in's inline data is: the first recorded
  // output of `service` whose first input is the object `id`.
  std::vector<double> FirstOutputs(char const* service, std::uint32_t id) const;
  // Whether any call the capture recorded of `service` on the object `id`
  // with `text` as its second input answered a non-null object (a
  // QueryInterface) or a non-zero number (a kind test).
  bool AnsweredYes(char const* service, std::uint32_t id, std::string const& text) const;

 private:
  std::optional<QORSimArmedAnswer> Part(char const* service, std::size_t call);
  QORSimArmedAnswer AnswerOf(CaptureCall const& call) const;

  Capture const& _capture;
  std::size_t _first;
  QORLinkAgentCapture const& _recorder;
  using StandIn = std::unique_ptr<CaptureStandIn, void (*)(CaptureStandIn*)>;
  void Carrying(std::uint32_t id);

  std::map<std::uint32_t, StandIn> _standIns;
  std::size_t _event = 0;  // index of the event whose calls are answered
  std::size_t _call = 0;   // its next call
  std::uint64_t _running = 0;
  CaptureCall const* _current = nullptr;
  std::optional<CaptureParting> _parting;
};

}  // namespace replay
