// Reading a host object as its class: the exact class the host made is
// found without the runtime's cast, and any other object, a subclass whose
// part of that class lies away from its start included, exactly as
// dynamic_cast finds it.
#include <gtest/gtest.h>

#include "HostCalls.h"
#include "QOREvents.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimScenes.h"

namespace {

// Puts something before the indication inside the object, so that the
// indication does not start where the whole object does.
class Ahead {
 public:
  Ahead() = default;
  Ahead(Ahead const&) = delete;
  Ahead& operator=(Ahead const&) = delete;
  virtual ~Ahead() = default;
  double weight = 2.5;
};

class LateIndication final : public Ahead, public QOR2DIndication {
 public:
  explicit LateIndication(QORMathPoint2D const& point) : QOR2DIndication(point) {}
};

using host_calls::HostObjectAs;

class HostObjectAsTest : public QORHostTest {};

TEST_F(HostObjectAsTest, FindsTheClassTheHostMadeAndAnyOtherAsTheRuntimeCastDoes) {
  QORHandle<QOR2DIndication> const exact = QORMake<QOR2DIndication>(QORMathPoint2D(3.25, -7.5));
  QORHandle<LateIndication> const late = QORMake<LateIndication>(QORMathPoint2D(-1.75, 9.125));
  QORHandle<QORMouseEvent> const mouse = QORMake<QORMouseEvent>(QORMathPoint2Df{4.0f, 5.0f});
  for (QORBaseUnknown const* object :
       {static_cast<QORBaseUnknown const*>(exact.GetPointer()), static_cast<QORBaseUnknown const*>(late.GetPointer()),
        static_cast<QORBaseUnknown const*>(mouse.GetPointer())}) {
    EXPECT_EQ(HostObjectAs<QOR2DIndication>(object), dynamic_cast<QOR2DIndication const*>(object)) << object->IsA();
    EXPECT_EQ(HostObjectAs<QORMouseEvent>(object), dynamic_cast<QORMouseEvent const*>(object)) << object->IsA();
  }
  ASSERT_NE(HostObjectAs<QOR2DIndication>(late.GetPointer()), nullptr);
  EXPECT_EQ(HostObjectAs<QOR2DIndication>(late.GetPointer())->GetPoint().GetY(), 9.125);
  EXPECT_EQ(HostObjectAs<QOR2DIndication>(exact.GetPointer())->GetPoint().GetX(), 3.25);
  EXPECT_EQ(HostObjectAs<QOR2DIndication>(nullptr), nullptr);
}

}  // namespace
