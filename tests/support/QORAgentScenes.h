// The scenes that agent tests drive: the simulation's scene builders
// (qorsim/QORSimScenes.h) under the names the tests use, a link agent as a
// host command makes one, and what a preview holds, point by point.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "QORDialog.h"
#include "QORHandle.h"
#include "QORMath.h"
#include "QORPolylinePreviewWrapper.h"
#include "QORRFLPLMLinkAgentObject.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimScenes.h"

using QORLinkAgent_var = QORHandle<QORRFLPLMLinkAgentObject>;

// The tests call the simulation's builders by their own names.
// NOLINTBEGIN(google-global-names-in-headers)
using qorsim::MakeCommand;
using qorsim::MakeEmptyNotification;
using qorsim::MakeFLEditorWindowCurrent;
using qorsim::MakeIndicationNotification;
using qorsim::MakeIntersectionNotification;
using qorsim::MakeMouseNotification;
using qorsim::MakeOtherWindowCurrent;
using qorsim::MakeRoutable;
using qorsim::MakeSchematicComponent;
using qorsim::MakeSchematicPort;
using qorsim::MakeSchematicRoute;
using qorsim::MakeSchematicWindowCurrent;
// NOLINTEND(google-global-names-in-headers)

// A link agent with the identifier "LinkAgent", the text "Link" and the
// behaviour 0, made in whatever the host state holds now.
QORLinkAgent_var MakeAgent();

// The fixture of tests of one agent: MakeAgent's agent, made once the host
// is reset and released before the live-object check.
class QORAgentTest : public QORHostTest {
 protected:
  void SetUp() override {
    QORHostTest::SetUp();
    _agent = MakeAgent();
  }
  void TearDown() override {
    _agent = nullptr;
    QORHostTest::TearDown();
  }

  QORLinkAgent_var _agent;
};

// A schematic route with no points whose diagram route has the
// angled-edition setting given.
QORHandle<QORSimSchRoute> MakeAngledEditionRoute(double angledEditionSetting);

// What a preview holds, point by point.
struct QORPreviewPoint {
  double x;
  double y;
  std::uint32_t direction;
  friend bool operator==(QORPreviewPoint const& a, QORPreviewPoint const& b) {
    return a.x == b.x && a.y == b.y && a.direction == b.direction;
  }
};
std::vector<QORPreviewPoint> PreviewPoints(QORPolylinePreviewWrapper const& preview);
void PrintTo(QORPreviewPoint const& point, std::ostream* out);
