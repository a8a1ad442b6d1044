/*
 * Replays, for three editor and view-mode cases, the host calls of a pointer event over free
 * space, with fixed arguments where the agent would decide. A FloorScene holds the host objects
 * and the ring of notifications; each floor function takes the next notification, reads its point,
 * clears the end object, snaps the point to the grid, moves the preview's last point there and
 * ends in the base agent's DecodeNotification. The cases differ in how they snap and in whether
 * they also touch the origin. The preview keeps its two points from one event to the next, so
 * repeated events do the same work.
 */
#include "Floor.h"

#include <benchmark/benchmark.h>

#include "HostCalls.h"
#include "QOREvents.h"
#include "QORPLMEditorServices.h"
#include "QORRFLPLMBaseSettingsReader.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORSchematic2DGraphTools.h"
#include "qorsim/QORSimScenes.h"

namespace tolvarin_bench {
namespace {

// Snap limits far outside the pointer ring, which spans 10 to 410 on both axes, so they never hold
// a point back.
constexpr float kNoLimitLow = -100000.0f;
constexpr float kNoLimitHigh = 100000.0f;
constexpr int kDirectionRight = 32;
constexpr int kDirectionLeft = 2;

}  // namespace

FloorScene::FloorScene(Editor editor)
    : _base(QORMake<QORPathElementAgent>("LinkAgent", "Link", 0u)),
      _command(QORMake<QORCommand>()),
      _ring(MakePointerRing(10.0, 10.0, 400.0)) {
  _preview = new QORPolylinePreviewWrapper(_base.GetPointer(), editor == Editor::Schematic ? 2 : 1);
  _preview->AddPoint(QORMathPoint2D(0.0, 0.0), kDirectionRight);
  _preview->AddPoint(QORMathPoint2D(100.0, 100.0), kDirectionLeft);
}

// The preview is a raw pointer, so it is released by hand; this runs before the members go, while
// the base agent given to it is still held.
FloorScene::~FloorScene() { _preview->Release(); }

namespace {

// Reads the indication's point as the event does (the agent's own view
// offsets are its logic, not a host call).
void ReadIndication(QORCommand* command, QORNotification* notification, double& px, double& py) {
  benchmark::DoNotOptimize(QORPLMEditorServices::Use3DViewpoint());
  // QORAdopt takes over the reference that SendObject returns, so the handle drops it at the end
  // of the call.
  QORBaseUnknown_var const event = QORAdopt(command->SendObject(QOR2DIndication::ClassName(), notification));
  // With any other kind of object, px and py keep the caller's 0.0.
  if (auto const* indication = host_calls::HostObjectAs<QOR2DIndication>(event.GetPointer())) {
    px = indication->GetPoint().GetX();
    py = indication->GetPoint().GetY();
  }
}

// The free-space grid snap outside global coordinates: through the active
// view and back, as the agent does.
QORMathPoint2D SnappedInView(double px, double py) {
  QORMathPoint2D point(px, py);
  static_cast<void>(QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(&point));
  // The snap works in floats, so the view point is narrowed for it and widened again before the
  // way back to the sheet.
  float a = 0.0f;
  float b = 0.0f;
  QORRFLPLMBaseUIServices::GetPositionSnapToGrid(static_cast<float>(point.GetX()), static_cast<float>(point.GetY()), a,
                                                 b, 1, nullptr, nullptr, nullptr, nullptr);
  point.SetCoord(static_cast<double>(a), static_cast<double>(b));
  static_cast<void>(QORSchematic2DGraphTools::ConvertCoordinatesFromActiveViewToActiveSheet(&point));
  return point;
}

}  // namespace

void* SchematicFloor(FloorScene& scene) {
  QORNotification* notification = scene.Next();
  double px = 0.0;
  double py = 0.0;
  ReadIndication(scene.Command(), notification, px, py);
  QORPolylinePreviewWrapper& preview = scene.Preview();
  preview.SetEndObject(NULL_var);
  unsigned char snap = 0;
  // The flag is read for the cost of the call only; the snap below runs whatever it says.
  static_cast<void>(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  QORMathPoint2D const point = SnappedInView(px, py);
  benchmark::DoNotOptimize(preview.GetStraightRouteMode());
  // Writes the origin's own position and direction again, so the call is paid for but the line
  // keeps its start.
  static_cast<void>(preview.ModifyPoint(1, QORMathPoint2D(0.0, 0.0), kDirectionRight));
  benchmark::DoNotOptimize(preview.GetNumberOfPoints());
  static_cast<void>(preview.ModifyLastPoint(point, kDirectionLeft));
  return scene.Base().DecodeNotification(scene.Command(), notification);
}

void* GlobalDiagramFloor(FloorScene& scene) {
  QORNotification* notification = scene.Next();
  double px = 0.0;
  double py = 0.0;
  ReadIndication(scene.Command(), notification, px, py);
  QORPolylinePreviewWrapper& preview = scene.Preview();
  preview.SetEndObject(NULL_var);
  unsigned char snap = 0;
  static_cast<void>(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  auto x = static_cast<float>(px);
  auto y = static_cast<float>(py);
  // x and y are both input and output here: the point is snapped in place, without the trip
  // through the active view.
  QORRFLPLMBaseUIServices::GetPositionSnapToGrid(x, y, x, y, kNoLimitLow, kNoLimitHigh, kNoLimitLow, kNoLimitHigh, 0);
  benchmark::DoNotOptimize(preview.GetNumberOfPoints());
  static_cast<void>(
      preview.ModifyLastPoint(QORMathPoint2D(static_cast<double>(x), static_cast<double>(y)), kDirectionLeft));
  return scene.Base().DecodeNotification(scene.Command(), notification);
}

void* SymbolDiagramFloor(FloorScene& scene) {
  QORNotification* notification = scene.Next();
  double px = 0.0;
  double py = 0.0;
  ReadIndication(scene.Command(), notification, px, py);
  QORPolylinePreviewWrapper& preview = scene.Preview();
  preview.SetEndObject(NULL_var);
  unsigned char snap = 0;
  static_cast<void>(QORRFLPLMBaseSettingsReader::GetSnapGrid(snap));
  // Snaps through the view as the schematic floor does, but leaves out the straight-route query
  // and the rewriting of the origin.
  QORMathPoint2D const point = SnappedInView(px, py);
  benchmark::DoNotOptimize(preview.GetNumberOfPoints());
  static_cast<void>(preview.ModifyLastPoint(point, kDirectionLeft));
  return scene.Base().DecodeNotification(scene.Command(), notification);
}

}  // namespace tolvarin_bench
