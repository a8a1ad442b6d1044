// The simulated view object: the model point under the pointer, and the far
// point behind it, straight behind or off to one side in a tilted view.
#include <gtest/gtest.h>

#include "QORTestFixture.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimViewer.h"

namespace {

using SimViewerTest = QORHostTest;

void ExpectPoint(QORMathPointf const& point, float x, float y, float z) {
  EXPECT_EQ(point.x, x);
  EXPECT_EQ(point.y, y);
  EXPECT_EQ(point.z, z);
}

// A 200 by 100 area at 2 mm per support unit, support scale 4 and zoom 0.5:
// one model unit per pixel, the centre (10, 20) at pixel (100, 50).
TEST_F(SimViewerTest, TheFarPointLiesTheDepthAwayFromTheNearOne) {
  QORHandle<QORSimViewObject> const view = QORMake<QORSimViewObject>();
  view->centreX = 10.0;
  view->centreY = 20.0;
  view->zoom = 0.5;
  QORMathPointf nearPoint;
  QORMathPointf farPoint;
  view->PointerToModel(150.0f, 20.0f, nearPoint, farPoint, 200.0f, 100.0f, 2.0f, 4.0f);
  ExpectPoint(nearPoint, 60.0f, 50.0f, 0.0f);
  ExpectPoint(farPoint, 60.0f, 50.0f, -1.0f);

  view->depth = {7.5f, -3.25f, -2.0f};
  view->PointerToModel(150.0f, 20.0f, nearPoint, farPoint, 200.0f, 100.0f, 2.0f, 4.0f);
  ExpectPoint(nearPoint, 60.0f, 50.0f, 0.0f);
  ExpectPoint(farPoint, 67.5f, 46.75f, -2.0f);
}

}  // namespace
