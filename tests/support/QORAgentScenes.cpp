/*
 * Makes the link agent and the angled-edition route that agent tests start from, and copies a
 * preview wrapper into plain points that tests can compare and print.
 */
#include "QORAgentScenes.h"

#include <ostream>

#include "qorsim/QORSimFaults.h"

QORLinkAgent_var MakeAgent() { return QORMake<QORRFLPLMLinkAgentObject>("unused", "LinkAgent", "Link", 0u); }

QORHandle<QORSimSchRoute> MakeAngledEditionRoute(double angledEditionSetting) {
  QORHandle<QORSimSchRoute> route = MakeSchematicRoute({});
  // The cast is unchecked: it relies on MakeSchematicRoute giving a QORSimDifRoute as the diagram
  // route.
  static_cast<QORSimDifRoute*>(route->difRoute.GetPointer())->angledEditionSetting = angledEditionSetting;
  return route;
}

std::vector<QORPreviewPoint> PreviewPoints(QORPolylinePreviewWrapper const& preview) {
  std::vector<QORPreviewPoint> points;
  QORSimFaults::Unarmed const looking;  // the test's reads are not the library's calls
  // The wrapper numbers its points from 1, so the count itself is the last index.
  for (int i = 1; i <= preview.GetNumberOfPoints(); ++i) {
    QORMathPoint2D point;
    int direction = 0;
    static_cast<void>(preview.GetPoint(i, point, direction));
    points.push_back({point.GetX(), point.GetY(), static_cast<std::uint32_t>(direction)});
  }
  return points;
}

void PrintTo(QORPreviewPoint const& point, std::ostream* out) {
  *out << "(" << point.x << ", " << point.y << ", dir " << point.direction << ")";
}
