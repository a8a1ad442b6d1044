// The simulated symbol model services: whether a port's route extremity is
// managed, and the axis in which a route leaves the port towards a point.
#include <gtest/gtest.h>

#include "QORSchSymbolModelServices.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimFaults.h"
#include "qorsim/QORSimScenes.h"
#include "qorsim/QORSimSchematic.h"

namespace {

class SymbolModelServicesTest : public QORHostTest {
 protected:
  void SetUp() override {
    // The base class sets up the host first, and the port and connection are made after it.
    // TearDown goes the other way round and releases them before the base class finishes, so that
    // none outlives the host's own teardown.
    QORHostTest::SetUp();
    _port = QORMake<QORSimDifPort>();
    // The port lies away from the origin, so a service that used the point itself instead of its
    // offset from the port would give wrong axes.
    _port->position = QORMathPoint2D(10.0, 10.0);
    _port->orientation = QORMathVector2D(0.0, -1.0);
    _connections.Append(QORMake<QORBaseUnknown>());
  }
  void TearDown() override {
    _port = nullptr;
    _connections.RemoveAll();
    QORHostTest::TearDown();
  }
  QORIDifPort_var Port() const { return QORIDifPort_var(_port.GetPointer()); }

  QORHandle<QORSimDifPort> _port;
  QORListValQORBaseUnknown_var _connections;
};

TEST_F(SymbolModelServicesTest, ManagedWhenThePortSaysSoAndHasConnections) {
  EXPECT_EQ(QORSchSymbolModelServices::IsRouteExtremityOrientationToBeManaged(Port(), _connections), 1);
  EXPECT_EQ(QORSchSymbolModelServices::IsRouteExtremityOrientationToBeManaged(Port(), {}), 0);
  EXPECT_EQ(QORSchSymbolModelServices::IsRouteExtremityOrientationToBeManaged(QORIDifPort_var(), _connections), 0);
  // Cleared last, because the calls above need the port to say yes in order to show that a missing
  // connection or a null port alone is enough for a 0.
  _port->manageRouteExtremityOrientation = 0;
  EXPECT_EQ(QORSchSymbolModelServices::IsRouteExtremityOrientationToBeManaged(Port(), _connections), 0);
}

struct OrientationCase {
  char const* name;
  QORMathPoint2D point;
  double x, y;
};

TEST_F(SymbolModelServicesTest, OrientationIsTheDominantAxisTowardsThePoint) {
  // The larger offset from the port at (10, 10) decides. The point (30, 15) is 20 across and 5 up,
  // giving (1, 0); (12, 40) is 2 across and 30 up, giving (0, 1). Equal offsets of 5 go
  // horizontal. A point on the port has no direction, so the port's own orientation, (0, -1), is
  // used.
  OrientationCase const cases[] = {
      {"right", {30.0, 15.0}, 1.0, 0.0},
      {"left", {-30.0, 15.0}, -1.0, 0.0},
      {"up", {12.0, 40.0}, 0.0, 1.0},
      {"down", {12.0, -40.0}, 0.0, -1.0},
      {"tie goes horizontal", {15.0, 15.0}, 1.0, 0.0},
      {"at the port: its own orientation", {10.0, 10.0}, 0.0, -1.0},
  };
  for (OrientationCase const& c : cases) {
    SCOPED_TRACE(c.name);
    // No expected component is 9, so an output the call failed to write cannot pass unnoticed.
    double x = 9.0;
    double y = 9.0;
    // The second port is an empty handle; the answer here depends only on the first port and the
    // point.
    EXPECT_S_OK(QORSchSymbolModelServices::GetOrientationAtRouteExtremityJunction(_connections, Port(),
                                                                                  QORIDifPort_var(), c.point, x, y));
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
}

TEST_F(SymbolModelServicesTest, AFailingOrientationQueryWritesNothing) {
  // The fault applies to the next call, which then returns its failure before touching x and y;
  // both must keep their 9.
  QORSimFaults::FailCallWithoutWriting("GetOrientationAtRouteExtremityJunction", 1);
  double x = 9.0;
  double y = 9.0;
  EXPECT_E_FAIL(QORSchSymbolModelServices::GetOrientationAtRouteExtremityJunction(_connections, Port(),
                                                                                  QORIDifPort_var(), {0, 0}, x, y));
  EXPECT_EQ(x, 9.0);
  EXPECT_EQ(y, 9.0);
}

}  // namespace
