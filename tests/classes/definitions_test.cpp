// What finalisation refuses and what it lets pass.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/classes/scripted_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/prop_info.hpp>

namespace scripted {
namespace {

using standin::Host;
using testing::ElementsAre;
using testing::HasSubstr;

/// Writes class files, each of which begins "class Name".
void write(Host& host, Names const& files) {
  for (std::string const& text : files) {
    host.writeClass(text.substr(6, text.find_first_of(" \n", 6) - 6), text);
  }
}

ZELClass* finalized(char const* name) { return ZELClass::getClass(name)->checkClass(true); }

struct Refusal {
  char const* id;
  char const* text;
  Names files;  ///< The class C is the faulty one.
};

TEST(Definitions, FaultyOnesAreRefused) {
  std::vector<Refusal> const refusals = {
      {"sealed", "Class 'A' is Sealed", {"class A [Sealed]", "class C < A"}},
      {"InvalidSuperClass", "'Nowhere'", {"class C < Nowhere"}},
      {"SubclassOfEnum", "class 'A'", {"class A [Enumeration]\nenum X", "class C < A"}},
      {"RedefinedProperty",
       "property 'p' in class 'C' because the property has already been defined in the "
       "super-class 'A'",
       {"class A\nproperty p", "class C < A\nproperty p"}},
      {"RedefinedProperty",
       "property 'p' in class 'B' because",
       {"class A\nproperty p", "class B < A\nproperty p", "class C < A & B"}},
      {"AbstractPropertyInconsistentAccess",
       "'p' in class 'C' uses different access permissions than the super-class 'A'",
       {"class A\nproperty p [Abstract]", "class C < A\nproperty p [SetAccess=protected]"}},
      {"PropertyTypeMismatch",
       "'p' restriction defined in class 'C' must match the property definition in base class 'A'",
       {"class A\nproperty p : string [Abstract]", "class C < A\nproperty p"}},
      {"conflictingSuperClassProperty",
       "'p' cannot be defined in both class 'B' and 'A'",
       {"class A\nproperty p", "class B\nproperty p", "class C < A & B"}},
      {"AbstractPrivateProperty",
       "class C: Property p",
       {"class C\nproperty p [Abstract, GetAccess=private, SetAccess=private]"}},
      {"DuplicateCIProperty",
       "'width' property differs only in case with another property in 'C'",
       {"class C [CaseInsensitiveProperties]\nproperty width\nproperty Width"}},
      {"EnumWithProps", "class 'C'", {"class A\nproperty p", "class C [Enumeration] < A\nenum X"}},
      {"methodOverrideAccess",
       "'f' in class 'C' uses different access permissions than its super-class 'A'",
       {"class A\nmethod f(o) [Access=protected]", "class C < A\nmethod f(o)"}},
      {"methodOverrideSealed",
       "'f' in class 'C' cannot override the Sealed method from the super-class definition in 'A'",
       {"class A\nmethod f(o) [Sealed]", "class C < A\nmethod f(o)"}},
      {"methodAmbiguous",
       "'f' defined in class 'C'",
       {"class A\nmethod f(o)", "class B\nmethod f(o)", "class C < A & B"}},
      {"DuplicateEvent",
       "'E' is already defined as an event in the 'C' class",
       {"class A < handle\nevent E", "class C < A\nevent E"}},
      {"duplicateNamePropEvent", "'x'", {"class A < handle\nevent x", "class C < A\nproperty x"}},
      {"duplicateNameMethodEvent",
       "'x'",
       {"class A < handle\nevent x", "class C < A\nmethod x(o)"}},
      {"duplicateNameMethodEnum",
       "'x'",
       {"class A < handle\nmethod x(o)", "class C [Enumeration] < A\nenum x"}},
      {"duplicateNameEventEnum",
       "'x'",
       {"class A < handle\nevent x", "class C [Enumeration] < A\nenum x"}},
  };
  for (auto const& [id, text, files] : refusals) {
    SCOPED_TRACE(files.back());
    Host host;
    write(host, files);
    EXPECT_THAT([&] { finalized("C"); },
                Raises(std::string("VELKOR:class:") + id, HasSubstr(text)));
  }
}

TEST(Definitions, NativeClassesAreCheckedForWhatAFileCannotSay) {
  Host const host;
  define("Twice", {}, [](ZELClass& cls) {
    for (int i = 0; i < 2; ++i) cls.addProperty(ZELGenericProp::createNewGenericProp("p", "any"));
  });
  EXPECT_THAT([] { finalized("Twice"); },
              Raises("VELKOR:class:PropertyInUse", "'p' is already defined as a property."));

  define("TwiceListed", {}, [](ZELClass& cls) {
    for (int i = 0; i < 2; ++i) cls.addEnumeration(ZELGenericEnum::createNewGenericEnum("X"));
  });
  EXPECT_THAT([] { finalized("TwiceListed"); }, Raises("VELKOR:class:DuplicateEnum"));

  define("Clash", {}, [](ZELClass& cls) {
    cls.addProperty(ZELGenericProp::createNewGenericProp("X", "any"));
    cls.addEnumeration(ZELGenericEnum::createNewGenericEnum("X"));
  });
  EXPECT_THAT([] { finalized("Clash"); }, Raises("VELKOR:class:duplicateNamePropEnum"));

  define("Narcissus", {"Narcissus"});
  EXPECT_THAT([] { finalized("Narcissus"); }, Raises("VELKOR:class:RecursiveDefinition"));

  define("Taken");
  EXPECT_THAT([] { define("Taken"); }, Raises("VELKOR:dispatcher:InvalidObjtagReuse"));
}

TEST(Definitions, ClassesThatDeriveFromEachOtherAreBothDiscarded) {
  Host const host;
  define("A", {"B"});
  define("B", {"A"});
  EXPECT_THAT([] { finalized("A"); },
              Raises("VELKOR:class:RecursiveSuperClass",
                     "The class 'B' specifies a super-class that is a subclass of 'B'.  This is "
                     "not allowed."));
  EXPECT_EQ(ZELClass::getClass("A"), nullptr);
  EXPECT_EQ(ZELClass::getClass("B"), nullptr);
}

TEST(Definitions, AFinalisedClassCannotBeMadeASubclassOfItsSubclass) {
  Host const host;
  define("A");
  define("B", {"A"});
  finalized("B");
  EXPECT_THAT([] { finalized("A")->addSuperclass("B"); },
              Raises("VELKOR:class:RecursiveSuperClass"));
  EXPECT_FALSE(finalized("A")->isSubclass("B"));
}

TEST(Definitions, AHalfBuiltClassAnswersUntilItIsChecked) {
  Host const host;
  define("Broken", {"Nowhere"});
  ZELClass* const cls = ZELClass::getClass("Broken");
  EXPECT_THAT([&] { cls->isSealed(); }, Raises("VELKOR:class:InvalidSuperClass"));
  EXPECT_FALSE(cls->isSealed());
  EXPECT_TRUE(cls->createDefaultInstance().isNULL());

  define("Quiet", {"Nowhere"});
  EXPECT_EQ(ZELClass::getClass("Quiet")->checkClass(false), nullptr);
  EXPECT_EQ(ZELClass::getClass("Quiet"), nullptr);
}

TEST(Definitions, TheConcreteOfTwoDefinitionsIsInForceInEitherOrder) {
  Host host;
  write(host, {"class Idea\nproperty p [Abstract]\ndeclare f(o) [Abstract]",
               "class Thing\nproperty p\nmethod f(o)", "class First < Idea & Thing",
               "class Second < Thing & Idea"});
  EXPECT_TRUE(finalized("Idea")->isAbstract());
  for (char const* const name : {"First", "Second"}) {
    ZELClass* const cls = finalized(name);
    EXPECT_FALSE(cls->isAbstract()) << name;
    EXPECT_EQ(zeliClassOfMember(cls->getProperty("p")), finalized("Thing")) << name;
    EXPECT_THAT(definersOf(cls->getPublicAccessMethods("f")), ElementsAre("Thing")) << name;
  }
}

TEST(Definitions, PrivateMembersOwnDefinitionsAndDiamondsDoNotClash) {
  Host host;
  write(host, {"class Top < handle\nproperty p [GetAccess=private, SetAccess=private]\nproperty q\n"
               "event E\nmethod hidden(o) [Access=private, Sealed]",
               "class Left < Top\nmethod f(o)", "class Right < Top\nmethod f(o)",
               "class Bottom < Left & Right\nproperty p\nmethod f(o)\nmethod hidden(o)"});
  ZELClass* const bottom = finalized("Bottom");
  EXPECT_EQ(zeliClassOfMember(bottom->getProperty("p")), bottom);
  EXPECT_EQ(zeliClassOfMember(bottom->getEvent("E")), finalized("Top"));
  EXPECT_THAT(definersOf(bottom->getPublicAccessMethods("f")), ElementsAre("Bottom"));
  EXPECT_TRUE(finalized("Left")->getProperty("p").isNULL());
}

TEST(Definitions, ACycleThroughAPropertyThatReplacedAnAbstractOneIsCollected) {
  Host host;
  write(host,
        {"class Idea < handle\nproperty next [Abstract]", "class Thing < handle\nproperty next",
         "class Node < Idea & Thing\nmethod delete(o)"});
  int deleted = 0;
  host.bind("Node.delete", [&](standin::Value) { ++deleted; });
  {
    standin::Value node = host.value("Node");
    node.set("next", node);
  }
  EXPECT_EQ(deleted, 1);
}

TEST(Definitions, AFailingInitialValueNamesItsProperty) {
  Host host;
  write(host, {"class Base\nproperty p = broken()", "class Derived < Base"});
  host.writeFunction("broken", []() -> standin::Value { standin::raiseError("my:id", "No."); });
  EXPECT_THAT([&] { host.value("Derived"); },
              Raises("VELKOR:class:IllegalInitialValue",
                     testing::StartsWith("The property 'p' in class 'Base' cannot be set to its "
                                         "initial value.\n")));
}

// Constructions look their classes up by name many times over; each one must see the class that
// is defined now, not one that was found before.
TEST(Definitions, EachConstructionFindsTheClassAsItIsNow) {
  Host host;
  host.writeClass("Base", "class Base < handle\nproperty b = 1");
  host.writeClass("Pt", "class Pt < Base\nproperty y = 1");
  for (int i = 0; i < 2; ++i) EXPECT_EQ(host.value("Pt").get("y").scalar(), 1);

  host.writeClass("Pt", "class Pt < Base\nproperty y = 2");
  EXPECT_EQ(host.value("Pt").get("y").scalar(), 2);

  host.writeClass("Base", "class Base < handle\nproperty b = 3");
  host.clearClasses();
  {
    standin::Value const renewed = host.value("Pt");
    EXPECT_EQ(renewed.get("b").scalar(), 3);
    EXPECT_EQ(renewed.get("y").scalar(), 2);
  }

  host.clearClasses();
  host.removeFile("Pt");
  EXPECT_THAT([&] { host.value("Pt"); }, Raises("VELKOR:UndefinedFunction"));
}

}  // namespace
}  // namespace scripted
