/*
 * Checks what the host's listing functions and the callback table report about a class, and then
 * how classes are found in files, loaded and cleared. A test writes class files through the
 * fixture's host or defines a class with NativeClass, asks for a listing by class name, by object
 * or by class array, and compares the texts. Listings come either as printed output, which
 * takeOutput fetches, or as a returned cell whose columns the fixture's column helper reads. The
 * later suite depends on state beyond the objects that it makes: the search path, the current
 * folder, class locks and the class-file hooks, so a test that replaces the hooks or takes a lock
 * undoes that before it ends.
 */
#include <algorithm>
#include <fstream>

#include <standin/embedding/startup.hpp>
#include <tests/bridge/fixture.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/core/access_points.hpp>
#include <zelo/core/scope.hpp>

namespace zelo::test {
namespace {

using testing::Contains;
using testing::Each;
using testing::Not;

using Listings = BridgeTest;

TEST_F(Listings, PropertiesArePrintedOrReturned) {
  host.writeClass("LiPlain", R"(
    class LiPlain < dynamicprops
    property a
    property p [GetAccess=private]
    property h [Hidden]
  )");
  // Called without an output the function prints its listing; asked for a value, it returns a cell
  // and no header. Private p and hidden h show in neither form.
  host.call("properties", "LiPlain");
  EXPECT_EQ(host.takeOutput(), "\nProperties for class LiPlain:\n\n    a\n\n");
  EXPECT_EQ(host.value("properties", "LiPlain"), Value::cell({"a"}));

  Value const object = host.value("LiPlain");
  host.call("addprop", object, "extra");
  EXPECT_THAT(host.value("properties", object).texts(), ElementsAre("a", "extra"));
  // One row for each property and five columns, counted from zero here: column 2 is the bare name
  // and column 3 the name qualified by its class. The dynamic property has no class to stand
  // before its name.
  Value const rows = Value::adopt(table().getPropertyNames(object.array()));
  EXPECT_THAT(rows.size(), ElementsAre(2, 5));
  EXPECT_THAT(column(rows, 2), ElementsAre("a", "extra"));
  EXPECT_THAT(column(rows, 3), ElementsAre("LiPlain.a", "extra"));

  // An unknown name is no error: the printed form says so in words, and the returned form for an
  // argument such as 1 is a cell of 0 by 1.
  host.call("properties", "Nope");
  EXPECT_EQ(host.takeOutput(), "\nNo properties for class Nope or no class Nope.\n\n");
  EXPECT_THAT(host.value("properties", 1).size(), ElementsAre(0, 1));
}

TEST_F(Listings, NamesMayHaveAnyLength) {
  // Long enough to show up a name cut to a fixed length: the qualified form checked below has 2 +
  // 3000 + 1 + 3000 = 6003 characters.
  std::string const name(3000, 'n');
  NativeClass cls(("Li" + name).c_str());
  cls.property(name);
  Value const object = arrayOf(cls.make());
  EXPECT_THAT(host.value("properties", object).texts(), ElementsAre(name));
  EXPECT_THAT(column(Value::adopt(table().getPropertyNames(object.array())), 3),
              ElementsAre("Li" + name + "." + name));
}

TEST_F(Listings, AnAbstractPropertyIsListedOnce) {
  host.writeClass("LiShape", "class LiShape\n property area [Abstract]");
  // LiSquare defines the property that LiShape left abstract, so two definitions of one name meet
  // in it. They must merge into one entry, by class name as well as by object.
  host.writeClass("LiSquare", "class LiSquare < LiShape\n property area");
  EXPECT_THAT(host.value("properties", "LiShape").texts(), ElementsAre("area"));
  EXPECT_THAT(host.value("properties", "LiSquare").texts(), ElementsAre("area"));
  EXPECT_THAT(host.value("properties", host.value("LiSquare")).texts(), ElementsAre("area"));

  // Each element of a heterogeneous array defines it.
  EXPECT_THAT(host.value("properties", mixedParts()).texts(), ElementsAre("Mass"));
}

TEST_F(Listings, EventsAndSuperclassesAreThoseThatThePublicSees) {
  host.writeClass("LiTop",
                  "class LiTop < handle\n event Open\n event Shut [ListenAccess=protected]");
  host.writeClass("LiHidden", "class LiHidden [Hidden] < LiTop");
  host.writeClass("LiSide", "class LiSide < LiTop");
  // LiTop is reached twice, through LiHidden and through LiSide. The hidden class is left out
  // while its own superclasses are still listed in its place, and the second meeting with LiTop
  // adds nothing. Shut is missing from the events because its ListenAccess is protected.
  host.writeClass("LiBottom", "class LiBottom < LiHidden & LiSide");
  EXPECT_THAT(host.value("events", "LiBottom").texts(),
              ElementsAre("Open", "ObjectBeingDestroyed"));
  EXPECT_THAT(host.value("superclasses", "LiBottom").texts(),
              ElementsAre("LiTop", "handle", "LiSide"));
  host.call("superclasses", "handle");
  EXPECT_EQ(host.takeOutput(), "\nNo superclasses for class handle or no class handle.\n\n");
}

TEST_F(Listings, ASecondNameForAValueShowsOnlyAmongTheNames) {
  host.writeClass("LiSwitch", R"(
    class LiSwitch [Enumeration] < int32
    enum Off(0)
    enum On(1)
    enum Yes(1)
  )");
  // On and Yes both wrap 1, so the printed list and the members stop at the first name for that
  // value. The second output is the list of names and has all three.
  host.call("enumeration", "LiSwitch");
  EXPECT_EQ(host.takeOutput(), "\nEnumerations for class LiSwitch:\n\n    Off\n    On\n\n");
  EXPECT_EQ(host.value("enumeration", "LiSwitch").className(), "LiSwitch");
  EXPECT_THAT(host.values(2, "enumeration", "LiSwitch")[1].texts(),
              ElementsAre("Off", "On", "Yes"));

  // A class without members gives an empty first output and names of 0 by 1, not an error.
  Values const none = host.values(2, "enumeration", "handle");
  EXPECT_EQ(none[0], Value::empty());
  EXPECT_THAT(none[1].size(), ElementsAre(0, 1));
}

TEST_F(Listings, MethodsComeWithTheirSignatures) {
  NativeClass base("LiNative");
  base.method("scale", {"LiNative", "any"}, {"double scalar"}, {});
  host.writeClass("LiMethods", R"(
    class LiMethods < LiNative
    method [w, h] = extent(obj, unit)
    method varargout = make() [Static]
    method secret(obj) [Access=private]
    method quiet(obj) [Hidden]
  )");
  // Joins columns 0 to 4 of each row into one text with a bar after each cell. For example,
  // "Static|varargout|make|LiMethods.make||" is a static method whose input list is empty.
  auto const rowsOf = [](char const* className) {
    Value const cell = Value::adopt(table().getMethods(classArray(className).array()));
    std::vector<std::string> rows(cell.size()[0]);
    for (std::size_t c = 0; c < 5; ++c) {
      std::ranges::transform(rows, column(cell, c), rows.begin(),
                             [](auto const& row, auto const& text) { return row + text + "|"; });
    }
    return rows;
  };
  auto const rows = rowsOf("LiMethods");
  EXPECT_THAT(rows, Contains("|[w, h]|extent|LiMethods.extent|(obj, unit)|"));
  EXPECT_THAT(rows, Contains("Static|varargout|make|LiMethods.make||"));
  EXPECT_THAT(rows, Contains("|lhs0|scale|LiNative.scale|(rhs0, rhs1)|"));
  EXPECT_THAT(rows, Each(testing::AllOf(Not(HasSubstr("secret")), Not(HasSubstr("quiet")))));
  // Listed from its own class, scale shows its declared types; listed from LiMethods above, the
  // same method shows bare names. The type "any" is left out in both.
  EXPECT_THAT(rowsOf("LiNative"),
              Contains("|double scalar lhs0|scale|LiNative.scale|(LiNative rhs0, rhs1)|"));
  // LiMethods derives from the local `base`, which is destroyed before the fixture's host.
  // Clearing here removes the subclass while its superclass still exists.
  host.clearClasses();
}

TEST_F(Listings, AClassThatIsGoneOrFaultyHasNoMethods) {
  host.writeClass("LiGone", "class LiGone");
  host.writeClass("LiFaulty", "class LiFaulty < LiNowhere");
  // The class array is made while the file is there and is kept past its removal, so getMethods
  // has to cope with a class that it can no longer find.
  Value const gone = classArray("LiGone");
  host.removeFile("LiGone");
  for (Value const& cls : {gone, classArray("LiFaulty")}) {
    EXPECT_THAT(Value::adopt(table().getMethods(cls.array())).size(), ElementsAre(0, 6));
  }
  // getMethods answers with an empty list for the faulty class, but the listing function passes
  // the fault in its superclass on to the caller.
  EXPECT_THAT([&] { host.call("properties", "LiFaulty"); },
              Raises("VELKOR:class:InvalidSuperClass"));
}

using ClassFiles = BridgeTest;

TEST_F(ClassFiles, AClassExistsWithoutBeingLoadedButNotWhileItIs) {
  host.writeClass("cfpack.Lazy", "class Lazy");
  host.writeFunction("cfFunction", [] {});
  std::ofstream const emptyFile(host.folder().file("CfEmpty"));
  host.rehash();
  std::vector<bool> existedWhileLoading;
  // Runs during each load and records what classExists says at that moment. The size of the vector
  // therefore also counts the loads.
  host.onLoad = [&](auto const&) {
    existedWhileLoading.push_back(table().classExists("cfpack.Lazy"));
  };

  // Making a class array and asking for existence must not load the class, which the empty vector
  // confirms below. A function file and an empty file do not count as classes.
  EXPECT_TRUE(classArray("cfpack.Lazy").hasValue());
  EXPECT_FALSE(table().classExists("cfFunction"));
  EXPECT_FALSE(table().classExists("CfEmpty"));
  EXPECT_THAT(existedWhileLoading, IsEmpty());

  Value const metaClass = host.value("_metaclassFromName", "cfpack.Lazy");
  // One entry means one load, and the entry is false: a class that is still being loaded is not
  // reported as existing.
  EXPECT_THAT(existedWhileLoading, ElementsAre(false));
  EXPECT_EQ(host.value("metaclass", host.value("cfpack.Lazy")), metaClass);

  // For an unknown name the result is an empty array that still has the class meta.class, not an
  // error.
  Value const none = host.value("_metaclassFromName", "CfNowhere");
  EXPECT_EQ(none.className(), "meta.class");
  EXPECT_TRUE(none.isEmpty());
}

TEST_F(ClassFiles, OnlyTheHostsHooksTellAClassFileAndAFailingOneTellsNone) {
  host.writeClass("CfHooked", "class CfHooked");
  // The hooks are set for the whole process, so they are put back even if the test leaves early.
  ScopeExit const reinstall([] { standin::installClassFileHooks(); });
  // Rehashes after the change of hook and before the question, so that the host looks at its files
  // again with the new hook in place.
  auto const existsWith = [&](VfileReadFcn read) {
    zeloSetVfileReadFcn(read);
    host.rehash();
    return table().classExists("CfHooked");
  };
  EXPECT_FALSE(existsWith(nullptr));
  // What it has read by then is freed all the same.
  EXPECT_FALSE(
      existsWith([](varnMemoryContext* memory, unsigned char** text, std::size_t*, char const*) {
        *text = static_cast<unsigned char*>(varn_mem_calloc(memory, 64, 1));
        // Raised after the buffer has been handed over through `text`. The error does not reach
        // the caller of classExists, which answers false.
        standin::raiseError("test:unreadable", "No.");
      }));
  standin::installClassFileHooks();
  host.rehash();
  EXPECT_TRUE(table().classExists("CfHooked"));
}

TEST_F(ClassFiles, APathImpliesAClass) {
  // A folder with a leading + adds a package, and one with a leading @ names the class whatever
  // lies below it. A last part without an extension counts as a folder, so "/work/+pkg/Shape"
  // gives just "pkg". The dots in "v1.0" and the @ inside "a@b" mean nothing.
  for (auto const& [path, name] : std::vector<std::pair<char const*, char const*>>{
           {"/work/Shape.vk", "Shape"},
           {"/work/+pkg/+sub/Shape.vk", "pkg.sub.Shape"},
           {"/work/+pkg/@Shape/private/area.vk", "pkg.Shape"},
           {"/v1.0/c++/a@b/Shape.vk", "Shape"},
           {"/work/+pkg/Shape", "pkg"},
           {"/v1.0/Shape", ""},
           {"", ""},
       }) {
    EXPECT_EQ(ZELJITInterface::getClassNameFromPath(path), name) << path;
  }
}

TEST_F(ClassFiles, ClearingTakesAllThatIsNotInUseAndNamesTheRest) {
  host.writeClass("CfBase", "class CfBase");
  host.writeClass("CfKept", "class CfKept < CfBase");
  host.writeClass("CfLocked", "class CfLocked");
  host.writeClass("cfouter.inner.Part", "class Part");
  // Its default keeps the other class for as long as it lasts itself.
  host.writeClass("CfPart", "class CfPart");
  host.writeClass("cfouter.Whole", "class Whole\n property part = CfPart()");
  // Holding this object keeps CfKept in use during the clearing. The results of the two calls
  // after it are dropped, so those classes are loaded but have no object left outside.
  Value const kept = host.value("CfKept");
  host.call("cfouter.Whole");
  host.call("cfouter.inner.Part");
  ZELClass* const locked = ZELClass::getClass("CfLocked");
  omLockClass(locked);

  host.clearClasses();
  // One warning, for the class that has an object. CfBase stays because CfKept needs it, and
  // CfLocked stays because of its lock, neither with a warning of its own.
  EXPECT_THAT(host.takeWarnings(),
              ElementsAre(standin::Warning{"VELKOR:ClassInstanceExists",
                                           "Objects of 'CfKept' class exist.  Cannot clear this "
                                           "class or any of its super-classes."}));
  for (char const* name : {"CfBase", "CfKept", "CfLocked"}) {
    EXPECT_TRUE(ZELJITInterface::isClassZELO(name)) << name;
  }
  // The one object of CfPart was the default value in cfouter.Whole, so CfPart can go only once
  // that class has let go of it.
  EXPECT_FALSE(ZELJITInterface::isClassZELO("CfPart"));
  omUnlockClass(locked);
}

TEST_F(ClassFiles, AFolderThatIsStillTheCurrentOneKeepsItsClasses) {
  standin::Folder const stays = host.makeFolder("stays");
  standin::Folder const goes = host.makeFolder("goes");
  stays.writeClass("CfStays", "class CfStays");
  goes.writeClass("CfGoes", "class CfGoes");
  host.addPath(stays);
  host.addPath(goes);
  host.setCurrentFolder(stays);
  // Both classes are loaded while their folders are on the path. Removing a folder then drops its
  // classes unless it is also the current folder, as `stays` is.
  host.call("CfStays");
  host.call("CfGoes");

  host.removePath(stays);
  host.removePath(goes);
  EXPECT_TRUE(ZELJITInterface::isClassZELO("CfStays"));
  EXPECT_FALSE(ZELJITInterface::isClassZELO("CfGoes"));
}

}  // namespace
}  // namespace zelo::test
