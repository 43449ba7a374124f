// The library starts, and native classes work, without a dispatcher.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <tests/support/native_class.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/package.hpp>

namespace zelo::test {
namespace {

using testing::ElementsAre;

TEST(Startup, MetaClassIsDescribedByAnInstanceOfItself) {
  ZELInterfacePtr const metaObject = ZELClass::getClassInterface("meta.class");
  // The later checks dereference this pointer, so a failed lookup has to end the test here.
  ASSERT_TRUE(metaObject);
  EXPECT_EQ(metaObject->getClass(), zeliToClass(metaObject));
  EXPECT_TRUE(metaObject->getClass()->isSubclass("handle"));
  // The package sits two parent steps above the class object, not one.
  EXPECT_EQ(metaObject->getParent()->getParent(), ZELPackage::getPackageInterface("meta"));
}

TEST(Startup, TheMetaPackageHoldsItsSixteenClasses) {
  std::vector<std::string> names, subclassable;
  for (ZELInterfacePtr const& metaObject : ZELPackage::getPackage("meta")->getClasses()) {
    ZELClass& cls = *zeliToClass(metaObject);
    names.push_back(cls.getUnqualifiedName());
    // Reads back the name pushed just above, so the push has to come first.
    if (!cls.isSealed()) subclassable.push_back(names.back());
    EXPECT_TRUE(cls.isHandle() && cls.isAbstract() && cls.isLocked()) << names.back();
  }
  // Matches order as well as content: adding, removing or reordering a class in the package fails
  // here.
  EXPECT_THAT(names, ElementsAre("class", "ClassList", "package", "PackageList", "FunctionList",
                                 "TypeList", "MethodList", "PropertyList", "EventList",
                                 "EnumeratedValueList", "property", "method", "event",
                                 "EnumeratedValue", "type", "DynamicProperty"));
  EXPECT_THAT(subclassable, ElementsAre("class", "property", "method", "event"));
}

TEST(Startup, ANativeHandleObjectLivesAndDies) {
  // Declared outside the block because the delete callback holds it by reference and must not
  // outlive it.
  int deletions = 0;
  {
    NativeClass counter("StartupCounter");
    counter.property("Count", "double scalar").onDelete([&](ZELInterface&) { ++deletions; });

    ZELInterfacePtr object = counter.make();
    setProperty(object, "Count", 3.0);
    EXPECT_EQ(getProperty(object, "Count").as<double>(), 3.0);
    // Drops the only reference the test holds; the delete callback must have run by the time this
    // returns, once.
    object.release();
    EXPECT_EQ(deletions, 1);
  }
  // The class is registered only as long as `counter` lives, so after the block its name finds
  // nothing.
  EXPECT_EQ(ZELClass::getClass("StartupCounter"), nullptr);
}

}  // namespace
}  // namespace zelo::test
