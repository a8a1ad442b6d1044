// QORRFLPLMLinkAgentObject: the dialog agent a host command uses while the
// user draws a new link in a diagram or schematic editor.
//
// The command constructs it, configures it (SetStraightRouteMode), gives it
// its origin (SetOrigin) and destroys it. In between, the dialog engine hands
// it the path picked under the pointer (PrecheckPath) and every notification
// (DecodeNotification). For each event the agent finds where the link would
// attach, chooses the direction in which each end leaves or enters, snaps,
// and keeps the rubber-band preview up to date. The command reads the result
// with GetLastPointOfRubberBand and GetPointsForOrthoMode.
//
// The agent raises no error of its own and reports none: the only error that
// can come out of it is the host's, for a call through a null handle.
#pragma once

#include <cstdint>

#include "LinkEndDirection.h"
#include "QORDialog.h"
#include "QORHandle.h"
#include "QORIDifRoute.h"
#include "QORMath.h"
#include "QORString.h"
#include "TolvarinExport.h"

class QORAutoRoutePreview;
class QORMetaClass;
class QORPolylinePreviewWrapper;

class TOLVARIN_API QORRFLPLMLinkAgentObject : public QORPathElementAgent {
 public:
  // How snapping to the origin's height measures the pointer's offset.
  enum LinkAgentSnappingMode : int {
    SnapByAngle = 0,    // the absolute angle of the line from the origin to the point
    SnapByDistance = 1  // the absolute vertical distance from the origin
  };

  // `unused` is accepted for the host's agent-creation convention and not
  // read; `identifier`, `text` and `behaviour` go to the base agent.
  QORRFLPLMLinkAgentObject(QORString const& unused, QORString const& identifier, char const* text,
                           std::uint64_t behaviour);
  ~QORRFLPLMLinkAgentObject() override;

  QORRFLPLMLinkAgentObject(QORRFLPLMLinkAgentObject const&) = delete;
  QORRFLPLMLinkAgentObject& operator=(QORRFLPLMLinkAgentObject const&) = delete;

  QORMetaClass* GetMetaObject() const override;
  char const* IsA() const override;
  int IsAKindOf(char const* className) const override;

  void* DecodeNotification(QORCommand* command, QORNotification* notification) override;
  QORPathElement* PrecheckPath(QORPathElement* path) override;
  QORPathElement* CheckPath(QORPathElement* path, int value) override;

  static QORGuid const& ClassId();
  static char const* ClassName();
  static QORMetaClass* MetaObject();
  // Always null: an agent is made only by its constructor.
  static QORBaseUnknown* CreateItself();

  // Sets the origin at (x, y), resolving its anchor on `object` when given.
  void SetOrigin(float x, float y, unsigned char viewMode, unsigned char firstPoint, QORBaseUnknown_var object,
                 unsigned char add);
  // Sets the origin on the occurrence that `path` designates.
  void SetOrigin(QORPathElement* path, unsigned char positionFlag, QORMathPoint2D const& position,
                 unsigned char viewMode);

  void SetStraightRouteMode(unsigned char straight, unsigned char angled, int angle, unsigned char heightSnap,
                            LinkAgentSnappingMode snappingMode, double upperTolerance, double lowerTolerance);
  // Starts over with an empty preview of the same type; always S_OK.
  HRESULT ResetAgent();
  // Names the route, or routable, that the link represents (null clears it); always S_OK.
  HRESULT UpdateRepresentedRoute(QORBaseUnknown* route);
  QORMathPoint2D GetLastPointOfRubberBand();
  void ModifyLastPointOfRubberBand(QORMathPoint2D const& point);
  // Appends the preview's orthogonal-mode points, in active-view coordinates.
  void GetPointsForOrthoMode(QORListValQORMathPoint2D& points);

 private:
  friend class QORRFLPLMLinkAgentInspector;

  void CheckPosition(float x, float y, float width, float height, float& anchorX, float& anchorY,
                     std::uint32_t& direction);
  HRESULT GetCoordinates(QORBaseUnknown_var object, unsigned char positionFlag, QORMathPoint2D position, float& x,
                         float& y, std::uint32_t& direction);
  HRESULT GetSchematicCoordinates(QORBaseUnknown_var object, QORMathPoint2D position, float& x, float& y,
                                  std::uint32_t& direction);
  static int GetIntersectingSegmentOfRoute(QORIDifRoute_var route, float& x, float& y);

  // The stretches of one pointer event, in the order DecodeNotification runs them.
  TOLVARIN_LOCAL void AcquirePosition(QORCommand* command, QORNotification* notification, double& px, double& py);
  TOLVARIN_LOCAL void TrackTarget(double px, double py, float& x, float& y);
  TOLVARIN_LOCAL void TrackFreeSpace(float& x, float& y);
  TOLVARIN_LOCAL void ChooseOrthogonalSides(float x, float y);
  // The port rule: the direction in which a route leaves the origin port
  // towards (x, y), active sheet. False, and `originSide` untouched, when the
  // host gives none.
  TOLVARIN_LOCAL bool ApplyPortRule(float x, float y, std::uint32_t& originSide);
  TOLVARIN_LOCAL void FinishPoint(float x, float y);
  TOLVARIN_LOCAL void SnapToOriginHeight();
  TOLVARIN_LOCAL void UpdatePreview();
  TOLVARIN_LOCAL void DetectAngledMode();
  TOLVARIN_LOCAL void ProjectMovingEndOnAngle(int previousPosition, QORMathPoint2D point);

  QORMathPoint2D _CurrentPoint;
  QORMathPoint2D _OriginPoint;
  QORMathPoint2D _RubberBandEnd;
  QORBaseUnknown_var _OriginObject;
  QORBaseUnknown_var _TargetObject;
  QORBaseUnknown_var _RepresentedRoute;
  std::uint32_t _OriginSide;
  std::uint32_t _TargetSide;
  QORPolylinePreviewWrapper* _Preview;
  unsigned char _ViewMode;
  unsigned char _AngledMode;
  int _RouteAngle;
  unsigned char _StraightMode;
  float _ViewOffsetX;
  float _ViewOffsetY;
  QORAutoRoutePreview* _AutoRoutePreview;
  unsigned char _OriginOnHorizontalSegment;
  unsigned char _OriginOnVerticalSegment;
  unsigned char _OriginSet;
  unsigned char _HorizontalSnap;
  LinkAgentSnappingMode _SnappingMode;
  double _UpperSnapTolerance;
  double _LowerSnapTolerance;

  static QORMetaClass* meta_object;
};
