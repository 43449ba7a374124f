// Class folders and packages, and files and folders that change under a running host.

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/core/access_points.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/scope.hpp>

namespace zelo::test {
namespace {

using standin::Body;
using standin::Folder;
using standin::Host;
using standin::SavedValues;
using standin::Value;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::UnorderedElementsAre;

// Makes a body that returns the given text. It keeps the pointer and not a copy, so the text must
// outlive the body; the callers pass string literals, which do.
Body answering(char const* text) {
  return [text] { return text; };
}

// Drives a running host through changes of its files and path, then checks what the next use of a
// class sees and which warnings it leaves. The typical course is to write a class, keep an object
// of it, write the file again, use the class, let the object go and use it once more. An old
// object puts the new file off with a warning, and the first use after it has gone reads the file.
// The helpers make that use and collect the single warning, and the aliases below group the tests
// under separate suite names.
class Files : public testing::Test {
 protected:
  // Constructs an object, which is itself a use of the class, and lists its property names.
  // Properties of the class come before inherited ones, so the order in an expectation matters.
  std::vector<std::string> propertiesOfNew(char const* className) {
    return host.value("properties", host.call(className)).texts();
  }

  /// The text of the one warning since the last call, which says that a class cannot be updated.
  std::string takeUpdateWarning() {
    auto const warnings = host.takeWarnings();
    // Any other number of warnings comes back as a text such as "0 warnings" or "2 warnings". The
    // caller's match on the message then fails and shows the count.
    if (warnings.size() != 1) return std::to_string(warnings.size()) + " warnings";
    EXPECT_EQ(warnings[0].id, "VELKOR:class:cannotUpdateClass");
    return warnings[0].text;
  }

  Host host;
  // Made from host, so it has to be declared after it. Tests put it on the path themselves when
  // they need it there.
  Folder const other = host.makeFolder("other");
};

using ClassFolders = Files;
using Packages = Files;
using Changes = Files;

TEST_F(ClassFolders, TheirFilesAreMethodsAndThoseOfThePrivateFolderArePrivate) {
  // unit is declared in the class file, and its body comes from a file of the folder. R is
  // private, so a function can read it only if it counts as part of the class.
  host.writeClass("+geo/@Circle/Circle",
                  "class Circle\n property R [Access=private] = 2\n declare unit() [Static]");
  // area calls helper from within the class, where the private folder is visible, and helper reads
  // the private R. The 2 expected below passes through both.
  host.writeFunction("+geo/@Circle/area", [&](Value obj) { return host.call("helper", obj); });
  host.writeFunction("+geo/@Circle/unit", answering("unit"));
  host.writeFunction("+geo/@Circle/private/helper", [](Value obj) { return obj.get("R"); });
  host.writeFunction("+geo/@Circle/private/unit", answering("hidden by the declared one"));

  Value const circle = host.call("geo.Circle");
  EXPECT_EQ(circle.className(), "geo.Circle");
  EXPECT_EQ(host.call("area", circle).scalar(), 2);
  EXPECT_EQ(host.call("geo.Circle.unit").text(), "unit");
  // The same helper that area may call is refused to a caller outside the class, with an error
  // about access and not about an unknown name.
  EXPECT_THAT([&] { host.call("helper", circle); }, Raises("VELKOR:class:MethodRestricted"));

  // Removing a method's file takes the method from the class even while an object of it is alive.
  host.removeFile("+geo/@Circle/area");
  EXPECT_THAT([&] { host.call("area", circle); }, Raises("VELKOR:class:undefinedMethod"));
}

TEST_F(ClassFolders, OtherFoldersAddClassFunctionsOnlyWhereTheClassAllowsThem) {
  host.writeClass("+a/+b/@Open/Open", "class Open [SupportClassFunctions]\n method own(obj)");
  host.writeClass("@Shut/Shut", "class Shut");
  host.bind("a.b.Open.own", [] {});
  other.writeFunction("+a/+b/@Open/extra", answering("other"));
  // The class defines own itself, so this file adds nothing: own does not count as a class
  // function, while extra does.
  other.writeFunction("+a/+b/@Open/own", answering("ignored"));
  other.writeFunction("@Shut/extra", answering("ignored"));
  host.addPath(other, Host::Position::Last);

  Value const open = host.call("a.b.Open");
  EXPECT_EQ(host.call("extra", open).text(), "other");
  EXPECT_TRUE(omIsClassFunction(qvGetTypeID(open.array()), "extra"));
  EXPECT_FALSE(omIsClassFunction(qvGetTypeID(open.array()), "own"));
  // Shut lacks SupportClassFunctions, so the file for it in the other folder is not found,
  // although that folder is on the path.
  EXPECT_THAT([&] { host.call("extra", host.call("Shut")); }, Raises("VELKOR:UndefinedFunction"));

  // Added after the object was made and extra was called. The function of the folder that is now
  // first must win at the next call, so the earlier choice may not be kept.
  Folder const first = host.makeFolder("first");
  first.writeFunction("+a/+b/@Open/extra", answering("first"));
  host.addPath(first);
  EXPECT_EQ(host.call("extra", open).text(), "first");
}

TEST_F(ClassFolders, ANativeClassMayKeepMethodsInThem) {
  NativeClass hybrid("Hybrid");
  // Declares the static method on the native class without giving it a body. Calling it is an
  // error until a file in the class folder supplies one.
  hybrid.populate(
      [](ZELClass& cls) { cls.addStaticExtendedCPPMethod("greet", MemberAccess::Public, false); });
  EXPECT_THAT([&] { host.call("Hybrid.greet"); }, Raises("VELKOR:class:undefinedMethod"));
  host.writeFunction("@Hybrid/greet", answering("hello"));
  EXPECT_EQ(host.call("Hybrid.greet").text(), "hello");
}

TEST_F(Packages, FollowTheOrderOfThePathAndGoWithTheirLastFolder) {
  Folder const first = host.makeFolder("first");
  // The same names exist in both folders, at the top of the package and one level down, so a
  // nested package has to follow the path as its parent does.
  for (char const* name : {"kit.which", "kit.deep.which"}) {
    other.writeFunction(name, answering("other"));
    first.writeFunction(name, answering("first"));
  }
  auto const winners = [&] {
    return host.call("kit.which").text() + ' ' + host.call("kit.deep.which").text();
  };

  host.addPath(other);
  EXPECT_EQ(winners(), "other other");
  host.addPath(first);
  EXPECT_EQ(winners(), "first first");
  host.removePath(first);
  EXPECT_EQ(winners(), "other other");
  host.removePath(other);
  // With the last folder that held them off the path, both packages must be gone and not merely
  // empty.
  EXPECT_EQ(ZELPackage::getPackage("kit"), nullptr);
  EXPECT_EQ(ZELPackage::getPackage("kit.deep"), nullptr);
}

TEST_F(Packages, ListEverythingThatLoads) {
  host.writeClass("lib.Plain", "class Plain");
  host.writeClass("+lib/@Filed/Filed", "class Filed");
  // Its property bears the class's own name, which is an error in the definition. The listing
  // leaves this class out and still returns the others.
  host.writeClass("lib.Broken", "class Broken\n property Broken");
  host.writeFunction("lib.run", answering(""));
  other.writeFunction("lib.inner.run", answering(""));
  host.addPath(other);

  auto const names = [&](char const* list) {
    std::vector<std::string> found;
    for (Value const& member : host.call("meta.package.fromName", "lib").get(list).cells())
      found.push_back(member.get("Name").text());
    return found;
  };
  // Classes and packages are listed by their full names, but functions by the short one, so
  // lib.run appears as run.
  EXPECT_THAT(names("Classes"), UnorderedElementsAre("lib.Plain", "lib.Filed"));
  EXPECT_THAT(names("Functions"), ElementsAre("run"));
  EXPECT_THAT(names("Packages"), ElementsAre("lib.inner"));
}

TEST_F(Packages, RunningOutOfMemoryDoesNotShortenAListing) {
  // Raised while the attribute of Large is evaluated. A listing passes over a class with a faulty
  // definition, but this error must reach the caller, or the list would look complete without
  // being so.
  host.bindExpression("exhausted", [] { standin::raiseError("VELKOR:class:OutOfMemory", "full"); });
  host.writeClass("tight.Large", "class Large [Hidden=exhausted]");
  EXPECT_THAT([&] { host.value("meta.package.fromName", "tight").get("Classes"); },
              Raises("VELKOR:class:OutOfMemory"));
}

TEST_F(Packages, AFunctionWhoseFileIsGoneIsUndefined) {
  host.writeFunction("box.open", answering("open"));
  // Stays on file when open is removed, so the package still has a function in it and the error
  // can name both 'open' and 'box'.
  host.writeFunction("box.other", answering("other"));
  EXPECT_EQ(host.call("box.open").text(), "open");
  host.removeFile("box.open");
  EXPECT_THAT([&] { host.call("box.open"); },
              Raises("VELKOR:class:undefinedMethod",
                     HasSubstr("Method 'open' is not defined for class 'box'")));
}

TEST_F(Changes, AnEditWaitsUntilTheLastObjectHasGone) {
  host.writeClass("Point", "class Point\n property X");
  Value old = host.call("Point");
  host.writeClass("Point", "class Point\n property X\n property Y");

  // The second attempt shows that the pending edit is neither applied nor forgotten: a further use
  // warns again.
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THAT(propertiesOfNew("Point"), ElementsAre("X"));
    EXPECT_THAT(takeUpdateWarning(), HasSubstr("The class file for 'Point' has been changed;"));
  }
  // Lets go of the last object. The next construction reads the file anew and has nothing left to
  // warn of.
  old = {};
  EXPECT_THAT(propertiesOfNew("Point"), ElementsAre("X", "Y"));
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

TEST_F(Changes, AnEditIsNoticedWhateverThePathDidMeanwhile) {
  // Combines a change of the path with an edit, in either order. The edit is a rewrite of the same
  // file or, with replaced, a second file in a folder that comes earlier on the path.
  struct Case {
    char const* name;
    bool moveBeforeTheEdit;
    bool replaced;  ///< The edit is a file of the class earlier on the path.
  };
  for (Case const test : {Case{"MovedFirst", true, false}, Case{"MovedAfter", false, false},
                          Case{"HiddenLater", true, true}}) {
    SCOPED_TRACE(test.name);
    std::string const header = std::string("class ") + test.name + "\n property X";
    host.writeClass(test.name, header);
    Value old = host.call(test.name);
    Folder const earlier = host.makeFolder(test.name);
    // Puts a folder in front: other when it holds the replacing file, or else an empty folder made
    // for this case, which changes the path without touching the class.
    auto const movePath = [&] { host.addPath(test.replaced ? other : earlier); };
    if (test.moveBeforeTheEdit) movePath();
    (test.replaced ? other : host.folder()).writeClass(test.name, header + "\n property Y");

    EXPECT_THAT(propertiesOfNew(test.name), ElementsAre("X"));
    EXPECT_THAT(takeUpdateWarning(),
                HasSubstr(test.replaced ? "A new class file" : "has been changed"));
    // The path now changes after the edit was reported. That must not make the host forget that
    // the loaded class is older than its file.
    if (!test.moveBeforeTheEdit) movePath();
    EXPECT_THAT(propertiesOfNew(test.name), ElementsAre("X"));
    EXPECT_THAT(takeUpdateWarning(), HasSubstr(std::string("'") + test.name + "'"));
    old = {};
    EXPECT_THAT(propertiesOfNew(test.name), ElementsAre("X", "Y"));
    if (test.replaced) host.removePath(other);
  }
}

TEST_F(Changes, AUseOfASubclassIsAUseOfEachOfItsAncestors) {
  // A family of classes with one edited ancestor. The class of the old object and the class that
  // is used may differ, as in TwoSubclasses, where an object of TwOne holds back an edit that a
  // use of TwTwo meets.
  struct Case {
    char const* name;
    char const* edited;  ///< Its file gains the property B.
    std::vector<std::pair<char const*, char const*>> subclasses;  ///< Each with its superclass.
    char const* old;                                              ///< The class of the old object.
    char const* used;
    std::vector<std::string> before;
  };
  std::vector<Case> const cases = {
      {"Direct", "EdBase", {{"EdSub", "EdBase"}}, "EdSub", "EdSub", {"EdSubOwn", "A"}},
      {"OldIsOfTheBase", "OfBase", {{"OfSub", "OfBase"}}, "OfBase", "OfSub", {"OfSubOwn", "A"}},
      {"ChainOfThree",
       "ChTop",
       {{"ChMid", "ChTop"}, {"ChLow", "ChMid"}},
       "ChLow",
       "ChLow",
       {"ChLowOwn", "ChMidOwn", "A"}},
      {"TwoSubclasses",
       "TwBase",
       {{"TwOne", "TwBase"}, {"TwTwo", "TwBase"}},
       "TwOne",
       "TwTwo",
       {"TwTwoOwn", "A"}},
      {"InAPackage", "kin.PkBase", {{"PkSub", "kin.PkBase"}}, "PkSub", "PkSub", {"PkSubOwn", "A"}},
  };
  for (Case const& test : cases) {
    SCOPED_TRACE(test.name);
    std::string const edited = test.edited;
    // A class in a package is written without its package in the file: "kin.PkBase" has its dot at
    // 3, so the text from 4 on is "PkBase". Without a dot, find gives npos, which wraps to 0 when
    // 1 is added, and the whole name remains.
    std::string const header = "class " + edited.substr(edited.find('.') + 1) + "\n property A";
    host.writeClass(edited, header);
    for (auto const& [name, superclass] : test.subclasses) {
      host.writeClass(
          name, std::string("class ") + name + " < " + superclass + "\n property " + name + "Own");
      // Builds the subclass, and its ancestors with it, before the edit. Without this a later use
      // could read the new file at once.
      host.call(name);
    }
    Value old = host.call(test.old);
    host.writeClass(edited, header + "\n property B");

    for (int attempt = 0; attempt < 2; ++attempt) {
      EXPECT_THAT(propertiesOfNew(test.used), ElementsAreArray(test.before));
      EXPECT_THAT(takeUpdateWarning(),
                  HasSubstr("The class file for '" + edited + "' has been changed;"));
    }
    old = {};
    std::vector<std::string> after = test.before;
    // B comes from the edited ancestor at the top of the family, so it stands behind everything
    // the list had before, as in EdSubOwn, A, B.
    after.push_back("B");
    EXPECT_THAT(propertiesOfNew(test.used), ElementsAreArray(after));
    EXPECT_THAT(host.takeWarningIds(), IsEmpty());
    // One use was enough to bring the whole family up to date, including subclasses that were not
    // named in it.
    for (auto const& [name, superclass] : test.subclasses) {
      EXPECT_THAT(host.value("properties", name).texts(), Contains("B")) << name;
    }
  }
}

TEST_F(Changes, AnEditOfAnUnusedClassClearsItWithItsSubclassesAndTellsTheCompiler) {
  // Records whether the host announces a change of class definitions; changes of functions are
  // passed over.
  struct Compiler : ZELJITInterface {
    void classDefinitionsChanged() override { told = true; }
    void functionDefinitionsChanged() override {}
    bool told = false;
  } compiler;
  host.writeClass("Root", "class Root\n property A");
  host.writeClass("Branch", "class Branch < Root");
  // Holding a meta-class does not keep the class from being cleared. The held one is left invalid
  // even though the edited file was that of Root.
  Value const metaClass = host.evaluate("?Branch");
  // Registered just around the edit, so told can be set only by the writing of the file, before
  // anything looks the class up. The interface is a local and has to be deregistered before it
  // goes.
  ZELJITInterface::registerZELJITInterface(&compiler);
  host.writeClass("Root", "class Root\n property B");
  ZELJITInterface::deregisterZELJITInterface(&compiler);

  EXPECT_TRUE(compiler.told);
  EXPECT_FALSE(host.call("isvalid", metaClass).isTrue());
  EXPECT_THAT(propertiesOfNew("Branch"), ElementsAre("B"));
}

TEST_F(Changes, AnEditedAncestorIsNotClearedFromUnderAClassThatIsBeingBuilt) {
  // The edit comes while Bottom is being built, once it has taken Middle and so Top as ancestors.
  host.bindExpression("editTop", [&] {
    host.writeClass("Top", "class Top\n property B");
    return false;
  });
  host.writeClass("Top", "class Top\n property A");
  host.writeClass("Middle", "class Middle < Top");
  host.writeClass("Late", "class Late [Hidden=editTop]");
  host.writeClass("Bottom", "class Bottom < Middle & Late");
  // Builds Middle and Top from the first text, so that Bottom finds a finished Top which the edit
  // then outdates.
  host.call("Middle");

  // The build under way ends consistently over the old Top. The next use finds nothing that holds
  // the classes and reads them all anew.
  EXPECT_THAT(propertiesOfNew("Bottom"), ElementsAre("A"));
  EXPECT_THAT(propertiesOfNew("Bottom"), ElementsAre("B"));
}

TEST_F(Changes, AUseTellsOfEachFileThatItCannotApplyOnce) {
  // Bottom < Middle & Top, and Middle < Top. Middle has been used, Bottom not yet.
  auto const writeDiamond = [&](char const* old) {
    host.writeClass("DiTop", "class DiTop\n property A");
    host.writeClass("DiMiddle", "class DiMiddle < DiTop");
    host.writeClass("DiBottom", "class DiBottom < DiMiddle & DiTop");
    host.call("DiMiddle");
    // The returned object alone decides what holds the edit back: one of DiTop at first, one of
    // DiMiddle in the second round.
    Value kept = host.call(old);
    host.writeClass("DiTop", "class DiTop\n property A\n property B");
    return kept;
  };
  Value old = writeDiamond("DiTop");
  for (int attempt = 0; attempt < 2; ++attempt) {
    // DiBottom reaches DiTop directly and through DiMiddle, but the use must give exactly one
    // warning for that file.
    EXPECT_THAT(propertiesOfNew("DiBottom"), ElementsAre("A"));
    EXPECT_THAT(takeUpdateWarning(), HasSubstr("The class file for 'DiTop' has been changed;"));
  }
  old = {};
  // The names are used again below, so the classes of the first round are cleared before
  // writeDiamond builds them from their first texts.
  host.clearClasses();
  // Once nothing uses them, not even the first use of Bottom is built over the old ones.
  old = writeDiamond("DiMiddle");
  old = {};
  EXPECT_THAT(propertiesOfNew("DiBottom"), ElementsAre("A", "B"));
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());

  // An edit of the subclass with its base: the subclass is read again, over the old base.
  host.writeClass("BoBase", "class BoBase\n property A");
  host.writeClass("BoSub", "class BoSub < BoBase\n property S");
  host.call("BoSub");
  // An object of the base holds the base alone; nothing holds the subclass, whose own edit can
  // therefore be applied.
  old = host.call("BoBase");
  host.writeClass("BoBase", "class BoBase\n property A\n property B");
  host.writeClass("BoSub", "class BoSub < BoBase\n property S\n property T");
  // T comes from the new file of BoSub and B is still absent, because the base under it is the old
  // one. The single warning names just the base.
  EXPECT_THAT(propertiesOfNew("BoSub"), ElementsAre("S", "T", "A"));
  EXPECT_THAT(takeUpdateWarning(), HasSubstr("The class file for 'BoBase' has been changed;"));
  old = {};
  EXPECT_THAT(propertiesOfNew("BoSub"), ElementsAre("S", "T", "A", "B"));

  // While an object of the subclass lives, neither file can be applied.
  old = host.call("BoSub");
  host.writeClass("BoBase", "class BoBase\n property A");
  host.writeClass("BoSub", "class BoSub < BoBase\n property S");
  EXPECT_THAT(propertiesOfNew("BoSub"), ElementsAre("S", "T", "A", "B"));
  std::vector<std::string> texts;
  for (standin::Warning const& warning : host.takeWarnings()) texts.push_back(warning.text);
  // Here the held object is of the subclass and so uses both classes. The one use must report both
  // files, in either order.
  EXPECT_THAT(texts, UnorderedElementsAre(HasSubstr("for 'BoSub' has been changed"),
                                          HasSubstr("for 'BoBase' has been changed")));
}

TEST_F(Changes, AClassWhoseBaseIsGoneCannotBeReadAgain) {
  host.writeClass("GoneBase", "class GoneBase\n property A");
  host.writeClass("GoneSub", "class GoneSub < GoneBase\n property S");
  Value old = host.call("GoneSub");
  Value const metaClass = host.evaluate("?GoneSub");
  host.removeFile("GoneBase");
  // With the old object alive the class stays usable, and the vanished file of its base is merely
  // reported.
  host.evaluate("?GoneSub");
  EXPECT_THAT(takeUpdateWarning(),
              HasSubstr("the class file for 'GoneBase' can no longer be found"));
  old = {};
  // Nothing holds the class any more, so it is cleared and read again, which fails for want of its
  // superclass. The old meta-class is invalid afterwards, so the failure does not bring the old
  // class back.
  EXPECT_THAT([&] { host.evaluate("?GoneSub"); },
              Raises("VELKOR:class:InvalidSuperClass", HasSubstr("'GoneBase'")));
  EXPECT_FALSE(host.call("isvalid", metaClass).isTrue());
}

TEST_F(Changes, EachRoadThatUsesASubclassByNameReadsItsAncestorsAgain) {
  struct Road {
    char const* name;
    std::function<void()> use;
  };
  // Declared before the roads because the Load road holds a reference to it. The loop fills it
  // anew for each road before use is called.
  SavedValues saved;
  std::vector<Road> const roads = {
      {"Constructor", [&] { host.call("RoSub"); }},
      {"StaticMethod", [&] { host.call("RoSub.make"); }},
      {"MetaClass", [&] { host.evaluate("?RoSub"); }},
      {"FromName", [&] { host.call("meta.class.fromName", "RoSub"); }},
      {"Methods", [&] { host.call("methods", "RoSub"); }},
      {"Load", [&] { standin::decode(saved); }},
  };
  for (Road const& road : roads) {
    SCOPED_TRACE(road.name);
    host.writeClass("RoBase", "class RoBase\n property A");
    host.writeClass("RoSub", "class RoSub < RoBase\n method r = make() [Static]");
    Value old = host.call("RoSub");
    // Encoded while the old object exists. The saved form does not count as an object, or the
    // class could not be updated once old is let go.
    saved = standin::encode({old});
    Value const metaClass = host.evaluate("?RoSub");
    host.writeClass("RoBase", "class RoBase\n property A\n property B");

    road.use();
    EXPECT_THAT(takeUpdateWarning(), HasSubstr("for 'RoBase' has been changed"));
    // A use that had to put the edit off leaves the class in place, so its meta-class remains
    // valid. After the second use it is not, which shows that the class was cleared by that very
    // road.
    EXPECT_TRUE(host.call("isvalid", metaClass).isTrue());
    old = {};
    road.use();
    EXPECT_THAT(host.takeWarningIds(), IsEmpty());
    EXPECT_FALSE(host.call("isvalid", metaClass).isTrue());
    EXPECT_THAT(host.value("properties", "RoSub").texts(), ElementsAre("A", "B"));
    // The next road writes and builds the same two classes from their first texts.
    host.clearClasses();
  }
}

TEST_F(Changes, EachRoadThatNamesAClassReadsItsFilesAgainAndTellsOfThoseItCannot) {
  using Texts = std::vector<std::string>;
  struct Road {
    char const* name;
    std::vector<std::pair<char const*, char const*>> files;  ///< In the order they are written.
    char const* old;                                         ///< An expression whose value is kept.
    std::pair<char const*, char const*> edit;                ///< The file written again.
    std::function<Texts()> answer;
    Texts before;
    Texts after;
  };
  // Returns a question that is asked anew at each call. The arguments are copied into it, since
  // the parameters are gone by the time the road calls it.
  auto const names = [&](auto... arguments) {
    return [&, arguments...] { return host.value(arguments...).texts(); };
  };
  std::vector<Road> const roads = {
      {"Properties",
       {{"PrBase", "class PrBase\n property A"}, {"PrSub", "class PrSub < PrBase\n property S"}},
       "PrSub()",
       {"PrBase", "class PrBase\n property A\n property B"},
       names("properties", "PrSub"),
       {"S", "A"},
       {"S", "A", "B"}},
      {"Events",
       {{"EvBase", "class EvBase < handle"}, {"EvSub", "class EvSub < EvBase"}},
       "EvSub()",
       {"EvBase", "class EvBase < handle\n event Rang"},
       [&] {
         // Reduced to whether Rang is among the events, so the other names in the list do not
         // matter.
         Texts events = host.value("events", "EvSub").texts();
         return Texts{std::find(events.begin(), events.end(), "Rang") != events.end() ? "Rang"
                                                                                      : "none"};
       },
       {"none"},
       {"Rang"}},
      {"Superclasses",
       {{"SuMixin", "class SuMixin"},
        {"SuBase", "class SuBase"},
        {"SuSub", "class SuSub < SuBase"}},
       "SuSub()",
       {"SuBase", "class SuBase < SuMixin"},
       names("superclasses", "SuSub"),
       {"SuBase"},
       {"SuBase", "SuMixin"}},
      {"Enumeration",
       {{"EnHue", "class EnHue [Enumeration]\n enum Red()\n enum Blue()"}},
       "EnHue.Red",
       {"EnHue", "class EnHue [Enumeration]\n enum Red()\n enum Blue()\n enum Green()"},
       [&] { return host.values(2, "enumeration", "EnHue")[1].texts(); },
       {"Red", "Blue"},
       {"Red", "Blue", "Green"}},
      {"Constant",
       {{"CoBase", "class CoBase\n property K [Constant] = 1"}, {"CoSub", "class CoSub < CoBase"}},
       "CoSub()",
       {"CoBase", "class CoBase\n property K [Constant] = 2"},
       [&] { return Texts{std::to_string(host.evaluate("CoSub.K").scalar())}; },
       {std::to_string(1.0)},
       {std::to_string(2.0)}},
      {"EnumerationMember",
       {{"EmMixin", "class EmMixin < handle"},
        {"EmHue", "class EmHue [Enumeration]\n enum Red()\n enum Blue()"}},
       "EmHue.Red",
       {"EmHue", "class EmHue [Enumeration] < EmMixin\n enum Red()\n enum Blue()"},
       [&] { return host.value("superclasses", host.evaluate("EmHue.Blue")).texts(); },
       {"handle"},
       {"EmMixin", "handle"}},
  };
  for (Road const& road : roads) {
    SCOPED_TRACE(road.name);
    for (auto const& [name, text] : road.files) host.writeClass(name, text);
    // Asks before the edit, so the classes are built from their first files and the later answers
    // can be compared with a known one.
    EXPECT_THAT(road.answer(), ElementsAreArray(road.before));
    Value old = host.evaluate(road.old);
    host.writeClass(road.edit.first, road.edit.second);

    // The answer must still be the old one as a whole, together with a single warning that names
    // the edited file.
    EXPECT_THAT(road.answer(), ElementsAreArray(road.before));
    EXPECT_THAT(takeUpdateWarning(), HasSubstr(std::string("The class file for '") +
                                               road.edit.first + "' has been changed;"));
    old = {};
    EXPECT_THAT(road.answer(), ElementsAreArray(road.after));
    EXPECT_THAT(host.takeWarningIds(), IsEmpty());
  }
}

TEST_F(Changes, AStaticCallTellsOfAnEditHoweverOftenItWasMadeBefore) {
  host.writeClass("StBase", "class StBase\n property A");
  host.writeClass("StMaker", "class StMaker < StBase\n method r = make() [Static]");
  host.bind("StMaker.make", answering("made"));
  // Made once, before the edits, and called throughout. A handle that had settled on its target
  // for good would miss the later changes.
  Value const handle = host.handleTo("StMaker.make");
  std::vector<std::function<void()>> const calls = {[&] { host.call("StMaker.make"); },
                                                    [&] { handle(); }};
  // The subclass's object keeps both files from being applied.
  for (char const* edited : {"StMaker", "StBase"}) {
    SCOPED_TRACE(edited);
    Value old = host.call("StMaker");
    // Both ways of calling are used before the edit, so that whatever they remember of the method
    // exists by then.
    for (auto const& call : calls) call();
    host.writeClass(edited,
                    std::string(edited) == "StBase"
                        ? "class StBase\n property A\n property B"
                        : "class StMaker < StBase\n property S\n method r = make() [Static]");

    // Each single call has to warn, through the name and through the handle and on repeated
    // attempts alike.
    for (int attempt = 0; attempt < 2; ++attempt) {
      for (auto const& call : calls) {
        call();
        EXPECT_THAT(takeUpdateWarning(), HasSubstr(std::string("The class file for '") + edited +
                                                   "' has been changed;"));
      }
    }
    old = {};
    for (auto const& call : calls) call();
    EXPECT_THAT(host.takeWarningIds(), IsEmpty());
  }
  // Both edits have arrived by now: S from the new StMaker, then A and B from the new StBase.
  EXPECT_THAT(host.value("properties", "StMaker").texts(), ElementsAre("S", "A", "B"));
}

TEST_F(Changes, OneUseTellsOfAFileOnceHoweverManyOfItsRoadsReachIt) {
  struct Case {
    char const* name;
    bool leftBuilt;  ///< A side of the diamond was built before the edit.
  };
  // Bottom < Left & Right, both of which are < Top.
  for (Case const test : {Case{"Built", true}, Case{"Unbuilt", false}}) {
    SCOPED_TRACE(test.name);
    // Gives the cases classes of their own, such as DwBuiltTop and DwUnbuiltTop, so neither finds
    // what the other has built.
    std::string const prefix = std::string("Dw") + test.name;
    std::string const top = prefix + "Top";
    std::string const bottom = prefix + "Bottom";
    host.writeClass(top, "class " + top + "\n property A");
    for (char const* side : {"Left", "Right"}) {
      host.writeClass(prefix + side, "class " + prefix + side + " < " + top);
    }
    host.writeClass(bottom, "class " + bottom + " < " + prefix + "Left & " + prefix + "Right");
    // Building one side first means that the later use finds part of the diamond finished and has
    // to build the rest over the same old Top.
    if (test.leftBuilt) host.call(prefix + "Left");
    // An object of Top holds back its edit but leaves the classes below it free, so the use of
    // Bottom may build or look up both sides and must still warn once.
    Value old = host.call(top);
    host.writeClass(top, "class " + top + "\n property A\n property B");

    host.evaluate("?" + bottom);
    EXPECT_THAT(takeUpdateWarning(), HasSubstr("The class file for '" + top + "' has been"));
    EXPECT_THAT(host.value("properties", bottom).texts(), ElementsAre("A"));
    EXPECT_THAT(takeUpdateWarning(), HasSubstr("'" + top + "'"));
  }

  // A load that builds the class, of two objects that each look their loadobj up.
  host.writeClass("LwBase", "class LwBase\n property A");
  host.writeClass("LwSub", "class LwSub < LwBase\n method r = loadobj(s) [Static]");
  host.bind("LwSub.loadobj", [&](Value saved) { return saved; });
  SavedValues const saved = standin::encode({host.call("LwSub"), host.call("LwSub")});
  // Clears the classes so that LwSub is not built when the load comes. An object of the base alone
  // is then made to hold the old file.
  host.clearClasses();
  Value old = host.call("LwBase");
  host.writeClass("LwBase", "class LwBase\n property A\n property B");
  // The load builds LwSub and looks its loadobj up for two objects, yet it counts as one use and
  // may report LwBase once.
  standin::decode(saved);
  EXPECT_THAT(takeUpdateWarning(), HasSubstr("The class file for 'LwBase' has been changed;"));
}

TEST_F(Changes, AnEditBetweenTheParseAndTheFirstUseCounts) {
  host.writeClass("Early", "class Early\n property A");
  // Reads the file without making use of the class. The edit that follows must count even so,
  // although no object or meta-class was ever asked for.
  host.loadFile(host.folder().file("Early"));
  host.writeClass("Early", "class Early\n property B = 1");
  EXPECT_THAT(propertiesOfNew("Early"), ElementsAre("B"));
}

TEST_F(Changes, ALockedClassStays) {
  host.writeClass("Held", "class Held\n property A");
  host.call("Held");
  ZELClass* const cls = ZELClass::getClass("Held");
  // No object of Held is kept, so the lock alone stands in the way of the edit. It also keeps cls
  // valid until it is handed to omUnlockClass.
  omLockClass(cls);
  host.writeClass("Held", "class Held\n property B");
  EXPECT_THAT(propertiesOfNew("Held"), ElementsAre("A"));
  omUnlockClass(cls);
  EXPECT_THAT(propertiesOfNew("Held"), ElementsAre("B"));
}

TEST_F(Changes, TheUserHearsOfAFileThatIsMissingOrHidden) {
  host.addPath(other);
  host.writeClass("Moved", "class Moved");
  Value const object = host.call("Moved");

  // A second file of the same name in a folder earlier on the path hides the one that was loaded.
  // The object keeps the old class, and the warning names both folders.
  other.writeClass("Moved", "class Moved");
  host.evaluate("?Moved");
  EXPECT_THAT(
      takeUpdateWarning(),
      AllOf(HasSubstr("was found in directory '" + other.path().string()),
            HasSubstr("original class file in directory '" + host.folder().path().string())));

  // With both files gone the warning changes from a hidden file to a missing one, while the class
  // itself stays because of the object.
  other.removeFile("Moved");
  host.removeFile("Moved");
  host.evaluate("?Moved");
  EXPECT_THAT(takeUpdateWarning(), HasSubstr("the class file for 'Moved' can no longer be found"));
}

TEST_F(Changes, AClassGoesWithItsFolderOrLooksForItsFileAgain) {
  for (char const* file : {"Loose", "@Boxed/Boxed", "pack.Packed"}) {
    SCOPED_TRACE(file);
    std::string const text = file;
    // Takes the class name from the file's place: "@Boxed/Boxed" gives "Boxed", while "Loose" and
    // "pack.Packed" have no slash and stay whole. The header below drops the package as well,
    // which leaves "Packed".
    std::string const name = text.substr(text.find('/') + 1);
    std::string const header = "class " + name.substr(name.find('.') + 1);
    host.writeClass(file, header + "\n property Second");
    other.writeClass(file, header + "\n property First");

    host.addPath(other);
    EXPECT_THAT(propertiesOfNew(name.c_str()), ElementsAre("First"));
    // The class was loaded from the folder that is now removed. It must not linger; the next use
    // finds the file in the host's own folder.
    host.removePath(other);
    EXPECT_THAT(propertiesOfNew(name.c_str()), ElementsAre("Second"));
  }

  other.writeClass("Stays", "class Stays\n method text = greet(obj)");
  host.bind("Stays.greet", answering("hello"));
  host.addPath(other);
  Value const object = host.call("Stays");
  // Here no other folder has the class and an object is alive. Its method is undefined while the
  // folder is away, and the same object works again once the folder is back.
  host.removePath(other);
  EXPECT_THAT([&] { host.call("greet", object); }, Raises("VELKOR:class:undefinedMethod"));
  host.addPath(other);
  EXPECT_EQ(host.call("greet", object).text(), "hello");
}

TEST_F(Changes, AClassIsNotClearedFromUnderItsOwnDefaultsAndMembers) {
  // A change of the path marks the class as possibly changed, and a lookup then tries to clear it.
  int folders = 0;
  host.bindExpression("wander", [&] {
    // Each call adds a folder with a new name, so the path really changes in the middle of the
    // evaluation.
    host.addPath(host.makeFolder("extra" + std::to_string(++folders)));
    return 1;
  });
  host.bindExpression("lookUp", [&] { return host.evaluate("?Restless").get("Name"); });
  // The default of A changes the path and that of B then looks up Restless, whose defaults are
  // still being evaluated. Clearing the class at that point would pull it away from under its own
  // construction.
  host.writeClass("Restless", "class Restless\n property A = wander\n property B = lookUp");
  host.writeClass("Wild", "class Wild [Enumeration] < double\n enum One(wander)\n enum Two(2)");

  EXPECT_EQ(host.evaluate("?Restless").get("Properties").cells()[0].get("DefaultValue").scalar(),
            1);
  EXPECT_EQ(host.call("Restless").get("B").text(), "Restless");
  // The argument of One changes the path while the members are being made. Two must still come out
  // as 2.
  EXPECT_EQ(host.call("double", host.evaluate("Wild.Two")).scalar(), 2);
}

TEST_F(Changes, WhatASubclassHoldsItselfDoesNotKeepItsBase) {
  struct Case {
    char const* name;
    char const* base;
    char const* subclassName;
    char const* subclass;  ///< Its file, whose held instance is made by `hold`.
    char const* hold;
  };
  for (Case const test :
       {Case{"EnumerationMember", "HbEnumBase", "HbHue",
             "class HbHue [Enumeration] < HbEnumBase\n enum Red()\n enum Blue()", "HbHue.Red"},
        Case{"Constant", "HbConstBase", "HbHeld",
             "class HbHeld < HbConstBase\n property K [Constant] = HbHeld()", "HbHeld.K"}}) {
    SCOPED_TRACE(test.name);
    // Derives from handle, so the instance that the subclass holds is a handle object and keeps
    // its class in use as long as it lives.
    std::string const base = std::string("class ") + test.base + " < handle\n method one(obj)";
    host.writeClass(test.base, base);
    std::string const subclassName = test.subclassName;
    host.writeClass(subclassName, test.subclass);
    // Makes the class create the instance and keep it. The returned value is dropped, so nothing
    // outside the class refers to it.
    host.evaluate(test.hold);
    host.writeClass(test.base, base + "\n method two(obj)");

    // The new method arrives without a warning: an instance that is held by the class itself must
    // not count as an old object.
    EXPECT_THAT(host.value("methods", subclassName).texts(), Contains("two"));
    EXPECT_THAT(host.takeWarningIds(), IsEmpty());
  }
}

// A listener of the class's end, a delete method of an object that the class holds: code that
// runs while a class is cleared, and uses it by name, finds the file read anew. A base is cleared
// with its subclasses, so code that the subclass's end runs finds the base's file read anew too.
TEST_F(Changes, CodeThatAClassesClearingRunsUsesTheNewClass) {
  struct Case {
    char const* name;
    char const* prefix;
    char const* sub;        ///< What the code uses: a construction or `?`.
    bool byToken;           ///< From the delete method of a constant's object, not a listener.
    bool oldObjectPutsOff;  ///< Only the use after the old object has gone clears the class.
    bool ofSubclass;        ///< The listener or the constant is the subclass's, not the base's.
  };
  for (Case const test :
       {Case{"Listener", "Cl", "()", false, false, false},
        Case{"ListenerAsksForTheMetaClass", "Cm", "?", false, false, false},
        Case{"DeleteMethodOfAConstant", "Ct", "()", true, false, false},
        Case{"PutOffByAnOldObject", "Cp", "()", false, true, false},
        Case{"ListenerOfTheSubclass", "Cs", "()", false, false, true},
        Case{"SubclassListenerAsksForTheMetaClass", "Cq", "?", false, false, true},
        Case{"DeleteMethodOfASubclassConstant", "Cu", "()", true, false, true}}) {
    SCOPED_TRACE(test.name);
    std::string const base = std::string(test.prefix) + "Base";
    std::string const sub = std::string(test.prefix) + "Sub";
    std::string const token = std::string(test.prefix) + "Token";
    Value made;
    // Uses the subclass by name, either through its meta-class or by constructing an object, which
    // is kept in made so that its class can be checked afterwards.
    auto const useSub = [&] {
      if (test.sub[0] == '?') return host.evaluate("?" + sub);
      made = host.call(sub);
      return made;
    };
    std::string const constant = test.byToken ? "\n property K [Constant] = " + token + "()" : "";
    host.writeClass(token, "class " + token + " < handle\n method delete(obj)");
    host.bind(token + ".delete", [&] { useSub(); });
    std::string const baseConstant = test.ofSubclass ? "" : constant;
    host.writeClass(base, "class " + base + "\n property A" + baseConstant);
    host.writeClass(
        sub, "class " + sub + " < " + base + "\n property S" + (test.ofSubclass ? constant : ""));
    host.call(sub);
    // Reads the constant so that the token exists and the class holds it. Its delete method then
    // runs when the class is cleared.
    if (test.byToken) host.evaluate((test.ofSubclass ? sub : base) + ".K");
    // With an old object of the base the rewriting cannot clear the class yet; that is left to the
    // first use after the object has gone.
    Value old = test.oldObjectPutsOff ? host.call(base) : Value();
    if (!test.byToken) {
      host.call("addlistener", host.evaluate("?" + (test.ofSubclass ? sub : base)),
                "ObjectBeingDestroyed", host.function([&] { useSub(); }));
    }
    host.writeClass(base, "class " + base + "\n property A\n property B" + baseConstant);
    old = {};
    // Drops what the edit may have reported, since this test is about the class that comes out and
    // not about warnings.
    host.takeWarnings();

    std::vector<std::string> ofSub = {"S"};
    std::vector<std::string> ofBase = {"A", "B"};
    // The constant belongs to whichever class declares it, so K is added to that part of the list.
    // With the token on the base the result is S, A, B, K; on the subclass it is S, K, A, B.
    if (test.byToken) (test.ofSubclass ? ofSub : ofBase).push_back("K");
    std::vector<std::string> after = ofSub;
    after.insert(after.end(), ofBase.begin(), ofBase.end());
    EXPECT_THAT(propertiesOfNew(sub.c_str()), ElementsAreArray(after));
    if (test.sub[0] != '?') {
      // The construction must have run during the clearing, and its object must have the new
      // properties. An object of the old class would lack B.
      ASSERT_TRUE(made.hasValue());
      EXPECT_THAT(host.value("properties", made).texts(), ElementsAreArray(after));
    }
    EXPECT_THAT(host.value("properties", sub).texts(), ElementsAreArray(after));
    EXPECT_THAT(propertiesOfNew(base.c_str()), ElementsAreArray(ofBase));
  }
}

// The old class's file record, as it goes, must leave the module alone: the new class, which that
// code has read from the same file, stands on it.
TEST_F(Changes, ADeleteMethodOfWhatAClassHoldsMayUseTheClass) {
  struct Case {
    char const* name;
    char const* path;  ///< Of the class file.
    char const* file;
    char const* hold;        ///< Has the class make what it then holds.
    char const* added;       ///< The edit.
    int held;                ///< The objects that it then holds,
    int heldAfter;           ///< and after the edit.
    char const* deleteFile;  ///< The delete method's own file in the class folder, if it has one.
  };
  // Makes the meta-objects that any enumeration's meta-class needs, which stay.
  host.writeClass("SeWarm", "class SeWarm [Enumeration] < handle\n enum One()");
  host.evaluate("?SeWarm");
  // Clears the warm-up class, so that the counts taken in the loop start from the meta-objects
  // that remain for good.
  host.clearClasses();

  for (Case const test :
       {Case{"SeHue", "SeHue",
             "class SeHue [Enumeration] < handle\n method delete(obj)\n enum Red()\n enum Blue()",
             "SeHue.Red", "\n enum Green()", 2, 3, nullptr},
        Case{"SeSelf", "SeSelf",
             "class SeSelf < handle\n method delete(obj)\n property K [Constant] = SeSelf()",
             "SeSelf.K", "\n property B", 1, 1, nullptr},
        Case{"SeFold", "@SeFold/SeFold",
             "class SeFold < handle\n declare delete(obj)\n property K [Constant] = SeFold()",
             "SeFold.K", "\n property B", 1, 1, "@SeFold/delete"}}) {
    SCOPED_TRACE(test.name);
    std::string const name = test.name;
    // Installs the delete body where the class expects it: in the file of the class folder for a
    // declared method, or by name for a method of the class file. A later call replaces the
    // earlier body.
    auto const onDelete = [&](Body body) {
      test.deleteFile ? host.writeFunction(test.deleteFile, std::move(body))
                      : host.bind(name + ".delete", std::move(body));
    };
    double const before = host.queryFeature("zelocount").scalar();
    int deleted = 0;
    host.writeClass(test.path, test.file);
    // Looks the class up from the delete method while the old class is being cleared. It must find
    // a working class of that name and not the one that is ending.
    onDelete([&] {
      ++deleted;
      EXPECT_EQ(host.evaluate("?" + name).get("Name").text(), name);
    });
    host.evaluate(test.hold);
    host.writeClass(test.path, std::string(test.file) + test.added);
    EXPECT_EQ(host.evaluate("?" + name).get("Name").text(), name);
    // Each held object must have been deleted exactly once: two for the members Red and Blue, one
    // for a constant.
    EXPECT_EQ(deleted, test.held);
    EXPECT_THAT(host.takeWarningIds(), IsEmpty());

    // The new class ends as any class does, once what it holds no longer makes another one.
    host.evaluate(test.hold);
    // From here on the delete method merely counts. One that still looked the class up would make
    // it anew during the final clearing.
    onDelete([&] { ++deleted; });
    host.clearClasses();
    // For SeHue that makes two old members and the three of the edited class, five in all; the
    // other cases come to two.
    EXPECT_EQ(deleted, test.held + test.heldAfter);
    // Back to the count from before the class was written, so neither the old class nor the new
    // one has left a meta-object behind.
    EXPECT_EQ(host.queryFeature("zelocount").scalar(), before);
    EXPECT_THAT(host.takeWarningIds(), IsEmpty());
  }
}

// What the class held is shared, which shows only once it has let it go; so it comes back to its
// tables, and to its file, which has not changed.
TEST_F(Changes, AClassThatComesBackFromItsClearingFollowsItsFile) {
  host.writeClass("TbSelf", "class TbSelf < handle\n property K [Constant] = TbSelf()");
  // Shares the object that the class holds as its constant, and so keeps the class alive through
  // the clearing below.
  Value shared = host.evaluate("TbSelf.K");
  host.clearClasses();
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:ClassInstanceExists"));
  EXPECT_EQ(host.evaluate("?TbSelf").get("Name").text(), "TbSelf");
  // No edit was made, so the returned class must not be taken for one that is older than its file.
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());

  host.writeClass("TbSelf",
                  "class TbSelf < handle\n property K [Constant] = TbSelf()\n property B");
  host.evaluate("?TbSelf");
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:cannotUpdateClass"));
  // Releases the shared object, after which the instance that the class holds itself no longer
  // stands in the way of the edit.
  shared = {};
  EXPECT_THAT(propertiesOfNew("TbSelf"), ElementsAre("K", "B"));
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

// The class that such code makes is a use of its own, which this clearing leaves; the next one
// clears it.
TEST_F(Changes, ClearingEndsThoughWhatItRunsMakesTheClassAgain) {
  // Makes the meta-objects that the first such class needs, which stay.
  host.writeClass("CcWarm",
                  "class CcWarm < handle\n method delete(obj)\n property K [Constant] = CcWarm()");
  host.evaluate("CcWarm.K");
  host.clearClasses();
  double const before = host.queryFeature("zelocount").scalar();

  host.writeClass("CcSelf",
                  "class CcSelf < handle\n method delete(obj)\n property K [Constant] = CcSelf()");
  int deleted = 0;
  // Evaluating the constant here makes the class again, along with another object whose deletion
  // would do the same. Clearing until nothing is left would not come to an end.
  host.bind("CcSelf.delete", [&] {
    ++deleted;
    host.evaluate("CcSelf.K");
  });
  host.evaluate("CcSelf.K");
  host.clearClasses();
  // One clearing deletes one object. The class that its delete method made is still there
  // afterwards, as the lookup below shows.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(host.evaluate("?CcSelf").get("Name").text(), "CcSelf");

  // Without the evaluation the delete method makes nothing new, so this clearing removes the class
  // for good and the count returns to its start.
  host.bind("CcSelf.delete", [&] { ++deleted; });
  host.clearClasses();
  EXPECT_EQ(deleted, 2);
  EXPECT_EQ(host.queryFeature("zelocount").scalar(), before);
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

// Clearing from inside a set method while a graph of its class is being built: the class stays for
// the objects alive, the object being set is deleted, and the build stops on it. Once they are let
// go, the class ends with the next clearing and leaves nothing of them behind.
TEST_F(Changes, ClearingsCalledOffFromInsideASetMethodLeaveNothingBehind) {
  // Makes the meta-objects that the first end of a class needs, which stay.
  host.writeClass("LoWarm", "class LoWarm < handle\n method delete(obj)");
  host.evaluate("LoWarm()");
  host.clearClasses();
  double const before = host.queryFeature("zelocount").scalar();

  // Next links the nodes into a chain. Other has a set method, which gives the test a place to run
  // code while that chain is being built.
  host.writeClass("LoNode", R"(class LoNode < handle
    property Next
    property Other
    method set.Other(obj, value)
    method delete(obj))");
  int sets = 0;
  int deleted = 0;
  host.bind("LoNode.set.Other", [&](Value node, Value other) {
    // The counter runs on across the rounds, so the tenth set comes in the first round and the
    // twentieth in the second, at the tenth node in both.
    if (++sets % 10 == 0) {
      host.clearClasses();
      // Deletes the very object whose property is being set. The assignment at the end of this
      // method then raises InvalidHandle, which leaves the loop long before its 30 nodes.
      host.call("delete", node);
      host.clearClasses();
    }
    node.set("Other", other);
  });
  host.bind("LoNode.delete", [&] { ++deleted; });
  for (int round = 0; round < 2; ++round) {
    Value below = Value::empty();
    EXPECT_THAT(
        [&] {
          for (int i = 0; i < 30; ++i) {
            Value node = host.call("LoNode");
            node.set("Next", below);
            node.set("Other", below);
            below = node;
          }
        },
        Raises("VELKOR:class:InvalidHandle"));
  }
  // Each round makes ten nodes: one is deleted explicitly, and the nine below it go when the chain
  // is let go. Two rounds give 20.
  EXPECT_EQ(deleted, 20);

  host.clearClasses();
  EXPECT_EQ(host.queryFeature("zelocount").scalar(), before);
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

TEST_F(Changes, WhatTheEndOfAClassMakesIsOfTheNewClass) {
  host.writeClass("Gauge", "class Gauge < handle\n property Level = 1");
  Value kept;
  Value gauge = host.call("Gauge");
  // Called as the old class ends, this makes a new Gauge at a moment when the old one is being
  // taken down.
  host.call("addlistener", host.call("metaclass", gauge), "ObjectBeingDestroyed",
            host.function([&] { kept = host.call("Gauge"); }));
  // Lets the last object go before the edit, so nothing puts the clearing off and the listener
  // runs because of the change.
  gauge = {};
  host.writeClass("Gauge", "class Gauge < handle\n property Level = 2");

  EXPECT_EQ(host.call("Gauge").get("Level").scalar(), 2);
  ASSERT_TRUE(kept.hasValue());
  // The object made by the listener must come from the new file, with Level 2, and stay valid
  // after the old class has gone.
  EXPECT_EQ(kept.get("Level").scalar(), 2);
  EXPECT_TRUE(host.call("isvalid", kept).isTrue());
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

}  // namespace
}  // namespace zelo::test
