// Runs a scenario's script against the link agent in the simulated host,
// the way a host command and its dialog engine would, and records after each
// step what the agent holds and what the host received.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QORDialog.h"
#include "QORHandle.h"
#include "Scenario.h"
#include "Trace.h"

class QORSimAutoRoutePreview;

namespace replay {

struct PlayOptions {
  bool journal = false;  // record the host calls of each step
  // When set, receives each step's own time in milliseconds (the agent's and
  // the host's work, not the recording), for the playground's live cost.
  std::vector<double>* stepMilliseconds = nullptr;
};

// What the player plays in: the objects a script names and the host they
// live in. A scenario's is its scene in the simulated host; a capture's, the
// stand-ins of the objects it names, answered from the capture.
class PlayWorld {
 public:
  virtual ~PlayWorld() = default;
  // The object of a checked id; null for the empty id.
  virtual QORBaseUnknown_var Object(std::string const& id) const = 0;
  // The name of one of the world's objects, or "": only compares addresses.
  virtual std::string NameOf(QORBaseUnknown const* object) const = 0;
  // A picked path, root first; null for a null path.
  virtual QORHandle<QORPathElement> MakePath(PathDesc const& path) const = 0;
  virtual void ApplyHost(HostDesc const& host) = 0;
  // The auto-routing previews made so far, in order.
  virtual std::vector<QORSimAutoRoutePreview*> AutoRoutePreviews() const = 0;
  // The command and the notification a pointer step hands the agent.
  virtual QORCommand* Command(PointerStep const& step) = 0;
  virtual QORHandle<QORNotification> Notification(PointerStep const& step) = 0;
  // Whether what the player reads of the agent and its preview is read
  // unarmed, so that no answer of the host's is spent on it.
  virtual bool ReadsUnarmed() const { return false; }
  // Called once a step's call on the agent has returned; a throw stops the
  // replay there.
  virtual void StepDone(std::size_t /*step*/) {}
};

// Makes the world once the simulated host has been reset.
using WorldMaker = std::function<std::unique_ptr<PlayWorld>(Scenario const& scenario)>;

// A scenario's world: its scene in the simulated host.
WorldMaker SceneWorldMaker();

// A player kept alive between steps, as the playground needs it: the scene,
// the simulated host and the agent stay as the last step left them, so that
// a step costs the same however many came before. What the steps give is
// what Play gives for the same script, line for line. The simulated host is
// one per process: one session (or Play) at a time.
class Session {
 public:
  // Resets the simulated host and builds the scenario's scene and host; its
  // script is not run.
  Session(Scenario const& scenario, PlayOptions const& options);
  // The same in the world `makeWorld` makes.
  Session(Scenario const& scenario, PlayOptions const& options, WorldMaker const& makeWorld);
  Session(Session const&) = delete;
  Session& operator=(Session const&) = delete;
  ~Session();  // tears everything down, leaving the host reset

  // Runs one more step; its trace line elides the preview points the line
  // before held (TraceText.h).
  TraceStep Next(Step const& step);

  // Ends the session: destroys an agent still alive in an extra step marked
  // "implicit" (returned), tears the scene down and resets the host. Throws
  // std::logic_error when objects it made are still alive then. Nothing may
  // be called after it but Space.
  std::optional<TraceStep> Finish();

  // The host geometry as the script left it, known once finished.
  DrawingSpace const& Space() const noexcept { return _space; }

  // What the simulated host reported of its contract once the scene was
  // torn down, known once finished (AddTeardownBreaches puts it in a trace).
  std::vector<std::string> const& TeardownBreaches() const noexcept { return _teardownBreaches; }

 private:
  struct State;
  std::unique_ptr<State> _state;
  long _live = 0;
  DrawingSpace _space;
  std::vector<std::string> _teardownBreaches;
};

// Adds the teardown's breaches to the last of the steps, marked so, as Play
// does: the step that left the host so.
void AddTeardownBreaches(std::vector<TraceStep>& steps, std::vector<std::string> const& breaches);

// Resets the simulated host, builds the scene, runs every step and tears it
// all down again, leaving the host reset. An agent still alive after the last
// step is destroyed in an extra step marked "implicit".
Trace Play(Scenario const& scenario, PlayOptions const& options);

// What PlayWriting keeps of a replay: no step, only their count, the host
// geometry the script left and the host's breaches (as in Trace).
struct Played {
  std::size_t steps = 0;
  DrawingSpace space;
  std::vector<std::string> breaches;
};

// Plays as Play does, but hands each step to `write` once its line is final
// (the last one once the teardown's breaches are in it) and keeps nothing of
// it: what a replay holds then is its largest step, not its steps.
Played PlayWriting(Scenario const& scenario, PlayOptions const& options,
                   std::function<void(TraceStep const& step)> const& write);
// The same in the world `makeWorld` makes.
Played PlayWriting(Scenario const& scenario, PlayOptions const& options, WorldMaker const& makeWorld,
                   std::function<void(TraceStep const& step)> const& write);

}  // namespace replay
