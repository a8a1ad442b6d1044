// The component model: handles, the interface helper, value lists, strings,
// meta-classes and the live-object ledger's traps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "QORComponent.h"
#include "QORHandle.h"
#include "QORListVal.h"
#include "QORMetaClass.h"
#include "QORString.h"
#include "QORTestFixture.h"
#include "qorsim/QORSimLedger.h"

namespace {

// Inherits QORBaseUnknown virtually, as the other interfaces here do, so a class that implements
// two of them has a single base object and converts to it without ambiguity.
class IShape : public virtual QORBaseUnknown {
  QOR_INTERFACE(IShape)
 public:
  virtual int Corners() = 0;
};

class IColour : public virtual QORBaseUnknown {
  QOR_INTERFACE(IColour)
 public:
  virtual int Red() = 0;
};

// Square does not implement this one, so asking a Square for it takes the failure path.
class IUnused : public virtual QORBaseUnknown {
  QOR_INTERFACE(IUnused)
};

// The using declaration makes ReferenceCount callable from the tests, which check ownership by
// exact counts. A new Square starts at 1, the creator's reference, and that one has to be released
// by hand unless QORAdopt takes it over.
class Square : public QORComponent<IShape, IColour> {
 public:
  int Corners() override { return 4; }
  int Red() override { return 255; }
  using QORBaseUnknown::ReferenceCount;
};

using ComponentModelTest = QORHostTest;

TEST_F(ComponentModelTest, TypedHandleAsksForTheInterfaceAndSharesOneIdentity) {
  Square* square = new Square;
  {
    // A handle made from a raw pointer adds its own reference and leaves the creator's alone.
    QORHandle<IShape> shape(static_cast<IShape*>(square));
    QORHandle<IColour> colour(shape);
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->Red(), 255);
    // The creator, shape and colour hold one reference each.
    EXPECT_EQ(square->ReferenceCount(), 3u);
    QORBaseUnknown_var base(colour);
    // Whichever interface a handle came through, its base pointer is the same address. Comparing
    // handles of different interfaces relies on that.
    EXPECT_EQ(base.GetPointer(), static_cast<QORBaseUnknown*>(square));
    EXPECT_FALSE(shape != base.GetPointer());
    EXPECT_TRUE(colour == shape);
  }
  EXPECT_EQ(square->ReferenceCount(), 1u);
  square->Release();
}

TEST_F(ComponentModelTest, UnsupportedInterfaceGivesANullHandleAndCallingThroughItThrows) {
  Square* square = new Square;
  QORBaseUnknown_var base(square);
  // Gives up the creator's reference while base still holds one, so the object lives until base
  // goes out of scope.
  square->Release();
  QORHandle<IUnused> unused(base);
  EXPECT_TRUE(!unused);
  EXPECT_THROW(unused->AddRef(), QORHostError);
  // Starts non-null, so the null found afterwards must have been written by the failed
  // QueryInterface.
  void* out = reinterpret_cast<void*>(0x1);
  EXPECT_EQ(base->QueryInterface(IUnused::InterfaceId(), &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

// Counts for b run 2, 3, 3, 3, 2 and end at 1: the copy adds a reference, the move and the
// self-assignment leave the count alone, and clearing h1 drops one.
TEST_F(ComponentModelTest, CopyAssignAndMoveBalanceReferences) {
  Square* a = new Square;
  Square* b = new Square;
  {
    QORHandle<IShape> h1(static_cast<IShape*>(a));
    QORHandle<IShape> h2(static_cast<IShape*>(b));
    h1 = h2;  // a loses the handle's reference, b gains one
    EXPECT_EQ(a->ReferenceCount(), 1u);
    EXPECT_EQ(b->ReferenceCount(), 3u);
    QORHandle<IShape> h3(std::move(h2));
    // The moved-from handle is tested on purpose: a move leaves it empty.
    // NOLINTNEXTLINE(bugprone-use-after-move,clang-analyzer-cplusplus.Move)
    EXPECT_TRUE(!h2);
    EXPECT_EQ(b->ReferenceCount(), 3u);
    QORHandle<IShape>& alias = h3;
    // Self-assignment through the alias must neither drop nor add a reference; the creator, h1 and
    // h3 still hold the three.
    h3 = alias;
    EXPECT_EQ(b->ReferenceCount(), 3u);
    h1 = nullptr;
    EXPECT_EQ(b->ReferenceCount(), 2u);
  }
  a->Release();
  b->Release();
}

// Square inherits two interfaces and declares no id of its own: a handle
// of its class holds it, calls through it, converts to its interfaces, and
// when null says so in the host's error.
TEST_F(ComponentModelTest, HandleOfAClassOfSeveralInterfaces) {
  // QORAdopt takes over the creator's reference instead of adding one, so this test has no
  // Release. The count of 2 below, for square and colour, depends on it.
  QORHandle<Square> square = QORAdopt(new Square);
  // 4 * 100 + 255 = 655, so one number shows that the calls through both interfaces reach the
  // right methods.
  EXPECT_EQ(square->Corners() * 100 + square->Red(), 655);
  QORHandle<IColour> const colour = square;
  ASSERT_TRUE(colour);
  EXPECT_EQ(square->ReferenceCount(), 2u);
  QORHandle<Square> const same = square;
  EXPECT_TRUE(same == colour);
  // Empties this handle only; same and colour keep the object alive.
  square = nullptr;
  try {
    static_cast<void>(square->Corners());
    // Without this line the test would pass when nothing is thrown.
    ADD_FAILURE() << "a null handle called through";
  } catch (QORHostError const& error) {
    EXPECT_STREQ(error.what(), "call through a null handle of a class of several interfaces");
  }
}

TEST_F(ComponentModelTest, QueryInterfaceByName) {
  Square* square = new Square;
  void* out = nullptr;
  EXPECT_S_OK(square->QueryInterface("IColour", &out));
  ASSERT_NE(out, nullptr);
  // The pointer came back with a reference of its own. It is cast to the interface asked for,
  // since a void pointer carries no type and Square's own address may differ.
  static_cast<IColour*>(out)->Release();
  square->Release();
}

TEST_F(ComponentModelTest, ValueListsAreOneBasedAndCopyTheirElements) {
  QORListVal<int, 2> list;
  for (int i = 1; i <= 5; ++i) list.Append(i * 10);
  EXPECT_EQ(list.Size(), 5);
  EXPECT_EQ(list[1], 10);
  EXPECT_EQ(list[5], 50);
  EXPECT_EQ(list.Locate(30), 3);
  // The second argument is the position the search starts from: 30 sits at 3, so a search from 4
  // misses it and gives 0, which is no valid position.
  EXPECT_EQ(list.Locate(30, 4), 0);
  EXPECT_EQ(list.Locate(99), 0);
  EXPECT_THROW(static_cast<void>(list[0]), QORHostError);
  EXPECT_THROW(static_cast<void>(list[6]), QORHostError);
  QORListVal<int, 2> copy(list);
  // The copy grows to 6 while the source stays at 5, so the two share no storage.
  copy.Append(copy[1]);
  EXPECT_EQ(copy.Size(), 6);
  EXPECT_EQ(list.Size(), 5);

  Square* square = new Square;
  {
    QORListValQORBaseUnknown_var handles;
    handles.Append(QORBaseUnknown_var(square));
    QORListValQORBaseUnknown_var other = handles;
    // The creator and the one element in each list; the temporary handle passed to Append is
    // already gone.
    EXPECT_EQ(square->ReferenceCount(), 3u);
    EXPECT_EQ(other.Locate(QORBaseUnknown_var(square)), 1);
  }
  EXPECT_EQ(square->ReferenceCount(), 1u);
  square->Release();
}

TEST_F(ComponentModelTest, ReserveKeepsTheElementsInOrder) {
  QORListVal<int, 2> list;
  list.Append(1);
  list.Reserve(100);
  for (int i = 2; i <= 100; ++i) list.Append(i);
  // A reserve below the current size must not cut the list: 100 elements remain.
  list.Reserve(3);
  ASSERT_EQ(list.Size(), 100);
  for (int i = 1; i <= 100; ++i) EXPECT_EQ(list[i], i);
}

TEST_F(ComponentModelTest, StringsCompare) {
  QORString a("V_nature");
  EXPECT_EQ(a.Compare("V_nature"), 0);
  EXPECT_NE(a.Compare("V_Category"), 0);
  QORListValQORString names;
  names.Append("x");
  names.Append(a);
  EXPECT_EQ(names.Locate(QORString("V_nature")), 2);
}

TEST_F(ComponentModelTest, MetaClassRegistersOnceAndWalksItsBases) {
  QORMetaClass* base = fct_RetrieveMetaObject("TestBase", 0, nullptr, "QORNull", "tests", 8);
  QORMetaClass* derived = fct_RetrieveMetaObject("TestDerived", 1, base, "QORNull", "tests", 16);
  // Registering the same name again returns the existing meta-class, so pointers to it can be
  // compared.
  EXPECT_EQ(fct_RetrieveMetaObject("TestDerived", 1, base, "QORNull", "tests", 16), derived);
  EXPECT_EQ(derived->IsAKindOf("TestBase"), 1);
  EXPECT_EQ(derived->IsAKindOf("TestDerived"), 1);
  EXPECT_EQ(base->IsAKindOf("TestDerived"), 0);
  // A null name matches no class and is answered with 0.
  EXPECT_EQ(derived->IsAKindOf(nullptr), 0);
  EXPECT_STREQ(derived->LibraryName(), "tests");
  EXPECT_EQ(derived->ClassId(), QORMakeGuid("TestDerived"));
}

TEST_F(ComponentModelTest, LedgerCountsObjectsInAndOut) {
  // Counts are compared with this starting value, so objects that were already alive do not
  // matter.
  long const before = QORSimLedger::LiveObjects();
  Square* square = new Square;
  EXPECT_EQ(QORSimLedger::LiveObjects(), before + 1);
  square->Release();
  EXPECT_EQ(QORSimLedger::LiveObjects(), before);
}

using ComponentModelDeathTest = QORHostTest;

// What the host prints before it aborts, or what a sanitizer says when it
// catches the misuse first. A matcher rather than a regular expression: on
// Windows GoogleTest knows only a simple regular expression, without '|'.
testing::Matcher<std::string const&> CaughtMisuse() {
  // Any one of the three texts is enough. Which one appears depends on whether the build runs the
  // host's own trap, AddressSanitizer or the undefined-behaviour sanitizer first.
  return testing::AnyOf(testing::HasSubstr("destroyed object"), testing::HasSubstr("use-after-free"),
                        testing::HasSubstr("invalid vptr"));
}

TEST_F(ComponentModelDeathTest, DoubleReleaseIsCaughtAtOnce) {
  // The threadsafe style starts the test program afresh for the dying statement instead of
  // carrying on in a bare fork, which is unreliable once other threads exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Square* square = new Square;
        square->Release();
        square->Release();
      },
      CaughtMisuse());
}

// The single Release already destroys the object, so AddRef must stop the program rather than
// bring it back.
TEST_F(ComponentModelDeathTest, AddRefOnADestroyedObjectIsCaughtAtOnce) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        Square* square = new Square;
        square->Release();
        square->AddRef();
      },
      CaughtMisuse());
}

}  // namespace
