// The route search as the agent runs it, from the host's route object: the
// agent's GetIntersectingSegmentOfRoute (the static form, which fills a list
// of its own on every call), and Boost.Geometry fed the way the agent is fed
// (the description's coordinates and the view position), so that both do the
// same work from the same input. HostFetch is that feeding alone.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "BenchSupport.h"
#include "BoostNearestSegment.h"
#include "QORIDifRoute.h"
#include "QORIDifRouteDescription.h"
#include "QORRFLPLMBaseUIServices.h"
#include "QORRFLPLMLinkAgentProbe.h"
#include "RouteGenerators.h"
#include "RouteSearchCases.h"
#include "qorsim/QORSimHost.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace tolvarin_bench {
namespace {

// A diagram route over a cached route, with a view position that is not 0.
class HostRoute {
 public:
  HostRoute(RouteShape shape, std::size_t points) {
    QORSimHost::Reset();
    QORSimHost::State().viewPositionX = 12.5f;
    QORSimHost::State().viewPositionY = -7.25f;
    QORHandle<QORSimDifRoute> route = QORMake<QORSimDifRoute>();
    RouteXY const& xy = CachedRoute(shape, points);
    for (std::size_t i = 0; i + 1 < xy.size(); i += 2) route->points.emplace_back(xy[i], xy[i + 1]);
    _route = route;
  }
  ~HostRoute() {
    _route = nullptr;
    QORSimHost::Reset();
  }
  HostRoute(HostRoute const&) = delete;
  HostRoute& operator=(HostRoute const&) = delete;

  QORIDifRoute_var const& Route() const { return _route; }

 private:
  QORIDifRoute_var _route;
};

// What every search needs from the host before it starts.
struct Fetched {
  QORRawColldouble coordinates;
  double offsetX = 0.0;
  double offsetY = 0.0;
};

void Fetch(QORIDifRoute_var const& route, Fetched& fetched) {
  if (QORIDifRouteDescription_var const description(route); description) {
    static_cast<void>(description->GetCoordinates(fetched.coordinates));
  }
  float vx = 0.0f;
  float vy = 0.0f;
  static_cast<void>(QORRFLPLMBaseUIServices::GetViewPosition(QORBaseUnknown_var(), vx, vy));
  fetched.offsetX = static_cast<double>(vx);
  fetched.offsetY = static_cast<double>(vy);
}

// Moves (x, y) to the nearest point of the segment from (ends[0], ends[1]) to
// (ends[2], ends[3]), each shifted by the offset.
void MoveOntoSegment(double const* ends, double offsetX, double offsetY, float& x, float& y) {
  double const ax = ends[0] + offsetX;
  double const ay = ends[1] + offsetY;
  double const dx = ends[2] + offsetX - ax;
  double const dy = ends[3] + offsetY - ay;
  double const squared = dx * dx + dy * dy;
  double t = squared > 0.0 ? ((static_cast<double>(x) - ax) * dx + (static_cast<double>(y) - ay) * dy) / squared : 0.0;
  t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
  x = static_cast<float>(ax + t * dx);
  y = static_cast<float>(ay + t * dy);
}

template <class Search>
void RunSearches(benchmark::State& state, RouteShape shape, Search&& search) {
  HostRoute const host(shape, static_cast<std::size_t>(state.range(0)));
  std::vector<PointerPosition> const& positions =
      CachedPointerPositions(shape, static_cast<std::size_t>(state.range(0)));
  std::size_t next = 0;
  AllocationProbe probe;
  for ([[maybe_unused]] auto _ : state) {
    PointerPosition const& at = positions[next];
    next = (next + 1) % positions.size();
    float x = at.x;
    float y = at.y;
    int const k = search(host.Route(), x, y);
    benchmark::DoNotOptimize(k);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
  }
  probe.Report(state);
  ReportSegments(state);
}

void AgentSearch(benchmark::State& state, RouteShape shape) {
  RunSearches(state, shape, [](QORIDifRoute_var const& route, float& x, float& y) {
    return QORRFLPLMLinkAgentProbe::GetIntersectingSegmentOfRoute(route, x, y);
  });
}

void BoostFromHost(benchmark::State& state, RouteShape shape) {
  RunSearches(state, shape, [](QORIDifRoute_var const& route, float& x, float& y) {
    Fetched fetched;
    Fetch(route, fetched);
    BoostPoint const p(static_cast<double>(x), static_cast<double>(y));
    double const* xy = fetched.coordinates.begin();
    int const k = BoostNearestSegmentOfCoordinates(xy, static_cast<std::size_t>(fetched.coordinates.Size()),
                                                   fetched.offsetX, fetched.offsetY, p)
                      .segment;
    // A user then needs the nearest point of that segment, too.
    if (k > 0) MoveOntoSegment(xy + 2 * static_cast<std::ptrdiff_t>(k - 1), fetched.offsetX, fetched.offsetY, x, y);
    return k;
  });
}

void HostFetch(benchmark::State& state, RouteShape shape) {
  RunSearches(state, shape, [](QORIDifRoute_var const& route, float&, float&) {
    Fetched fetched;
    Fetch(route, fetched);
    benchmark::DoNotOptimize(fetched.coordinates.begin());
    return fetched.coordinates.Size();
  });
}

}  // namespace

TOLVARIN_ROUTE_SEARCH_BENCHMARK(AgentSearch);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(BoostFromHost);
TOLVARIN_ROUTE_SEARCH_BENCHMARK(HostFetch);

}  // namespace tolvarin_bench
