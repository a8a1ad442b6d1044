/// \file
/// QORRFLPLMLinkAgentObject: the dialog agent a host command uses while the
/// user draws a new link in a diagram or schematic editor.
///
/// The command constructs it, configures it (SetStraightRouteMode), gives it
/// its origin (SetOrigin) and destroys it. In between, the dialog engine hands
/// it the path picked under the pointer (PrecheckPath) and every notification
/// (DecodeNotification). For each event the agent finds where the link would
/// attach, chooses the direction in which each end leaves or enters, snaps,
/// and keeps the rubber-band preview up to date. The command reads the result
/// with GetLastPointOfRubberBand and GetPointsForOrthoMode.
///
/// The agent raises no error of its own and reports none: the only error that
/// can come out of it is the host's, raised by a host service it calls.
#pragma once

#include <cstdint>

#include "LinkEndDirection.h"
#include "QORDialog.h"
#include "QOREditorWindows.h"
#include "QORHandle.h"
#include "QORIDifRoute.h"
#include "QORListVal.h"
#include "QORMath.h"
#include "QORString.h"
#include "TolvarinExport.h"

class LinkAgentDecisionSink;
class QORLinkAgentCapture;
class QORAutoRoutePreview;
class QORMetaClass;
class QORPolylinePreviewWrapper;

/// The link-creation agent: the state of the link being drawn and its
/// rubber-band preview.
///
/// It is a reference-counted host object (a QORPathElementAgent) that starts
/// with one reference, its creator's; releasing the last one destroys it.
/// Positions are in active-sheet coordinates; the agent holds them as
/// single-precision values between host calls, so every point it gives back
/// is an exact float. Every operation runs on the host's user-interface
/// thread; nothing is locked. No operation reports an error or throws of its
/// own, and the agent tests its handles before it calls through them. The
/// only error that can come out is the host's QORHostError, raised by a host
/// service the agent calls: it reaches the caller as the host raised it, and
/// the operation leaves the agent as it found it, with no object under the
/// pointer and nothing it made held; a pointer event adds no point to the
/// preview and leaves it in the agent's straight-route mode. The next event
/// goes on as if the failed one had not happened. The destructor calls
/// nothing that may raise.
class TOLVARIN_API QORRFLPLMLinkAgentObject : public QORPathElementAgent {
 public:
  /// How snapping to the origin's height measures the pointer's offset from
  /// the origin. With any other value no snapping to the height takes place.
  enum LinkAgentSnappingMode : int {
    SnapByAngle = 0,    ///< the absolute angle, in radians, of the line from the origin to the point
    SnapByDistance = 1  ///< the absolute vertical distance from the origin
  };

  /// Makes an agent for the command that calls it, in the current window.
  ///
  /// The preview gets type 2 when the current window is a kind of
  /// QORSchematic2DWindowClassName (QOREditorWindows.h), type 1 otherwise (no layout, no window,
  /// another kind, or a refused type-2 allocation); when the host refuses
  /// that allocation too the agent has no preview, and every operation then
  /// skips what concerns it. The view position at this moment becomes the
  /// agent's view offset for its whole life. When new connections are
  /// auto-routed (UseAutoRoutingForNewConnection succeeds with 1) and the
  /// current window is an FL editor window, the agent registers with that
  /// window's auto-routing preview and feeds it on every event with an
  /// object under the pointer; when the window gives a preview, the agent
  /// holds a reference on the window until it unregisters.
  ///
  /// \param unused accepted for the host's agent-creation convention and not read.
  /// \param identifier the base agent's identifier.
  /// \param text the base agent's text.
  /// \param behaviour the base agent's behaviour bits.
  QORRFLPLMLinkAgentObject(QORString const& unused, QORString const& identifier, char const* text,
                           std::uint64_t behaviour);
  /// Hides and releases the preview, unregisters from the auto-routing
  /// preview of the FL editor window it registered with at construction
  /// (whichever window is current now, or none) and releases that window,
  /// then releases the represented route, the target and the origin object.
  /// It never releases or deletes the auto-routing preview object, which
  /// belongs to the window.
  ~QORRFLPLMLinkAgentObject() override;

  QORRFLPLMLinkAgentObject(QORRFLPLMLinkAgentObject const&) = delete;
  QORRFLPLMLinkAgentObject& operator=(QORRFLPLMLinkAgentObject const&) = delete;

  /// The agent class's meta-class (see MetaObject).
  QORMetaClass* GetMetaObject() const override;
  /// The class name, "QORRFLPLMLinkAgentObject".
  char const* IsA() const override;
  /// 1 when `className` is "QORRFLPLMLinkAgentObject" or one of its bases
  /// (QORPathElementAgent, QORDialogAgent, QORBaseUnknown), 0 otherwise.
  int IsAKindOf(char const* className) const override;

  /// One pointer event of the link being drawn.
  ///
  /// Takes the pointer position from the notification: from its 2D
  /// indication plus the view offsets; with the host's 3D viewpoint, from
  /// its graphic-element intersection (view mode 1) or from its mouse event
  /// mapped through the current window's view object (other view modes).
  /// A missing event object, window, viewer or view object gives (0, 0).
  /// With an object under the pointer (set by the latest PrecheckPath) the
  /// agent resolves the anchor and the target's end direction on it, turns
  /// a schematic origin towards it and feeds the auto-routing preview; over
  /// free space it snaps to the grid and, in a schematic, chooses both end
  /// directions by the orthogonal rules. It then snaps the point to the
  /// origin's height when that is on, makes it the rubber band's end, moves
  /// the preview's moving end (switching to angled routing when the
  /// represented route asks for it), and forgets the object under the
  /// pointer: it counts for one event only.
  ///
  /// A null command or notification acquires nothing: only the preview is
  /// brought up to date with the stored end point.
  /// \return what QORPathElementAgent::DecodeNotification returns for the
  ///         same arguments.
  void* DecodeNotification(QORCommand* command, QORNotification* notification) override;
  /// Records the object under the pointer for the next DecodeNotification.
  ///
  /// The object is the one that a graph handler at the path's leaf
  /// designates (null when the handler designates none or fails), or else
  /// the occurrence that the path designates (with the FLITF mode on, an FL
  /// type instance's exposed type). The agent refuses no path of its own.
  /// \return what QORPathElementAgent::PrecheckPath returns; when that is
  ///         null the object under the pointer is null too.
  QORPathElement* PrecheckPath(QORPathElement* path) override;
  /// Checks a path about to be valuated: the base class decides.
  /// \return what QORPathElementAgent::CheckPath returns for the same
  ///         arguments; the agent adds nothing.
  QORPathElement* CheckPath(QORPathElement* path, int value) override;

  /// The class id of the agent's meta-class.
  static QORGuid const& ClassId();
  /// The class name, "QORRFLPLMLinkAgentObject".
  static char const* ClassName();
  /// The agent class's meta-class. The first call of any identity operation
  /// registers the class with the host ("QORRFLPLMLinkAgentObject", kind 1,
  /// derived from QORPathElementAgent, library "Tolvarin"); later calls give
  /// the same meta-class. Not guarded: call it on the user-interface thread.
  static QORMetaClass* MetaObject();
  /// Always null: an agent is made only by its constructor, never from its
  /// class name.
  static QORBaseUnknown* CreateItself();

  /// Sets the link's origin at (x, y), active sheet.
  ///
  /// Stores `viewMode` (0 a 2D schematic, 1 a diagram in global
  /// coordinates, any other value a diagram in 2D view coordinates) and the
  /// point. With a preview and an object, the object becomes the origin
  /// object and the preview's start object, and the origin point and
  /// direction become the anchor resolved on it (without using the
  /// position to choose a side); an anchor that cannot be resolved gives
  /// (0, 0). Then the preview: with `firstPoint` non-zero and at least one
  /// point, its first point moves to the origin with the origin direction as
  /// it is. Otherwise an unresolved or absent direction becomes
  /// DirectionDown, the preview's last point moves to the origin (with
  /// DirectionFree when the preview holds more than one point), and with
  /// `add` exactly 1 a point is appended there. Without a preview the object
  /// is ignored. In every case the agent counts as having an origin from
  /// then on.
  /// \param x origin X, active sheet.
  /// \param y origin Y, active sheet.
  /// \param viewMode the kind of view the link is drawn in.
  /// \param firstPoint non-zero: move the first point in place.
  /// \param object the object the link starts from; may be null.
  /// \param add 1: append the moving end at the origin.
  void SetOrigin(float x, float y, unsigned char viewMode, unsigned char firstPoint, QORBaseUnknown_var object,
                 unsigned char add);
  /// Sets the origin on the occurrence that `path` designates.
  ///
  /// Resolves the anchor on the occurrence (with `positionFlag` non-zero,
  /// `position` chooses the side, in the occurrence's own frame; in view mode
  /// 1 that anchor is then converted to global coordinates and snapped to
  /// the grid) and sets the origin there as the point form does with an
  /// added moving end. Does nothing with a null path or without a preview.
  /// When the anchor cannot be resolved it stops after storing the view
  /// mode, the origin object (possibly null) and the unresolved direction:
  /// the preview, the origin point and whether an origin is set are left.
  /// \param path the picked path of the origin.
  /// \param positionFlag non-zero: `position` chooses the side.
  /// \param position the picked position.
  /// \param viewMode as for the point form.
  void SetOrigin(QORPathElement* path, unsigned char positionFlag, QORMathPoint2D const& position,
                 unsigned char viewMode);

  /// Sets the routing options. Stored as given, with no test or limit,
  /// whether or not there is a preview; the preview takes `straight` as its
  /// straight-route mode.
  /// \param straight non-zero: the preview draws straight routes and the
  ///        agent leaves the origin's direction alone.
  /// \param angled non-zero: angled routing is on.
  /// \param angle the route angle of angled routing, in degrees; a moving
  ///        end is projected onto it only when it is greater than 0.
  /// \param heightSnap 1: the moving end snaps to the origin's height.
  /// \param snappingMode how the height snap measures.
  /// \param upperTolerance the height snap's threshold above the origin.
  /// \param lowerTolerance the height snap's threshold below the origin.
  void SetStraightRouteMode(unsigned char straight, unsigned char angled, int angle, unsigned char heightSnap,
                            LinkAgentSnappingMode snappingMode, double upperTolerance, double lowerTolerance);
  /// Starts over with an empty preview of the same type and straight-route
  /// mode. Every other piece of state stays: the origin point, object and
  /// direction, whether an origin is set, the route-segment marks, the
  /// represented route and the routing options. Without a preview it does
  /// nothing; when the host refuses the new preview the agent has none.
  /// \return E_OUTOFMEMORY when the agent had a preview and the new one could
  ///         not be made (it has none from then on); S_OK otherwise, also
  ///         when it had no preview to begin with.
  HRESULT ResetAgent();
  /// Names the route, or routable object, that the link represents; while one
  /// is named, every event asks the host's angled-route settings for it. A
  /// null route clears it.
  /// \return always S_OK.
  HRESULT UpdateRepresentedRoute(QORBaseUnknown* route);
  /// The rubber band's end as the latest pointer event left it, active sheet:
  /// after snapping to the origin's height, before any angled projection
  /// without the grid. (0, 0) before the first event.
  QORMathPoint2D GetLastPointOfRubberBand();
  /// Moves the preview's last point to `point` with the target's current end
  /// direction. The rubber band's end (GetLastPointOfRubberBand) does not
  /// change. Does nothing without a preview.
  void ModifyLastPointOfRubberBand(QORMathPoint2D const& point);
  /// Appends the preview's orthogonal-mode points to `points`, converted to
  /// active-view coordinates, after what the list already holds. The list is
  /// never cleared; without a preview it is left untouched.
  void GetPointsForOrthoMode(QORListValQORMathPoint2D& points);

 private:
  friend class QORRFLPLMLinkAgentProbe;
  friend class QORLinkAgentCapture;

  /// The side of the box (0, 0)-(width, height) nearest to (x, y), by the
  /// box's diagonals, and the anchor on it, snapped to the grid. Exported.
  ///
  /// The anchor runs along the side from 0 to the side's length less a
  /// margin of 4 at the far end, and to 0 on a side shorter than that, so it
  /// always lies on the outline. When no side is found (a value that is not
  /// a number, or x = 0 with a width of 0) the anchor keeps (x, y) and the
  /// direction is DirectionNone. All three outputs are written on every call.
  void CheckPosition(float x, float y, float width, float height, float& anchorX, float& anchorY,
                     std::uint32_t& direction);
  /// The anchor and end direction of a link on `object`. Exported.
  ///
  /// Writes (0, 0) and DirectionUnresolved first, so that every failure
  /// (E_FAIL) leaves exactly these. In a schematic (view mode 0) hands over
  /// to GetSchematicCoordinates; otherwise anchors a graph object on its box
  /// (the side nearest to `position` when `positionFlag` is set, the middle
  /// of its left side otherwise) or a node on its own anchor, a minimized
  /// instance's centre, its default anchor, or a box scaled or placed as the
  /// view mode says. E_FAIL for a null object, one that is not both a graph
  /// object and a node, or one without a 2D representation; S_OK once that
  /// test passes.
  HRESULT GetCoordinates(QORBaseUnknown_var object, unsigned char positionFlag, QORMathPoint2D position, float& x,
                         float& y, std::uint32_t& direction);
  /// The anchor and end direction of a link on a schematic port, component
  /// or route, in that order of preference. Exported.
  ///
  /// A port gives its position and the direction of its orientation; a
  /// component the position snapped to the grid and to a connection point,
  /// and its symbol's default orientation there; a route the position
  /// snapped onto it and onto its nearest segment, with the segment marks
  /// (before an origin is set) or the direction from the origin point
  /// (after), and the angled projection in angled routing. An output a path
  /// does not write keeps the caller's value. E_FAIL, nothing written, for
  /// an object of none of the three kinds; E_FAIL, with (x, y) the position,
  /// for a route without a diagram route.
  HRESULT GetSchematicCoordinates(QORBaseUnknown_var object, QORMathPoint2D position, float& x, float& y,
                                  std::uint32_t& direction);
  /// Moves (x, y) onto the nearest segment of `route`, measured by the
  /// perpendicular distance among the segments whose foot lies on the
  /// segment, ends included; a tie keeps the earlier segment. Exported.
  /// \return the number of that segment, from 1; 1, with (x, y) unchanged,
  ///         when no segment qualifies; 0, with (x, y) unchanged, for a null
  ///         route.
  static int GetIntersectingSegmentOfRoute(QORIDifRoute_var route, float& x, float& y);

  // The stretches of one pointer event, in the order DecodeNotification runs
  // them. Hidden: they are no part of the library's interface. Each is a
  // template on whether anything may watch the event (a capture or a
  // decision sink): an event nothing watches runs the copy that does not
  // ask (agent/CaptureRecords.h).

  /// The pointer position of the notification, (0, 0) when it carries none.
  /// True when a 2D indication gave it, which adds the view offsets; false
  /// for the other ways and for the (0, 0) of a missing event object.
  template <bool kObserved>
  TOLVARIN_LOCAL bool AcquirePosition(QORCommand* command, QORNotification* notification, double& px, double& py);
  /// The anchor on the object under the pointer, and the auto-routing feed.
  /// `holdsViewOffsets` tells whether (px, py) holds the view offsets already.
  /// True when the rubber band is to end on the target (a schematic target
  /// with a preview); DecodeNotification makes it so once the event is done.
  template <bool kObserved>
  TOLVARIN_LOCAL bool TrackTarget(double px, double py, bool holdsViewOffsets, float& x, float& y);
  /// The pointer over free space: grid snap and, in a schematic, both sides.
  /// The rubber band is to end on no object.
  template <bool kObserved>
  TOLVARIN_LOCAL void TrackFreeSpace(float& x, float& y);
  /// The orthogonal choice of both end directions over free space.
  template <bool kObserved>
  TOLVARIN_LOCAL void ChooseOrthogonalSides(float x, float y);
  /// The port rule: the direction in which a route leaves the origin port
  /// towards (x, y), active sheet. False, and `originSide` untouched, when the
  /// host gives none.
  template <bool kObserved>
  TOLVARIN_LOCAL bool ApplyPortRule(float x, float y, std::uint32_t& originSide);
  /// The common tail: the current point, the height snap, the rubber band's end.
  template <bool kObserved>
  TOLVARIN_LOCAL void FinishPoint(float x, float y);
  /// Snaps the current point to the origin's height when it lies close enough.
  template <bool kObserved>
  TOLVARIN_LOCAL void SnapToOriginHeight();
  /// Adds or moves the preview's moving end.
  template <bool kObserved>
  TOLVARIN_LOCAL void UpdatePreview();
  /// Switches to angled routing when the represented route's setting asks for it.
  template <bool kObserved>
  TOLVARIN_LOCAL void DetectAngledMode();
  /// Moves the preview's last point onto the route angle from the point before it.
  template <bool kObserved>
  TOLVARIN_LOCAL void ProjectMovingEndOnAngle(int previousPosition, QORMathPoint2D point);

  // What an event, and a new origin, put back when the host raises its error
  // through them: the state they found (agent/HostErrorUndo.h). Hidden.
  class EventUndo;
  class OriginUndo;

  // The bodies of public operations whose record (QORLinkAgentCapture) keeps
  // what they give back.

  /// The destructor's work: the preview, the registration, the handles.
  TOLVARIN_LOCAL void ReleaseHostObjects();
  /// ResetAgent's work.
  TOLVARIN_LOCAL HRESULT RenewPreview();
  /// GetPointsForOrthoMode's work.
  TOLVARIN_LOCAL void AppendPointsForOrthoMode(QORListValQORMathPoint2D& points);
  /// DecodeNotification's work.
  template <bool kObserved>
  TOLVARIN_LOCAL void* DecodeEvent(QORCommand* command, QORNotification* notification);
  /// DecodeNotification when a capture or a sink may watch it: the record
  /// around the work.
  [[gnu::noinline, gnu::cold]] TOLVARIN_LOCAL void* WatchedDecodeNotification(QORCommand* command,
                                                                              QORNotification* notification);
  /// PrecheckPath's work.
  template <bool kObserved>
  TOLVARIN_LOCAL QORPathElement* PickPath(QORPathElement* path);
  /// PrecheckPath when a capture or a sink may watch it.
  TOLVARIN_LOCAL QORPathElement* WatchedPrecheckPath(QORPathElement* path);
  /// The work of GetCoordinates, GetSchematicCoordinates and CheckPosition,
  /// which an event runs too.
  template <bool kObserved>
  TOLVARIN_LOCAL HRESULT AnchorOn(QORBaseUnknown_var const& object, unsigned char positionFlag, QORMathPoint2D position,
                                  float& x, float& y, std::uint32_t& direction);
  template <bool kObserved>
  TOLVARIN_LOCAL HRESULT AnchorOnSchematic(QORBaseUnknown_var const& object, QORMathPoint2D position, float& x,
                                           float& y, std::uint32_t& direction);
  template <bool kObserved>
  TOLVARIN_LOCAL void AnchorOnBoxSide(float x, float y, float width, float height, float& anchorX, float& anchorY,
                                      std::uint32_t& direction);

  // The state of the link being drawn. Each field is a row of
  // LinkAgentState.def, in this order, which gives its initial value and how
  // it reads; tests and the replay tool read it through
  // QORRFLPLMLinkAgentProbe. A new field is declared here and gets its row.
  QORMathPoint2D _CurrentPoint;              ///< end point resolved by the latest event
  QORMathPoint2D _OriginPoint;               ///< the link's origin point
  QORMathPoint2D _RubberBandEnd;             ///< what GetLastPointOfRubberBand hands out
  QORBaseUnknown_var _OriginObject;          ///< the object the link starts from, or null
  QORBaseUnknown_var _TargetObject;          ///< the object under the pointer, for one event
  QORBaseUnknown_var _RepresentedRoute;      ///< the route the link represents, or null
  std::uint32_t _OriginSide;                 ///< end direction at the origin
  std::uint32_t _TargetSide;                 ///< end direction at the moving end
  QORPolylinePreviewWrapper* _Preview;       ///< the rubber band; one reference; may be null
  unsigned char _ViewMode;                   ///< 0 schematic, 1 diagram (global), other: view
  unsigned char _AngledMode;                 ///< non-zero: angled routing is on
  int _RouteAngle;                           ///< the route angle of angled routing, degrees
  unsigned char _StraightMode;               ///< the straight-route mode last given
  float _ViewOffsetX;                        ///< the view position's X at construction
  float _ViewOffsetY;                        ///< the view position's Y at construction
  QORAutoRoutePreview* _AutoRoutePreview;    ///< the editor's; not owned; may be null
  QORIFLEditorWindow_var _AutoRouteWindow;   ///< the window registered with, while registered
  unsigned char _OriginOnHorizontalSegment;  ///< 1: the origin lies on a horizontal segment
  unsigned char _OriginOnVerticalSegment;    ///< 1: the origin lies on a vertical segment
  unsigned char _OriginSet;                  ///< 1: an origin has been set; never back to 0
  unsigned char _HorizontalSnap;             ///< 1: the moving end snaps to the origin's height
  LinkAgentSnappingMode _SnappingMode;       ///< how the height snap measures
  double _UpperSnapTolerance;                ///< height-snap threshold above the origin
  double _LowerSnapTolerance;                ///< height-snap threshold below the origin

  // Not state: buffers an event onto a route fills and the next one reuses,
  // so that it neither allocates nor faults in fresh pages. They grow to the
  // longest route seen and go with the agent.
  QORRawColldouble _RouteCoordinates;   ///< the route description's coordinates
  QORRawColldouble _SearchCoordinates;  ///< the coordinates of the nearest-segment search

  /// Where the rules report their decisions (set through the probe); not
  /// owned; null, the default, records nothing.
  LinkAgentDecisionSink* _DecisionSink = nullptr;
  /// The capture recording the agent (QORLinkAgentCapture); not owned; null,
  /// the default, records nothing.
  QORLinkAgentCapture* _Capture = nullptr;

  static QORMetaClass* meta_object;  ///< the class's meta-class, null until first registered
};
