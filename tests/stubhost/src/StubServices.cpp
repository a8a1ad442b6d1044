// The stub host's services: every one that reports a status fails and writes
// nothing; every one that answers a value gives the answer of a host with
// nothing set (no snapping, no 3D viewpoint, no angled routing).
#include <cmath>
#include <limits>

#include "QORIDifPort.h"
#include "QORIDifRoute.h"
#include "QORIDifSymbol.h"
#include "QORISchRepresentedRoutable.h"
#include "QORImmRFLPNavigatorTypingServices.h"
#include "QORMath.h"
#include "QORPLMEditorServices.h"
#include "QORPLMMetaDataFrameModel.h"
#include "QORRFLPLMBaseSettingsReader.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORRFLPLMBaseViewServices.h"
#include "QORRFLPLMInstanceOccurrence.h"
#include "QORRFLPLMPortOccurrence.h"
#include "QORRFLPLMVisuTools.h"
#include "QORSchSymbolModelServices.h"
#include "QORSchSymbolViewServices.h"
#include "QORSchematic2DGraphTools.h"
#include "QORSchematic2DSymbolTools.h"
#include "QORSchematic2DViewServices.h"
#include "QORSchematicSettingsReader.h"

// Geometry and tolerances: the value types' few out-of-line operations.

HRESULT QORMathLine2D::Set(QORMathPoint2D const& a, QORMathPoint2D const& b) noexcept {
  // The direction from a to b is kept at full length, not normalised; its length comes back
  // through _inverseSquared.
  double const dx = b.GetX() - a.GetX();
  double const dy = b.GetY() - a.GetY();
  // Squaring also shows up trouble in b: a NaN or infinite coordinate there makes the sum NaN or
  // infinite, and so does a finite gap too wide to square, such as 1e200.
  double const squared = dx * dx + dy * dy;
  // Written as !(squared > 0.0), the last test refuses coincident points and points so close that
  // their squares underflow: a gap of 1e-200 squares to 0.
  if (!std::isfinite(a.GetX()) || !std::isfinite(a.GetY()) || !std::isfinite(squared) || !(squared > 0.0)) {
    return E_FAIL;
  }
  // The members are written only once every test has passed, so a refused pair leaves the line as
  // it was.
  _a = a;
  _dx = dx;
  _dy = dy;
  // For a = (1, 2) and b = (4, 6) the direction is (3, 4), squared is 25 and this holds 0.04. A
  // dot product with the direction, times this, gives the fraction of the way from a to b.
  _inverseSquared = 1.0 / squared;
  return S_OK;
}

// The two lengths are separate members that merely start equal; a default tolerance reports no
// error.
QORTolerance::QORTolerance() noexcept : _length(1e-3), _snapGuard(1e-3), _error(false) {}
double QORTolerance::GetLengthTolerance() const noexcept { return _length; }
double QORTolerance::GetSnapGuard() const noexcept { return _snapGuard; }
int QORTolerance::ReportsError() const noexcept { return _error ? 1 : 0; }
// Returns normally instead of raising anything, so the code after a call to it still runs.
void QORToleranceError(QORTolerance const&) {}
QORTolerance const& QORGetDefaultTolerance() {
  // Built on the first call, which avoids any dependence on the order of static initialisation;
  // each caller gets a reference to this same object.
  static QORTolerance const tolerance;
  return tolerance;
}

// Settings: nothing is on.

HRESULT QORRFLPLMBaseSettingsReader::GetSnapGrid(unsigned char&) { return E_FAIL; }
// The reference argument is not touched, so a caller that reads it after the failure finds the
// value it put there itself.
HRESULT QORRFLPLMBaseSettingsReader::UseAutoRoutingForNewConnection(unsigned char&) { return E_FAIL; }
unsigned char QORRFLPLMBaseSettingsReader::IsStraightCnxAsDefaultType() { return 0; }
unsigned char QORImmRFLPNavigatorTypingServices::IsFLITFModeActivated() { return 0; }
unsigned char QORPLMEditorServices::Use3DViewpoint() { return 0; }
// The route is ignored here and in the creation variant below, so both give the same -1.0 for a
// null route too.
double QORSchematicSettingsReader::CheckSchRouteAngledModeEditionSetting(QORIDifRoute*) { return -1.0; }
double QORSchematicSettingsReader::CheckSchRouteAngledModeCreationSetting(QORISchRepresentedRoutable*) { return -1.0; }

// Editor services.

HRESULT QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var, float&, float&) { return E_FAIL; }

// Snapping is off: the position is written as it is.
unsigned char QORRFLPLMBaseUIServices::GetPositionSnapToGrid(float x, float y, float& outX, float& outY, float, float,
                                                             float, float, unsigned char) {
  // Unlike the failing services, this one fills its outputs although it returns 0: (12.5, 7.25)
  // comes back as (12.5, 7.25). The inputs are copies, so a caller may pass the same variables as
  // input and output.
  outX = x;
  outY = y;
  return 0;
}

unsigned char QORRFLPLMBaseUIServices::GetPositionSnapToGrid(float x, float y, float& outX, float& outY, unsigned char,
                                                             float*, float*, float*, float*) {
  // This overload gives the same answer as the one above. Its four pointers are never followed, so
  // null does as well as an address.
  outX = x;
  outY = y;
  return 0;
}

// The handle is null for any path, so the caller has to test it before using it.
QORBaseUnknown_var QORRFLPLMBaseViewServices::GiveOccurenceFromPLMObject(QORPathElement*) { return NULL_var; }

// Neither list is cleared on failure: elements the caller had put in them are still there
// afterwards.
HRESULT QORPLMEditorServices::GetAllConnectedReferences(QORBaseUnknown_var&, QORListValQORBaseUnknown_var&,
                                                        QORListValQORBaseUnknown_var&) {
  return E_FAIL;
}
HRESULT QORPLMEditorServices::SetAttributes(QORBaseUnknown_var, QORListValQORIVrmParm_var) { return E_FAIL; }

HRESULT QORPLMMetaDataFrameModel::GetListOfAttributes(QORListValQORString&) const { return E_FAIL; }
HRESULT QORPLMMetaDataFrameModel::GetListOfModifiedAttributes(QORListValQORString&) const { return E_FAIL; }
HRESULT QORPLMMetaDataFrameModel::GetParameter(QORString const&, QORIVrmParm_var&) const { return E_FAIL; }

// Defaulting the destructor here and not in the class gives the linker a real definition to
// resolve.
QORRFLPLMInstanceOccurrence::~QORRFLPLMInstanceOccurrence() = default;
HRESULT QORRFLPLMInstanceOccurrence::GetSymbol(QORBaseUnknown_var&) { return E_FAIL; }
QORRFLPLMPortOccurrence::~QORRFLPLMPortOccurrence() = default;

// An incomplete stub, for the test that the library's build refuses a host
// that lacks a symbol.
#ifndef QORSTUB_INCOMPLETE
int QORRFLPLMVisuTools::GetMinimizeStatus(QORBaseUnknown_var) { return 0; }
#endif
HRESULT QORRFLPLMVisuTools::GetScalingInstanceReference(QORBaseUnknown_var, float&, float&) { return E_FAIL; }
// Both conversions fail, here and in the opposite direction below, so the output point keeps the
// coordinates it had.
HRESULT QORRFLPLMVisuTools::ConvertPointGlobalToReference(QORBaseUnknown_var, QORMathPoint const&, QORMathPoint2D&) {
  return E_FAIL;
}
HRESULT QORRFLPLMVisuTools::ConvertPointReferenceToGlobal(QORBaseUnknown_var, QORMathPoint2D, QORMathPoint&) {
  return E_FAIL;
}

// Schematic services.

int QORSchSymbolModelServices::IsRouteExtremityOrientationToBeManaged(QORHandle<QORIDifPort>,
                                                                      QORListValQORBaseUnknown_var) {
  return 0;
}
// The two doubles stay as the caller set them, so they carry an orientation only if the caller
// gave them one beforehand.
HRESULT QORSchSymbolModelServices::GetOrientationAtRouteExtremityJunction(QORListValQORBaseUnknown_var,
                                                                          QORHandle<QORIDifPort>,
                                                                          QORHandle<QORIDifPort>, QORMathPoint2D const&,
                                                                          double&, double&) {
  return E_FAIL;
}
HRESULT QORSchSymbolViewServices::CheckAndUpdateConnectionPointPosition(QORHandle<QORIDifSymbol> const&, double&,
                                                                        double&, unsigned char, unsigned char) {
  return E_FAIL;
}

// The point is passed by address for conversion in place; since it is not touched, it is still in
// the coordinates it came with after the failure.
HRESULT QORSchematic2DGraphTools::ConvertCoordinatesFromActiveSheetToActiveView(QORMathPoint2D*) { return E_FAIL; }
HRESULT QORSchematic2DGraphTools::ConvertCoordinatesFromActiveViewToActiveSheet(QORMathPoint2D*) { return E_FAIL; }
HRESULT QORSchematic2DGraphTools::ProjectPointOnAngle(QORMathPoint2D const&, int, QORMathPoint2D&) { return E_FAIL; }
HRESULT QORSchematic2DGraphTools::GetNearestGridPointsOnLine(QORMathLine2D, QORMathPoint2D&) { return E_FAIL; }
HRESULT QORSchematic2DGraphTools::GetPortPositionInCtx(QORHandle<QORIDifPort> const&, double&, double&, unsigned char) {
  return E_FAIL;
}
HRESULT QORSchematic2DGraphTools::GetPortOrientationInCtx(QORHandle<QORIDifPort> const&, double&, double&,
                                                          unsigned char) {
  return E_FAIL;
}
HRESULT QORSchematic2DGraphTools::GetDefaultOrientationInSymbol(QORHandle<QORIDifSymbol> const&, float, float, double&,
                                                                double&) {
  return E_FAIL;
}
// The point is left where it was, not moved onto the route.
HRESULT QORSchematic2DGraphTools::GetSnappedProjectedPointOnDifRoute(QORHandle<QORIDifRoute>, QORMathPoint2D&) {
  return E_FAIL;
}
HRESULT QORSchematic2DGraphTools::GetRouteDescription(QORHandle<QORIDifRoute>, QORRawColldouble&, QORBaseUnknown_var,
                                                      unsigned char) {
  return E_FAIL;
}
// This one returns an int, not an HRESULT, so the FAILED and SUCCEEDED tests do not fit it. It
// gives 1 for any input and leaves the output point unwritten.
int QORSchematic2DGraphTools::GetProjectedPointForAngledRoute(QORMathPoint2D const&, QORRawColldouble const&, int,
                                                              QORMathPoint2D&) {
  return 1;
}

HRESULT QORSchematic2DSymbolTools::GetSymbolBoundingBox(QORHandle<QORIDifSymbol> const&, double&, double&, double&,
                                                        double&) {
  return E_FAIL;
}
HRESULT QORSchematic2DViewServices::CheckViewForLinkedRef(QORIDifView_var, QORListValQORBaseUnknown_var,
                                                          QORBaseUnknown_var&) {
  return E_FAIL;
}
