// The simulated host application: what a running host would hold, in one
// place. Tests and the replay tool set it; QORSimHost::Reset puts every value
// back to its default and drops every object the host state holds, and also
// clears the journal and the armed faults.
#pragma once

#include "QORHandle.h"
#include "QORHostExport.h"
#include "QORStatus.h"

class QORFrmWindow;

struct QOR_HOST_API QORSimSettings {
  unsigned char snapToGrid = 0;  // GetSnapGrid
  HRESULT snapToGridStatus = S_OK;
  unsigned char autoRoutingForNewConnection = 0;  // UseAutoRoutingForNewConnection
  HRESULT autoRoutingStatus = S_OK;
  unsigned char straightConnectionByDefault = 0;  // IsStraightCnxAsDefaultType
  unsigned char use3DViewpoint = 0;               // Use3DViewpoint
  unsigned char flitfMode = 0;                    // IsFLITFModeActivated
};

// Active sheet to active view: view = sheet * scale + offset, per axis.
struct QOR_HOST_API QORSimSheetToView {
  double scaleX = 1.0;
  double scaleY = 1.0;
  double offsetX = 0.0;
  double offsetY = 0.0;
};

struct QOR_HOST_API QORSimTolerances {
  double length = 1e-3;           // QORGetDefaultTolerance's length tolerance
  double heightSnapGuard = 1e-6;  // a default-constructed QORTolerance's guard
  bool reportsError = false;      // a default-constructed QORTolerance reports an error
};

struct QOR_HOST_API QORSimHostState {
  bool hasLayout = true;                  // QORFrmLayout::GetCurrentLayout gives a layout
  QORHandle<QORFrmWindow> currentWindow;  // the layout's current window, may be null
  QORSimSettings settings;
  float gridPitch = 10.0f;     // grid pitch, in active-view units
  float viewPositionX = 0.0f;  // GetViewPosition
  float viewPositionY = 0.0f;
  QORSimSheetToView sheetToView;
  QORSimTolerances tolerances;
};

class QOR_HOST_API QORSimHost {
 public:
  static QORSimHostState& State() noexcept;
  static void Reset();
  // Keeps `object` alive until the end of the next Reset, after every object
  // the host state holds is dropped.
  static void KeepUntilReset(QORBaseUnknown_var object);
};
