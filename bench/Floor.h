// The floor of a free-space event: the host calls that one DecodeNotification
// over free space makes, in the same order and with the same kind of
// arguments, without the agent's logic. The agent's free-space event over
// this floor is the agent's own overhead.
#pragma once

#include <cstddef>
#include <vector>

#include "BenchScenes.h"
#include "QORDialog.h"
#include "QORHandle.h"
#include "QORPolylinePreviewWrapper.h"

namespace tolvarin_bench {

// What the host calls need: a base agent, a preview with an origin and a
// moving end, a command and the ring of notifications. Made after
// ResetHostWithEditor.
class FloorScene {
 public:
  explicit FloorScene(Editor editor);
  ~FloorScene();
  FloorScene(FloorScene const&) = delete;
  FloorScene& operator=(FloorScene const&) = delete;

  QORPathElementAgent& Base() const { return *_base.GetPointer(); }
  QORPolylinePreviewWrapper& Preview() const { return *_preview; }
  QORCommand* Command() const { return _command.GetPointer(); }
  QORNotification* Next() {
    QORNotification* notification = _ring[_next].GetPointer();
    _next = (_next + 1) % _ring.size();
    return notification;
  }

 private:
  QORHandle<QORPathElementAgent> _base;
  QORHandle<QORCommand> _command;
  std::vector<QORHandle<QORNotification>> _ring;
  QORPolylinePreviewWrapper* _preview = nullptr;
  std::size_t _next = 0;
};

// The host calls of one free-space event with the grid on: in a schematic
// (view mode 0, a free origin), in a diagram in global coordinates (view mode
// 1) and in a diagram in symbol coordinates (view mode 2).
void* SchematicFloor(FloorScene& scene);
void* GlobalDiagramFloor(FloorScene& scene);
void* SymbolDiagramFloor(FloorScene& scene);

}  // namespace tolvarin_bench
