/*
 * Draws a scenario and its replay as an SVG picture. TraceOutline folds the trace step by step
 * into the area it reached, the pointer positions and the last step worth showing. Draw turns the
 * scene into Shapes, measures them together with that area, and sizes a Canvas whose unit scales
 * strokes, marks and text. SceneSvg lays the shown step over this background, while
 * ScenePictureForPage leaves empty layers instead. Positions stay in the agent's coordinates with
 * Y upward until Canvas writes them, and points that are not finite or lie too far out are skipped
 * rather than failing the picture.
 */
#include "SvgWriter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "LinkEndDirection.h"

namespace replay {
namespace {

constexpr double kFar = 1e12;  // beyond this a point is not drawn
// Counts the steps across one axis, not the lines: 100 steps may show 101 lines when both edges
// fall on the grid.
constexpr int kMaxGridLines = 100;
// The pointer and the last rubber-band point (magenta) often lie close
// together: far apart in hue, so that neither is taken for the other.
constexpr char const* kPointerColour = "#00897b";

bool Drawable(Point const& point) {
  return std::isfinite(point.x) && std::isfinite(point.y) && std::fabs(point.x) <= kFar && std::fabs(point.y) <= kFar;
}

// Seven significant digits keep the file short: 1234567.89 is written as 1234568. The longest
// results, such as -1.234567e-308, take 14 characters, so the buffer cannot cut one off and the
// length is the real one.
std::string Fmt(double value) {
  char buffer[32];
  int const length = std::snprintf(buffer, sizeof buffer, "%.7g", value);
  return std::string(buffer, static_cast<std::size_t>(length));
}

// Starts inside out, with the minimum at +infinity and the maximum at -infinity, so the first
// drawable point sets both sides of both axes and no flag is needed to tell that nothing was
// added.
struct Bounds {
  double minX = std::numeric_limits<double>::infinity();
  double minY = std::numeric_limits<double>::infinity();
  double maxX = -std::numeric_limits<double>::infinity();
  double maxY = -std::numeric_limits<double>::infinity();

  void Add(Point const& point) {
    if (!Drawable(point)) return;
    minX = std::min(minX, point.x);
    minY = std::min(minY, point.y);
    maxX = std::max(maxX, point.x);
    maxY = std::max(maxY, point.y);
  }
  // The same as adding the points `extent` came from, after these: min and
  // max keep the first of equal values (0 and -0 alike), in either order.
  void Add(TraceOutline::Extent const& extent) {
    // No Drawable check here: TraceOutline::Reach has already dropped the points that fail it.
    minX = std::min(minX, extent.minX);
    minY = std::min(minY, extent.minY);
    maxX = std::max(maxX, extent.maxX);
    maxY = std::max(maxY, extent.maxY);
  }
  // Looking at X is enough, since the two axes are always widened together. The negated form also
  // counts a NaN as empty.
  bool Empty() const { return !(minX <= maxX); }
};

// The sheet point shown at a point of the active view.
Point SheetFromView(Point const& view, DrawingSpace const& space) {
  // Undoes view = sheet * scale + offset, the relation GridSvg uses the other way round. With
  // offset 50 and scale 2, view 70 is sheet 10. A zero scale gives an infinity or NaN, which
  // Drawable later turns away.
  return Point{(view.x - space.offsetX) / space.scaleX, (view.y - space.offsetY) / space.scaleY};
}

// Where each scene object is drawn, in the agent's coordinates.
struct Shapes {
  struct Box {
    std::string label;
    Point min;
    Point max;
    bool dashed = false;
  };
  struct Port {
    std::string label;
    Point at;
    Point orientation;
  };
  struct Line {
    std::string label;
    std::vector<Point> points;
  };
  struct Anchor {
    std::string label;
    Point at;
  };
  std::vector<Box> boxes;
  std::vector<Port> ports;
  std::vector<Line> routes;
  std::vector<Anchor> anchors;
};

// A negative scale swaps the corners, so the minimum and maximum are taken again after the
// conversion. With scaleY -1 and offset 0, view Y from 2 to 5 becomes -2 and -5, and the box must
// run from -5 to -2.
Shapes::Box SheetBox(std::string label, SymbolDesc const& symbol, DrawingSpace const& space) {
  Point const a = SheetFromView(symbol.min, space);
  Point const b = SheetFromView(symbol.max, space);
  return Shapes::Box{
      std::move(label), {std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

// One object can add up to three boxes and an anchor, each under its own test. Nothing is
// converted with SheetFromView here, unlike the boxes of components: the values are used as sheet
// coordinates.
void AddOccurrence(GphObjectDesc const& object, Shapes& shapes) {
  float const* e = object.extent;
  // The extent is ordered X from, X to, Y from, Y to, so the corners pair e[0] with e[2] and e[1]
  // with e[3]. It is left out only when it has no size on either axis.
  if (e[0] != e[1] || e[2] != e[3]) {
    shapes.boxes.push_back({object.id + " (extent)", {e[0], e[2]}, {e[1], e[3]}, true});
  }
  if (object.box != 0 && (object.width != 0.0f || object.height != 0.0f)) {
    Point const origin{object.placementOriginX, object.placementOriginY};
    // A negative placement scale puts this corner before the origin: origin 10, width 4 and scale
    // -2 give 2, hence the sorting below into a box from 2 to 10.
    Point const far{origin.x + static_cast<double>(object.width * object.placementScaleX),
                    origin.y + static_cast<double>(object.height * object.placementScaleY)};
    shapes.boxes.push_back({object.id,
                            {std::min(origin.x, far.x), std::min(origin.y, far.y)},
                            {std::max(origin.x, far.x), std::max(origin.y, far.y)}});
  }
  if (object.symbol) {
    SymbolDesc const& s = *object.symbol;
    shapes.boxes.push_back({object.id + " (" + s.name + ")",
                            {std::min(s.min.x, s.max.x), std::min(s.min.y, s.max.y)},
                            {std::max(s.min.x, s.max.x), std::max(s.min.y, s.max.y)}});
  }
  if (object.hasAnchor) shapes.anchors.push_back({object.id, {object.anchorX, object.anchorY}});
}

Shapes CollectShapes(SceneDesc const& scene, DrawingSpace const& space) {
  Shapes shapes;
  for (SchComponentDesc const& component : scene.components) {
    if (component.symbol) shapes.boxes.push_back(SheetBox(component.id, *component.symbol, space));
  }
  for (SchPortDesc const& port : scene.ports) {
    // A port left out here has neither a mark nor a say in how large the picture is.
    if (!port.hasDifPort) continue;
    // The orientation is a direction in the view; only its signs matter here.
    Point const orientation{port.orientation.x * (space.scaleX < 0 ? -1.0 : 1.0),
                            port.orientation.y * (space.scaleY < 0 ? -1.0 : 1.0)};
    shapes.ports.push_back({port.id, SheetFromView(port.position, space), orientation});
  }
  // Route points are copied as they stand, while component symbols and port positions go through
  // SheetFromView: they are given in the active view.
  for (SchRouteDesc const& route : scene.routes) shapes.routes.push_back({route.id, route.points});
  for (GphObjectDesc const& object : scene.graphObjects) AddOccurrence(object, shapes);
  return shapes;
}

// Measures positions only. Labels, port squares and direction arrows are drawn around these points
// later and have just the margin that Canvas adds.
Bounds MeasureAll(Shapes const& shapes, TraceOutline const& outline) {
  Bounds bounds;
  for (auto const& box : shapes.boxes) {
    bounds.Add(box.min);
    bounds.Add(box.max);
  }
  for (auto const& port : shapes.ports) bounds.Add(port.at);
  for (auto const& route : shapes.routes) {
    for (Point const& point : route.points) bounds.Add(point);
  }
  for (auto const& anchor : shapes.anchors) bounds.Add(anchor.at);
  bounds.Add(outline.Reach());
  return bounds;
}

// Up is +1 because the flip of Y happens later, in Canvas. Any value other than the four single
// directions, combinations included, has no vector, and StepSvg then draws no arrow for it.
std::optional<Point> DirectionVector(std::uint32_t direction) {
  switch (direction) {
    case DirectionLeft: return Point{-1.0, 0.0};
    case DirectionUp: return Point{0.0, 1.0};
    case DirectionRight: return Point{1.0, 0.0};
    case DirectionDown: return Point{0.0, -1.0};
    default: return std::nullopt;
  }
}

// Writes SVG elements in the agent's coordinates: Y is flipped on output.
class Canvas {
 public:
  // Fixes the visible area and the unit once. Every size in the drawing is a multiple of the unit,
  // so marks look alike whether the scene is 20 or 20000 across.
  Canvas(Bounds bounds, bool legendStrip) {
    if (bounds.Empty()) bounds = Bounds{-100.0, -100.0, 100.0, 100.0};
    // The floor of 20 keeps a single point or a tiny scene from giving a picture of no size, which
    // would make the unit zero and break the division in OpenSvg.
    double const span = std::max({bounds.maxX - bounds.minX, bounds.maxY - bounds.minY, 20.0});
    // The margin comes to at least 34 units: for a span S it is 0.08 S, and the unit is at most
    // 0.58 S / 250. StepSvg's arrows, 32 units long, therefore stay inside the picture even when
    // they start at its edge. Check this when changing either number.
    double const margin = span * 0.08;
    double const cx = (bounds.minX + bounds.maxX) / 2.0;
    double const cy = (bounds.minY + bounds.maxY) / 2.0;
    // The shorter side gets at least a quarter of the span, so that a flat scene is not a sliver.
    // Bounds of 100 by 10 give span 100, margin 8, halfW 58 and halfH 25 / 2 + 8 = 20.5.
    double const halfW = std::max(bounds.maxX - bounds.minX, span * 0.25) / 2.0 + margin;
    double const halfH = std::max(bounds.maxY - bounds.minY, span * 0.25) / 2.0 + margin;
    _min = Point{cx - halfW, cy - halfH};
    _max = Point{cx + halfW, cy + halfH};
    // Makes the longer side 500 units before the legend strip is added, so the strip does not
    // change the size of any mark.
    _unit = std::max(halfW, halfH) / 250.0;
    // A strip on the right for the legend, clear of the scene.
    _legendX = _max.x;
    if (legendStrip) _max.x += 150.0 * _unit;
  }

  double LegendX() const { return _legendX; }

  Point Min() const { return _min; }
  Point Max() const { return _max; }
  double Unit() const { return _unit; }

  std::string ViewBox() const {
    // With Y flipped, the top left corner is (min X, -max Y).
    return Fmt(_min.x) + " " + Fmt(-_max.y) + " " + Fmt(_max.x - _min.x) + " " + Fmt(_max.y - _min.y);
  }
  std::string Xy(Point const& p) const { return Fmt(p.x) + "," + Fmt(-p.y); }
  std::string U(double times) const { return Fmt(_unit * times); }

  // A point that cannot be drawn lifts the pen, so the line shows a gap there instead of a false
  // segment joining its neighbours: A, bad, B, C is written as M A, M B L C. The attributes go out
  // unescaped and must already be valid markup.
  std::string Polyline(std::vector<Point> const& points, std::string const& attributes) const {
    std::string path;
    bool pen = false;
    for (Point const& point : points) {
      if (!Drawable(point)) {
        pen = false;
        continue;
      }
      path += (pen ? " L" : (path.empty() ? "M" : " M")) + Xy(point);
      pen = true;
    }
    if (path.empty()) return std::string();
    return "<path d=\"" + path + "\" fill=\"none\" " + attributes + "/>\n";
  }

  std::string Circle(Point const& at, double radius, std::string const& attributes) const {
    if (!Drawable(at)) return std::string();
    return "<circle cx=\"" + Fmt(at.x) + "\" cy=\"" + Fmt(-at.y) + "\" r=\"" + U(radius) + "\" " + attributes + "/>\n";
  }

  std::string Rect(Point const& min, Point const& max, std::string const& attributes) const {
    if (!Drawable(min) || !Drawable(max)) return std::string();
    // The upper edge is max.y, so its negative is the SVG y: a box from (0, 0) to (10, 5) gets y
    // -5 and height 5.
    return "<rect x=\"" + Fmt(min.x) + "\" y=\"" + Fmt(-max.y) + "\" width=\"" + Fmt(max.x - min.x) + "\" height=\"" +
           Fmt(max.y - min.y) + "\" " + attributes + "/>\n";
  }

  std::string Text(Point const& at, std::string const& text, double size, std::string const& attributes) const {
    if (!Drawable(at) || text.empty()) return std::string();
    return "<text x=\"" + Fmt(at.x) + "\" y=\"" + Fmt(-at.y) + "\" font-size=\"" + U(size) + "\" " + attributes + ">" +
           EscapeXml(text) + "</text>\n";
  }

  // An arrow from `tail` to `head`, with its head drawn as a triangle.
  std::string Arrow(Point const& tail, Point const& head, std::string const& colour) const {
    if (!Drawable(tail) || !Drawable(head)) return std::string();
    double const dx = head.x - tail.x;
    double const dy = head.y - tail.y;
    double const length = std::hypot(dx, dy);
    // Two equal points have no direction, and dividing by their distance would give NaN
    // coordinates.
    if (!(length > 0.0)) return std::string();
    double const ux = dx / length;
    double const uy = dy / length;
    double const size = _unit * 9.0;
    // The shaft ends at the base of the triangle, so its thick stroke does not blunt the tip. The
    // triangle is 9 units long and 9 wide, its corners lying half its size to each side of the
    // base.
    Point const base{head.x - ux * size, head.y - uy * size};
    Point const left{base.x - uy * size * 0.5, base.y + ux * size * 0.5};
    Point const right{base.x + uy * size * 0.5, base.y - ux * size * 0.5};
    return Polyline({tail, base}, "stroke=\"" + colour + "\" stroke-width=\"" + U(2.5) + "\"") + "<path d=\"M" +
           Xy(head) + " L" + Xy(left) + " L" + Xy(right) + " Z\" fill=\"" + colour + "\"/>\n";
  }

 private:
  Point _min;
  Point _max;
  double _unit = 1.0;
  double _legendX = 0.0;
};

// Grid lines at multiples of the pitch in the active view, drawn where they
// fall on the sheet; coarsened by tens when they would be too dense to see.
std::string GridSvg(Canvas const& canvas, DrawingSpace const& space) {
  std::string path;
  for (int axis = 0; axis < 2; ++axis) {
    double const scale = axis == 0 ? space.scaleX : space.scaleY;
    double const offset = axis == 0 ? space.offsetX : space.offsetY;
    double const lo = axis == 0 ? canvas.Min().x : canvas.Min().y;
    double const hi = axis == 0 ? canvas.Max().x : canvas.Max().y;
    // The visible range is carried into the view, where the grid is regular. A negative scale
    // turns it round, hence the minimum and maximum after it.
    double const v1 = lo * scale + offset;
    double const v2 = hi * scale + offset;
    double const vmin = std::min(v1, v2);
    double const vmax = std::max(v1, v2);
    double step = space.gridPitch;
    // A range of 2500 with pitch 10 would need 250 steps, so the pitch becomes 100 and 25 remain.
    // Multiplying by ten keeps every line on a true multiple of the pitch. The count of 400 ends
    // the search for extreme values.
    for (int i = 0; i < 400 && std::isfinite(step) && step > 0.0 && (vmax - vmin) / step > kMaxGridLines; ++i)
      step *= 10.0;
    // Skips this axis alone when the pitch is zero, negative or not finite, or is still too fine.
    // The negated comparisons make NaN land here too.
    if (!std::isfinite(step) || !(step > 0.0) || !((vmax - vmin) / step <= kMaxGridLines)) continue;
    double const first = std::ceil(vmin / step);
    for (int k = 0; k <= kMaxGridLines + 1; ++k) {
      // Multiplied afresh for each line, so that rounding errors do not add up as they would by
      // adding the step repeatedly.
      double const view = (first + k) * step;
      if (view > vmax) break;
      double const sheet = (view - offset) / scale;
      Point const a = axis == 0 ? Point{sheet, canvas.Min().y} : Point{canvas.Min().x, sheet};
      Point const b = axis == 0 ? Point{sheet, canvas.Max().y} : Point{canvas.Max().x, sheet};
      if (!Drawable(a) || !Drawable(b)) continue;
      path += "M" + canvas.Xy(a) + " L" + canvas.Xy(b) + " ";
    }
  }
  if (path.empty()) return std::string();
  // Drops the space left after the last line.
  path.pop_back();
  char const* colour = space.snapToGrid != 0 ? "#d5dbe3" : "#eceff3";
  return "<g id=\"grid\"><path d=\"" + path + "\" fill=\"none\" stroke=\"" + colour + "\" stroke-width=\"" +
         canvas.U(0.8) + "\"/></g>\n";
}

// For people to read, so Y is not flipped here, unlike in Canvas::Xy.
std::string At(Point const& p) { return "(" + Fmt(p.x) + ", " + Fmt(p.y) + ")"; }

// A group that names the object it holds, for the page's hover readout.
std::string Named(std::string const& name, std::string const& info, std::string const& body) {
  // An object with nothing drawable gets no group, so the page has no empty element to name.
  if (body.empty()) return body;
  return "<g data-name=\"" + EscapeXml(name) + "\" data-info=\"" + EscapeXml(info) + "\">\n" + body + "</g>\n";
}

std::string RouteInfo(std::vector<Point> const& points) {
  std::string info = "route of " + std::to_string(points.size()) + " points";
  if (!points.empty()) info += ", from " + At(points.front()) + " to " + At(points.back());
  return info;
}

// Later elements cover earlier ones in SVG: boxes come first as the backdrop, then routes, ports
// and anchors, so that the small marks stay visible.
std::string ShapesSvg(Canvas const& canvas, Shapes const& shapes) {
  std::string out = "<g id=\"scene\">\n";
  for (auto const& box : shapes.boxes) {
    std::string body =
        canvas.Rect(box.min, box.max,
                    std::string("fill=\"#f4f1e8\" stroke=\"#6b5e3c\" stroke-width=\"") + canvas.U(1.5) + "\"" +
                        (box.dashed ? " stroke-dasharray=\"" + canvas.U(4) + "\" fill-opacity=\"0.4\"" : ""));
    body += canvas.Text({box.min.x, box.max.y + canvas.Unit() * 4.0}, box.label, 11, "fill=\"#6b5e3c\"");
    out += Named(box.label, "box from " + At(box.min) + " to " + At(box.max), body);
  }
  for (auto const& route : shapes.routes) {
    std::string body = canvas.Polyline(route.points, "stroke=\"#8a8f98\" stroke-width=\"" + canvas.U(4) +
                                                         "\" stroke-linejoin=\"round\" stroke-linecap=\"round\"");
    if (!route.points.empty()) {
      Point const& first = route.points.front();
      body += canvas.Text({first.x + canvas.Unit() * 4.0, first.y + canvas.Unit() * 4.0}, route.label, 11,
                          "fill=\"#5d626b\"");
    }
    out += Named(route.label, RouteInfo(route.points), body);
  }
  for (auto const& port : shapes.ports) {
    double const u = canvas.Unit();
    std::string body = canvas.Rect({port.at.x - 4.0 * u, port.at.y - 4.0 * u},
                                   {port.at.x + 4.0 * u, port.at.y + 4.0 * u}, "fill=\"#2b5797\"");
    double const length = std::hypot(port.orientation.x, port.orientation.y);
    // Only the direction is used: the stub is 14 units long whatever the orientation's length, and
    // a zero orientation has none.
    if (std::isfinite(length) && length > 0.0) {
      Point const tip{port.at.x + port.orientation.x / length * 14.0 * u,
                      port.at.y + port.orientation.y / length * 14.0 * u};
      body += canvas.Polyline({port.at, tip}, "stroke=\"#2b5797\" stroke-width=\"" + canvas.U(2) + "\"");
    }
    body += canvas.Text({port.at.x + 6.0 * u, port.at.y - 12.0 * u}, port.label, 11, "fill=\"#2b5797\"");
    out += Named(port.label, "port at " + At(port.at), body);
  }
  for (auto const& anchor : shapes.anchors) {
    out += Named(anchor.label, "anchor at " + At(anchor.at), canvas.Circle(anchor.at, 3.0, "fill=\"#6b5e3c\""));
  }
  return out + "</g>\n";
}

// Draws one step over the scene, its parts in order from bottom to top. The preview and the
// orthogonal path come as full lists because the frame itself holds only what a step changed.
// Colours set here are repeated as literals in Legend, except kPointerColour, and must be changed
// in both.
std::string StepSvg(Canvas const& canvas, Frame const& frame, std::vector<PreviewPoint> const& preview,
                    std::vector<Point> const& orthoMode) {
  std::string out;
  double const u = canvas.Unit();
  std::vector<Point> band;
  band.reserve(preview.size());
  for (PreviewPoint const& point : preview) band.push_back(point.at);
  if (orthoMode.size() > 1) {
    out += canvas.Polyline(orthoMode, "stroke=\"#7fb0e0\" stroke-width=\"" + canvas.U(2) + "\" stroke-dasharray=\"" +
                                          canvas.U(6) + " " + canvas.U(4) + "\"");
  }
  out += canvas.Polyline(band, "stroke=\"#1565c0\" stroke-width=\"" + canvas.U(2.5) + "\"");
  for (Point const& point : band) out += canvas.Circle(point, 3.0, "fill=\"#1565c0\"");
  for (AutoRouteFeed const& feed : frame.autoRoute) {
    out += canvas.Polyline({feed.origin, feed.target}, "stroke=\"#8e24aa\" stroke-width=\"" + canvas.U(1.5) +
                                                           "\" stroke-dasharray=\"" + canvas.U(2) + " " + canvas.U(3) +
                                                           "\"");
  }
  // The origin's arrow points away from it, toward its side.
  if (frame.agentAlive && frame.originSet) {
    if (std::optional<Point> d = DirectionVector(frame.originSide)) {
      Point const head{frame.origin.x + d->x * 32.0 * u, frame.origin.y + d->y * 32.0 * u};
      out += canvas.Arrow(frame.origin, head, "#2e7d32");
    }
    out += canvas.Circle(frame.origin, 5.0, "fill=\"none\" stroke=\"#2e7d32\" stroke-width=\"" + canvas.U(2) + "\"");
  }
  // A single point is just the start of the band, so there is no target end to mark yet.
  if (frame.agentAlive && preview.size() > 1) {
    Point const end = preview.back().at;
    if (std::optional<Point> d = DirectionVector(frame.targetSide)) {
      // The target's arrow points into the end from its side: for DirectionLeft the tail lies 32
      // units left of the end and the arrow runs right.
      Point const tail{end.x + d->x * 32.0 * u, end.y + d->y * 32.0 * u};
      out += canvas.Arrow(tail, end, "#ef6c00");
    } else {
      out += canvas.Circle(end, 5.0, "fill=\"none\" stroke=\"#ef6c00\" stroke-width=\"" + canvas.U(2) + "\"");
    }
  }
  if (frame.agentAlive) {
    Point const& e = frame.rubberBandEnd;
    out += canvas.Polyline({{e.x - 4.0 * u, e.y - 4.0 * u}, {e.x + 4.0 * u, e.y + 4.0 * u}},
                           "stroke=\"#c2185b\" stroke-width=\"" + canvas.U(1.5) + "\"");
    out += canvas.Polyline({{e.x - 4.0 * u, e.y + 4.0 * u}, {e.x + 4.0 * u, e.y - 4.0 * u}},
                           "stroke=\"#c2185b\" stroke-width=\"" + canvas.U(1.5) + "\"");
  }
  if (frame.pointer) {
    out += canvas.Circle(*frame.pointer, 6.0,
                         std::string("fill=\"none\" stroke=\"") + kPointerColour + "\" stroke-width=\"" +
                             canvas.U(1.5) + "\" stroke-dasharray=\"" + canvas.U(2) + "\"");
  }
  return out;
}

// Seven rows of 13 units starting 16 below the top reach 94 units down. The picture is never less
// than about 176 units high, so they fit; count again when adding entries.
std::string Legend(Canvas const& canvas) {
  double const u = canvas.Unit();
  Point at{canvas.LegendX() + 6.0 * u, canvas.Max().y - 16.0 * u};
  struct Entry {
    char const* colour;
    char const* text;
  };
  static Entry const entries[] = {
      {"#1565c0", "rubber band"},         {"#7fb0e0", "orthogonal-mode path"},   {"#2e7d32", "origin and its side"},
      {"#ef6c00", "target side"},         {"#c2185b", "last rubber-band point"}, {kPointerColour, "pointer"},
      {"#8e24aa", "auto-routing preview"}};
  std::string out = "<g id=\"legend\">\n";
  for (Entry const& entry : entries) {
    out += canvas.Rect(at, {at.x + 8.0 * u, at.y + 8.0 * u}, std::string("fill=\"") + entry.colour + "\"");
    out += canvas.Text({at.x + 12.0 * u, at.y}, entry.text, 10, "fill=\"#333\"");
    // Y grows upward here, so the next row is lower.
    at.y -= 13.0 * u;
  }
  return out + "</g>\n";
}

struct Picture {
  Canvas canvas;
  std::string background;
};

// The page draws its legend beside the picture, where zooming leaves it be.
Picture Draw(Scenario const& scenario, TraceOutline const& outline, bool legend) {
  Shapes const shapes = CollectShapes(scenario.scene, outline.Space());
  Canvas canvas(MeasureAll(shapes, outline), legend);
  std::string background = canvas.Rect(canvas.Min(), canvas.Max(), "fill=\"#ffffff\"") +
                           GridSvg(canvas, outline.Space()) + ShapesSvg(canvas, shapes) +
                           (legend ? Legend(canvas) : std::string());
  // The canvas goes along with the text because an overlay must be drawn with the same area and
  // unit to line up.
  return Picture{canvas, std::move(background)};
}

std::string OpenSvg(Canvas const& canvas, std::string const& extra) {
  double const w = canvas.Max().x - canvas.Min().x;
  double const h = canvas.Max().y - canvas.Min().y;
  // The width is fixed at 900 and the height follows the shape: a square scene with its legend
  // strip is 650 by 500 units and gets 692. Past the limits the viewBox keeps its proportions and
  // the spare room stays blank.
  double const height = std::clamp(900.0 * h / w, 300.0, 1400.0);
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"" + canvas.ViewBox() + "\" width=\"900\" height=\"" +
         Fmt(std::round(height)) + "\" font-family=\"DejaVu Sans, Arial, sans-serif\"" + extra + ">\n";
}

}  // namespace

// Steps must be added in order, as each one's lists are stored as changes to those before.
TraceOutline::TraceOutline(Trace const& trace) : _space(trace.space) {
  for (TraceStep const& step : trace.steps) Add(step.frame, step.op);
}

void TraceOutline::Reach(Point const& point) {
  if (!Drawable(point)) return;
  _reach.minX = std::min(_reach.minX, point.x);
  _reach.minY = std::min(_reach.minY, point.y);
  _reach.maxX = std::max(_reach.maxX, point.x);
  _reach.maxY = std::max(_reach.maxY, point.y);
}

namespace {

// A list as a step left it, from the one before and what the step wrote
// (Trace.h): the kept run cut out in place, so that the cost is what changed.
template <class T>
void Apply(std::deque<T>& held, KeptList<T> const& step) {
  // Example: held a b c d, keptFrom 1, kept 2, head x, added y. Dropping the front leaves b c d,
  // the resize leaves b c, and the result is x b c y. With kept 0 the list is replaced by head and
  // added. The minimums hold counts beyond the list's end to what is there.
  std::size_t const from = std::min(held.size(), step.keptFrom);
  held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(from));
  held.resize(std::min(held.size(), step.kept));
  held.insert(held.begin(), step.head.begin(), step.head.end());
  held.insert(held.end(), step.added.begin(), step.added.end());
}

}  // namespace

void TraceOutline::Add(Frame const& frame, std::string const& op) {
  // Every point a preview held was written whole or added at some step.
  for (PreviewPoint const& point : frame.preview.head) Reach(point.at);
  // Points in the kept run were counted at the step that brought them in, so the area covers the
  // whole gesture and not only its final state.
  for (PreviewPoint const& point : frame.preview.added) Reach(point.at);
  if (frame.agentAlive) {
    Reach(frame.origin);
    Reach(frame.rubberBandEnd);
  }
  if (frame.pointer) Reach(*frame.pointer);
  // Taken before the push, so it is this step's index from zero. Pointers are recorded for every
  // step, even one that is not shown.
  std::size_t const index = _pointers.size();
  _pointers.push_back(frame.pointer);
  // A step without an agent holds no lists, and the first preview after it
  // is written whole: the lists stay those of the step shown until then.
  if (frame.agentAlive) {
    Apply(_preview, frame.preview);
    Apply(_orthoMode, frame.orthoMode);
  } else if (_shownAlive) {
    return;
  }
  _shownAlive = frame.agentAlive;
  _shownIndex = index;
  _shownOp = op;
  // Copied field by field without the preview and orthogonal-mode lists: those in the frame are
  // only changes, and the full ones are in _preview and _orthoMode.
  _shownFrame.agentAlive = frame.agentAlive;
  _shownFrame.hasPreview = frame.hasPreview;
  _shownFrame.origin = frame.origin;
  _shownFrame.originSide = frame.originSide;
  _shownFrame.originSet = frame.originSet;
  _shownFrame.rubberBandEnd = frame.rubberBandEnd;
  _shownFrame.targetSide = frame.targetSide;
  _shownFrame.pointer = frame.pointer;
  _shownFrame.autoRoute = frame.autoRoute;
}

// Fit for element text and quoted attributes alike, as both kinds of quote are replaced. Bytes
// from 0x80 up are copied as they are apart from the case below, so the text should already be
// UTF-8.
std::string EscapeXml(std::string const& text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for control characters.
    auto const c = static_cast<unsigned char>(text[i]);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters, and U+FFFE and U+FFFF, have no place in XML.
        if ((c < 0x20 && c != '\t' && c != '\n') || c == 0x7f) {
          out += '?';
        } else if (c == 0xef && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xbf &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xfe) == 0xbe) {
          out += '?';
          // U+FFFE and U+FFFF are the bytes EF BF BE and EF BF BF. The loop steps over the first
          // byte itself, so one question mark stands for all three.
          i += 2;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string SceneSvg(Scenario const& scenario, TraceOutline const& outline) {
  Picture const picture = Draw(scenario, outline, true);
  std::string title = scenario.name.empty() ? "tolvarin-replay" : scenario.name;
  // The rubber band as the agent last held it: the steps after its
  // destruction have none to show.
  std::string overlay;
  if (outline.Steps() > 0) {
    // ShownIndex counts from zero and the title from one. The step named may be earlier than the
    // last one if the agent was destroyed before the end.
    title += " - after step " + std::to_string(outline.ShownIndex() + 1) + " (" + outline.ShownOp() + ")";
    overlay = "<g id=\"final-step\">\n" +
              StepSvg(picture.canvas, outline.ShownFrame(), outline.ShownPreview(), outline.ShownOrthoMode()) +
              "</g>\n";
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + OpenSvg(picture.canvas, "") + "<title>" + EscapeXml(title) +
         "</title>\n" + picture.background + overlay + "</svg>\n";
}

std::string SceneSvg(Scenario const& scenario, Trace const& trace) { return SceneSvg(scenario, TraceOutline(trace)); }

// Gives the same background and unit as SceneSvg, but without the legend and its strip. The two
// empty groups come last so that whatever is put in them lies above the scene. The unit is
// returned separately because the SVG text holds only sizes already multiplied by it.
PagePicture ScenePictureForPage(Scenario const& scenario, TraceOutline const& outline) {
  Picture const picture = Draw(scenario, outline, false);
  std::string svg = OpenSvg(picture.canvas, " id=\"scene-picture\" preserveAspectRatio=\"xMidYMid meet\"") +
                    picture.background + "<g id=\"why-layer\"></g>\n<g id=\"step-layer\"></g>\n</svg>\n";
  return PagePicture{std::move(svg), picture.canvas.Unit()};
}

}  // namespace replay
