/*
 * Checks how packages find, name, keep and let go of their classes, functions, types and
 * subpackages. A lookup goes from the package to its sources, which note each request in a list
 * and may define the wanted member in an onRequest hook while the lookup is still running. The
 * lists then show who was asked and in what order. The later tests try to delete packages while
 * locks, classes, objects or subpackages hold them. Packages are found by name through static
 * functions, so each test uses package names of its own.
 */
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/drosk/control.hpp>
#include <standin/embedding/host.hpp>
#include <tests/classes/scripted_class.hpp>
#include <tests/support/int_type.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/native_package.hpp>
#include <tests/support/raises.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/meta_casts.hpp>

namespace zelo::test {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Walks the iterator to its end and so uses it up. Callers pass one fresh from a getter.
int countOf(ZELIterator const& members) {
  int count = 0;
  for ([[maybe_unused]] ZELInterfacePtr const& member : members) ++count;
  return count;
}

// The input type sets functions of one name apart. There is no implementation, so these functions
// are for listing and not for calling.
ZELMethodInfo* newFunction(char const* name, char const* inputType) {
  ZELMethodSignature* const signature = ZELMethodSignature::createMethodSignature();
  signature->addInput(inputType);
  return ZELGenericMethod::createNewGenericMethod(name, signature, nullptr);
}

/// A type of ints under a name of the test's.
class NamedIntType final : public IntType {
 public:
  explicit NamedIntType(std::string name) : name_(std::move(name)) {}
  // The text belongs to the type and stays valid only as long as the type does.
  char const* getName() const override { return name_.c_str(); }

 private:
  std::string name_;
};

TEST(Package, AsksItsSourcesInTurnUntilOneHasTheMember) {
  NativePackage shapes("askedShapes");
  auto* const second = new PackageSource("askedShapes");
  auto* const third = new PackageSource("askedShapes");
  ZELPackage::addPackage(second);
  ZELPackage::addPackage(third);
  // Sources of the same name do not make packages of their own but join the one that exists.
  ASSERT_EQ(third->package, shapes.source().package);

  std::optional<NativeClass> circle;
  second->onRequest = [&](std::string const& request) {
    // The class is defined at most once, because a second class under a name in use is refused.
    if (request == "class Circle" && !circle) circle.emplace("askedShapes.Circle");
  };
  ZELInterfacePtr const found = shapes->getClass("Circle");
  ASSERT_TRUE(found);
  EXPECT_THAT(shapes.source().requests, Contains("class Circle"));
  // The second source had the class, so the search stopped before the third.
  EXPECT_THAT(third->requests, testing::Not(Contains("class Circle")));
  // The full name leads to the same meta object as the short one.
  EXPECT_EQ(shapes->getClass("askedShapes.Circle"), found);

  third->requests.clear();
  EXPECT_FALSE(shapes->getClass("Square"));
  EXPECT_FALSE(shapes->getClass("Square"));
  // A failed lookup is not remembered: each of the two puts its request to the sources again.
  EXPECT_THAT(third->requests, ElementsAre("class Square", "class Square"));
}

TEST(Package, ANestedNameIsLoadedLevelByLevel) {
  NativePackage top("nest");
  top.source().onRequest = [&](std::string const& request) {
    // Package a is made only when it is asked for, and its own source then makes b in the same
    // way. One lookup of "nest.a.b" thus runs through both hooks.
    if (request != "package a") return;
    PackageSource& a = top.addSubPackage("a");
    a.onRequest = [&a](std::string const& inner) {
      if (inner == "package b") a.package->addSubPackage(new PackageSource("b"));
    };
  };

  ZELPackage* const b = ZELPackage::getPackage("nest.a.b");
  ASSERT_NE(b, nullptr);
  // The ID holds the whole path, while getName gives only the last part.
  EXPECT_EQ(b->getNameID(), ZELNameID("nest.a.b"));
  EXPECT_STREQ(b->getName(), "b");
  // Besides unknown names at the last and first level, these have an empty part in the middle, at
  // the end or at the start, or are empty altogether.
  for (char const* const absent : {"nest.a.c", "nest..a", "nest.", ".nest", "elsewhere.a", ""}) {
    EXPECT_EQ(ZELPackage::getPackage(absent), nullptr) << absent;
  }
}

TEST(Package, ANativeModuleIsAskedForAMissingOne) {
  standin::Host host;
  std::optional<NativePackage> loaded;
  // Loading the module creates the package during the lookup, which must then look again to find
  // it. The package is declared after the host and so goes before it.
  standin::registerNativeModule("fromModule", [&] { loaded.emplace("fromModule"); });
  EXPECT_NE(ZELPackage::getPackage("fromModule"), nullptr);
}

TEST(Package, AsksTheModulesFirstForAPackageAndLastForAClass) {
  standin::Host host;
  NativePackage order("askOrder");
  // The modules write to the source's own list, so that one list shows the order of both.
  std::vector<std::string>& requests = order.source().requests;
  for (char const* const name : {"askOrder.Sub", "askOrder.C"}) {
    // The modules only leave a note and define nothing, so each lookup goes on to the next place.
    standin::registerNativeModule(
        name, [&requests, name] { requests.push_back(std::string("module ") + name); });
  }
  EXPECT_FALSE(order->getSubPackage("Sub"));
  EXPECT_FALSE(order->getClass("C"));
  EXPECT_THAT(requests,
              ElementsAre("module askOrder.Sub", "package Sub", "class C", "module askOrder.C"));
}

// A class of no name of its own would take its package's name, or none, and no lookup would find
// it: neither a package nor the global classes take one, as if its package could not be found.
TEST(Package, NeitherItNorTheGlobalClassesTakeAClassWithoutANameOfItsOwn) {
  NativePackage const package("hthNameless");
  auto const info = [](char const* name) {
    auto* const info = new scripted::ClassInfo;
    info->name = name;
    return info;
  };
  struct Case {
    std::function<void()> add;
    char const* fullName;
  };
  // The second text is the name as the error quotes it. A package puts its own name in front, so
  // "Inner." becomes "hthNameless.Inner.", while a global class is quoted as it stands.
  Case const cases[] = {
      {[&] { package->addClass(info("")); }, "hthNameless."},
      {[&] { package->addClass(info("Inner.")); }, "hthNameless.Inner."},
      {[&] { ZELClass::addGlobalClass(info("")); }, ""},
      {[&] { ZELClass::addGlobalClass(info("hthNameless.")); }, "hthNameless."},
  };
  for (Case const& refused : cases) {
    std::string const text = std::string("The parent directory of class '") + refused.fullName +
                             "' must be on VELKOR's search path.";
    // The second attempt must fail in the same way, so the first may leave nothing behind.
    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THAT(refused.add, Raises("VELKOR:class:NotOnPath", text)) << refused.fullName;
    }
  }
  EXPECT_FALSE(package->getClasses().hasMoreElements());
}

TEST(Package, KeepsFunctionsApartByName) {
  NativePackage tools("functionTools");
  tools->addFunction(newFunction("f", "double"));
  tools->addFunction(newFunction("f", "cell"));
  tools->addFunction(newFunction("g", "double"));

  // The two functions named f differ in their input type and stand side by side as overloads.
  EXPECT_EQ(countOf(tools->getMethodList("f")->getMethods()), 2);
  EXPECT_EQ(countOf(tools->getMethodList("g")->getMethods()), 1);
  // getMethodList looks only at what the package already has. lookupMethodList also asks the
  // source, and it gives an empty list rather than null when nothing turns up.
  EXPECT_THAT(tools.source().requests, IsEmpty());
  EXPECT_EQ(countOf(tools->lookupMethodList("h")->getMethods()), 0);
  EXPECT_THAT(tools.source().requests, ElementsAre("function h"));
}

TEST(Package, KnowsTheTypesOfItsClassesOnlyByTheirFullNames) {
  NativePackage units("typeUnits");
  ZELDataTypePtr type;
  {
    // The class ends with this block, but the type pointer declared outside it lives on.
    NativeClass length("typeUnits.Length");
    type = units->getType("typeUnits.Length scalar");
    EXPECT_EQ(type.getID(), ZELNameID("typeUnits.Length scalar"));
    EXPECT_FALSE(units->getType("Length scalar"));
    // The first class of this name still exists, so a second one is refused.
    EXPECT_THAT([] { NativeClass("typeUnits.Length"); },
                Raises("VELKOR:dispatcher:InvalidObjtagReuse"));
  }
  // The package no longer finds the type once its class has gone, but the pointer still keeps it
  // readable.
  EXPECT_FALSE(units->getType("typeUnits.Length scalar"));
  EXPECT_STREQ(type->getName(), "Length scalar");
}

TEST(Package, ATypeIsNamedByThePackageThatItIsInNow) {
  static_assert(sizeof(ZELDataType) == sizeof(void*), "A type's class has no data of its own.");
  NativePackage package("probeMovePkg");
  package->addType(new NamedIntType("U"));
  // This pointer keeps the type alive when the package gives it up below.
  ZELDataTypePtr const type = package->getType("probeMovePkg.U");
  ASSERT_FALSE(type.isNULL());
  EXPECT_EQ(type.getID(), ZELNameID("probeMovePkg.U"));

  package->removeType(type);
  EXPECT_FALSE(package->getType("probeMovePkg.U"));
  // The ID follows the package: "probeMovePkg.U" while the type is in it, and plain "U"
  // afterwards, with no change to the type's own name.
  EXPECT_EQ(type.getID(), ZELNameID("U"));
}

TEST(Package, CanBeDeletedOnlyWhenNotInUse) {
  NativePackage idle("idlePackage");
  ZELInterfacePtr const metaObject = ZELPackage::getPackageInterface("idlePackage");
  // Tries to delete the package through its meta object and then tells whether it can still be
  // found.
  auto const survives = [&] {
    metaObject->destroy(ZELGetPublicClient());
    return ZELPackage::getPackage("idlePackage") != nullptr;
  };

  // Three states in turn: a locked source keeps the package, then a class in it does, and with
  // neither of them the deletion succeeds.
  EXPECT_TRUE(survives());
  idle.source().locked = false;
  {
    NativeClass member("idlePackage.Member");
    EXPECT_TRUE(survives());
  }
  EXPECT_FALSE(survives());
}

TEST(Package, IsNotRemovedWhileAClassBelowItHasObjects) {
  NativePackage top("kept");
  top.addSubPackage("inner");
  NativeClass member("kept.inner.Member");
  member.property("X", "double scalar");
  ZELInterfacePtr object = member.make();

  // The object belongs to a class one level further down, yet it keeps the outer package too.
  // Nothing may be removed in part, so the property can still be set and both packages are found.
  ZELPackage::removePackage("kept");
  setProperty(object, "X", 1.0);
  EXPECT_EQ(object->getClass()->getPackage(), ZELPackage::getPackage("kept.inner"));
  EXPECT_NE(ZELPackage::getPackage("kept"), nullptr);

  // With the last object gone, the same call removes the package and the one inside it.
  object.release();
  ZELPackage::removePackage("kept");
  EXPECT_EQ(ZELPackage::getPackage("kept"), nullptr);
  EXPECT_EQ(ZELPackage::getPackage("kept.inner"), nullptr);
}

TEST(Package, ARemovedSubPackageLeavesItsParentAltogether) {
  NativePackage top("parted");
  // Without the lock, only the subpackage can make the parent count as in use, which the checks
  // before and after the removal rely on.
  top.source().locked = false;
  top.addSubPackage("inner");
  // Keeps the meta object of the subpackage beyond its removal, so that its end can be brought
  // about later, when a namesake has taken its place.
  ZELInterfacePtr former = ZELPackage::getPackageInterface("parted.inner");
  EXPECT_TRUE(top->isInUse());

  ZELPackage::removePackage("parted.inner");
  EXPECT_FALSE(top->getSubPackage("inner"));
  EXPECT_EQ(countOf(top->getPackages()), 0);
  EXPECT_FALSE(top->isInUse());

  // The end of the one that was removed must not take a newer namesake along.
  PackageSource const& successor = top.addSubPackage("inner");
  former.release();
  EXPECT_EQ(ZELPackage::getPackage("parted.inner"), successor.package);
}

}  // namespace
}  // namespace zelo::test
