// Finding members, and the methods that every class is given.

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/classes/scripted_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/visitor.hpp>
#include <zelo/host/drosk.hpp>

namespace scripted {
namespace {

using standin::Value;
using testing::ElementsAre;
using testing::IsEmpty;

// GoogleTest builds a new fixture for each test, so each one starts with a host of its own.
// Several tests define classes of the same short names, such as Base and C, with different
// members.
class Members : public testing::Test {
 protected:
  // A class gets its members late: getClass alone leaves them out, as the visiting test below
  // shows, and checkClass(true) brings them in. The name must belong to a defined class, because
  // the result is dereferenced at once.
  static ZELClass& get(char const* name) { return *ZELClass::getClass(name)->checkClass(true); }

  standin::Host host;
};

// Hands back the pointer it was given, so that a method can be made, restricted and passed to
// addMethod in one expression.
ZELGenericMethod* withAccess(ZELGenericMethod* method, MemberAccess access) {
  method->setMemberAccess(access);
  return method;
}

TEST_F(Members, MethodsAreListedByWhoMayCallThem) {
  define("Base", {}, [](ZELClass& cls) {
    // This method bears its class's name and so is the constructor. The table below expects it in
    // all four lists of Base and in none of Sub, since a constructor is not inherited.
    cls.addMethod(method("Base", {}));
    cls.addMethod(method("open", {"any"}));
    cls.addMethod(withAccess(method("family", {"any"}), MemberAccess::Protected));
    cls.addMethod(withAccess(method("secret", {"any"}), MemberAccess::Private));
    cls.addMethod(withAccess(method("never", {"any"}), MemberAccess::None));
  });
  define("Sub", {"Base"});
  // Spells out which lists of a class hold the name: L for the class's own methods, then 3, 2 and
  // 1 for what private, protected and public access reach. The order of the pairs fixes the order
  // of the letters.
  auto const lists = [](char const* className, char const* name) {
    ZELClass& cls = get(className);
    std::string found;
    for (auto const& [letter, list] : {std::pair{'L', cls.getLocalMethods(name)},
                                       {'3', cls.getPrivateAccessMethods(name)},
                                       {'2', cls.getProtectedAccessMethods(name)},
                                       {'1', cls.getPublicAccessMethods(name)}}) {
      // Only whether the list has an element counts here, so several overloads would still give
      // one letter.
      if (list->getMethods().hasMoreElements()) found += letter;
    }
    return found;
  };
  // For example, the protected "family" is local to Base and open to private and protected access
  // there, which gives "L32". Sub inherits it, so the L falls away and "32" remains. The private
  // "secret" gives "L3" in Base and nothing in Sub, and a method with access None is listed only
  // as local.
  for (auto const& [name, inBase, inSub] : {std::tuple{"open", "L321", "321"},
                                            {"family", "L32", "32"},
                                            {"secret", "L3", ""},
                                            {"never", "L", ""},
                                            {"Base", "L321", ""},
                                            {"unknown", "", ""}}) {
    EXPECT_EQ(lists("Base", name), inBase) << name;
    EXPECT_EQ(lists("Sub", name), inSub) << name;
  }
}

TEST_F(Members, OverloadsStandTogetherAndALaterOverrideTakesThePlaceOfAnEarlierMethod) {
  define("Base", {}, [](ZELClass& cls) {
    cls.addMethod(method("f", {"any"}));
    cls.addMethod(method("f", {"any", "string"}));
  });
  define("Mid", {"Base"}, [](ZELClass& cls) { cls.addMethod(method("f", {"any"})); });
  // Base comes first and puts f(any) and f(any, string) in the list. Mid's f(any) then takes the
  // first place, and the overload with two inputs keeps the second, which gives Mid, Base.
  define("Both", {"Base", "Mid"});
  EXPECT_THAT(definersOf(get("Base").getPublicAccessMethods("f")), ElementsAre("Base", "Base"));
  // One f in a subclass hides both of Base's, also the one whose inputs differ.
  EXPECT_THAT(definersOf(get("Mid").getPublicAccessMethods("f")), ElementsAre("Mid"));
  EXPECT_THAT(definersOf(get("Both").getPublicAccessMethods("f")), ElementsAre("Mid", "Base"));
}

TEST_F(Members, AreVisitedDepthFirstAndOnlyOnceFinalisationHasBegun) {
  auto const withMarker = [](std::string const& name, Names superclasses) {
    define(name, std::move(superclasses), [name](ZELClass& cls) {
      // The property carries its class's name, so the names collected later spell out the order in
      // which the classes were visited.
      cls.addProperty(ZELGenericProp::createNewGenericProp(("in" + name).c_str(), "any"));
    });
  };
  withMarker("A", {});
  withMarker("B1", {"A"});
  withMarker("B2", {"A"});
  // A diamond: A can be reached through B1 and through B2.
  withMarker("K", {"B1", "B2"});
  Names seen;
  auto visitor = makeVisitor<ZELPropInfo*>([&](auto* info) { seen.push_back(info->getName()); });
  // Goes round get() on purpose, because its checkClass would begin the finalisation and the
  // visitor would no longer come back empty.
  ZELClass::getClass("K")->visitProperties(&visitor);
  EXPECT_THAT(seen, IsEmpty());
  get("K").visitProperties(&visitor);
  // The walk goes from K down through B1 to A before it turns to B2. A is not visited a second
  // time from there, so inA appears once.
  EXPECT_THAT(seen, ElementsAre("inK", "inB1", "inA", "inB2"));
}

TEST_F(Members, ThatAreAddedLateTakeEffectWithARebuild) {
  define("Late", {}, [](ZELClass& cls) {
    cls.addProperty(ZELGenericProp::createNewGenericProp("p", "any"));
    ZELGenericMethod* const idea = method("f", {"any"});
    idea->setAbstract(true);
    cls.addMethod(idea);
  });
  ZELClass& cls = get("Late");
  // Has the name and inputs of the abstract method, so it can stand in for it. Until the rebuild
  // the class still counts as abstract, and the new property cannot be found.
  cls.addMethod(method("f", {"any"}));
  cls.addProperty(ZELGenericProp::createNewGenericProp("pq", "any"));
  EXPECT_TRUE(cls.isAbstract());
  EXPECT_TRUE(cls.getProperty("pq").isNULL());

  cls.rebuildMemberTables();
  EXPECT_FALSE(cls.isAbstract());
  // Both the early and the late property are in the table now, which shows that a rebuild adds to
  // the old members and does not replace them.
  EXPECT_THAT(namesIn(cls.getPropertyNamesWithPrefix("p")), ElementsAre("p", "pq"));

  // The members that were there already are not taken for second ones.
  host.writeClass("Phase", "class Phase [Enumeration]\nenum Solid\nenum Liquid");
  get("Phase").rebuildMemberTables();
  get("Phase").rebuildMemberTables();
  EXPECT_EQ(host.value("char", host.evaluate("Phase.Liquid")).text(), "Liquid");
  EXPECT_FALSE(get("Phase").getEnumeration("Solid").isNULL());
}

TEST_F(Members, AMethodThatCanBeCalledCannotBeDeleted) {
  host.writeClass("K", "class K\nmethod r = f(o)");
  host.bind("K.f", [](Value) -> Value { return 5; });
  // Holding the pointer keeps the meta object at hand, so that it can still be asked about its
  // state after destroy.
  ZELInterfacePtr const f = get("K").getLocalMethods("f")->getMethods().nextElement();
  f->destroy(ZELGetPublicClient());
  EXPECT_FALSE(f->isDestroyed());
  // The flag alone would not prove that the method still works, so it is called as well.
  EXPECT_EQ(host.value("f", host.value("K")).scalar(), 5);
}

TEST_F(Members, PrefixSearchFindsExtensionsAndBeginnings) {
  host.writeClass("P",
                  "class P\nproperty Color\nproperty ColA\nproperty Col\nproperty B\n"
                  "property A\nproperty ColorMap");
  // Names match in two ways: Color and ColorMap extend "Colo", and Col is a beginning of it. ColA
  // is neither, as it differs at the fourth letter. The result is in sorted order, not in the
  // order of declaration, where Color comes before Col.
  EXPECT_THAT(namesIn(get("P").getPropertyNamesWithPrefix("Colo")),
              ElementsAre("Col", "Color", "ColorMap"));
  // Case counts in this search, and an empty text finds nothing although every name begins with
  // it.
  EXPECT_THAT(namesIn(get("P").getPropertyNamesWithPrefix("colo")), IsEmpty());
  EXPECT_THAT(namesIn(get("P").getPropertyNamesWithPrefix("")), IsEmpty());
}

TEST_F(Members, PropertyNamesResolveByTheRulesOfTheirClass) {
  std::string const properties =
      "\nproperty Color\nproperty ColorMap\nproperty ColorX\nproperty Size";
  host.writeClass("Exact", "class Exact" + properties);
  host.writeClass("Short", "class Short [TruncatedProperties]" + properties);
  host.writeClass("AnyCase", "class AnyCase [CaseInsensitiveProperties]" + properties);
  host.writeClass("Both",
                  "class Both [TruncatedProperties, CaseInsensitiveProperties]" + properties);
  host.writeClass("Sole", "class Sole [TruncatedProperties]\nproperty Only");
  // Gives the full name of the property found, "?" when several fit, and "-" when none does.
  auto const resolve = [&](char const* className, char const* text) -> std::string {
    bool ambiguous = false;
    ZELNameID name;
    // The Value that holds the new object ends with this statement, so the pointer has to hold the
    // object for the lookup that follows.
    ZELInterfacePtr const object = omGetArrayElement(host.value(className).array(), 0);
    ZELInterfacePtr const property = omGetPartialProperty(object, text, ambiguous, name);
    return property ? name.c_str() : ambiguous ? "?" : "-";
  };
  using Row = std::tuple<char const*, char const*, char const*, char const*, char const*>;
  // A whole name wins over longer ones: "Color" is not ambiguous although ColorMap and ColorX
  // begin with it. "Col" fits three names and gives "?", while "ColorM" fits only ColorMap. "s"
  // needs both rules at once, one for its case and one for its length. "Sizes" is longer than the
  // name and never fits.
  for (auto const& [text, exact, abbreviated, anyCase, both] :
       {Row{"Color", "Color", "Color", "Color", "Color"}, Row{"color", "-", "-", "Color", "Color"},
        Row{"Col", "-", "?", "-", "?"}, Row{"ColorM", "-", "ColorMap", "-", "ColorMap"},
        Row{"s", "-", "-", "-", "Size"}, Row{"Sizes", "-", "-", "-", "-"},
        Row{"", "-", "?", "-", "?"}}) {
    EXPECT_EQ(resolve("Exact", text), exact) << text;
    EXPECT_EQ(resolve("Short", text), abbreviated) << text;
    EXPECT_EQ(resolve("AnyCase", text), anyCase) << text;
    EXPECT_EQ(resolve("Both", text), both) << text;
  }
  // An empty text abbreviates every name. With four properties that is ambiguous, but with a
  // single one it settles on that one.
  EXPECT_EQ(resolve("Sole", ""), "Only");
}

TEST_F(Members, DefaultMethodsGiveWayToAnyAncestorsOwn) {
  host.writeClass("Base",
                  "class Base\nmethod disp(o)\nmethod Reshape(o)\nmethod e = empty() [Static]");
  host.writeClass("Sub", "class Sub < Base");
  // Classes made by define are handle classes. This one shows that sort is given to them, while
  // the value class Sub gets none.
  define("Handle");
  // Base's disp and empty keep the defaults out of Sub. Base's "Reshape" does not, since its case
  // differs from "reshape". Where no ancestor has a method of its own, the default belongs to the
  // class that was asked, hence Sub and not Base for display.
  for (auto const& [name, definers] : {std::pair{"disp", Names{"Base"}},
                                       {"empty", {"Base"}},
                                       {"reshape", {"Sub"}},
                                       {"display", {"Sub"}},
                                       {"newarray", {"Sub"}},
                                       {"sort", {}},
                                       {"char", {}}}) {
    EXPECT_EQ(definersOf(get("Sub").getPrivateAccessMethods(name)), definers) << name;
  }
  EXPECT_THAT(definersOf(get("Handle").getPublicAccessMethods("sort")), ElementsAre("Handle"));
}

TEST_F(Members, EmptyMakesArraysWithoutElements) {
  host.writeClass("C", "class C");
  host.writeClass("Idea", "class Idea\nproperty p [Abstract]");
  EXPECT_THAT(host.value("C.empty").size(), ElementsAre(0, 0));
  EXPECT_THAT(host.value("C.empty", 0, 3).size(), ElementsAre(0, 3));
  // The dimensions may also come as one row vector, and a single zero among them is enough.
  Value const block = host.value("C.empty", Value::row({2, 0, 4}));
  EXPECT_THAT(block.size(), ElementsAre(2, 0, 4));
  EXPECT_EQ(block.className(), "C");
  EXPECT_THAT([&] { host.value("C.empty", 2, 3); },
              Raises("VELKOR:class:emptyMustBeZero", "At least one dimension must be zero."));
  // An abstract class is refused even though the array would have held no object.
  EXPECT_THAT([&] { host.value("Idea.empty"); }, Raises("VELKOR:class:abstract"));
}

TEST_F(Members, NewarrayMakesDistinctObjectsWithoutTheConstructor) {
  host.writeClass("C", "class C < handle\nproperty p = 1\nmethod o = C()");
  // The constructor would set p to 2, so the default of 1 that is read below shows that it did not
  // run.
  host.bind("C.C", [](Value& object) { object.set("p", 2); });
  Value array;
  // The call is made as code of the class itself. The array is declared outside because the
  // function passed in returns nothing.
  host.runAs("C", [&] { array = host.value("C.newarray", 2, 3); });
  EXPECT_THAT(array.size(), ElementsAre(2, 3));
  array.at(0).set("p", 9);
  // With handles, one object repeated six times would show the 9 here too. The last element still
  // has its default, so it is an object of its own.
  EXPECT_EQ(array.at(5).get("p").scalar(), 1);
  EXPECT_THAT(host.value("transpose", array).size(), ElementsAre(3, 2));
}

TEST_F(Members, DisplayPrintsTheNameAndThenCallsTheClassesDisp) {
  host.writeClass("C", "class C\nmethod disp(o)");
  host.bind("C.disp", [](Value) { varnPrintf("mine\n"); });
  // The heading with the name comes from the default display, and "mine" from the class's disp.
  EXPECT_EQ(host.display(host.value("C"), "x"), "\nx = \n\nmine\n");
}

TEST_F(Members, TheColonOperatorIsTheClassesColonMethod) {
  host.writeClass("Range", "class Range\nmethod r = colon(a, b)");
  host.writeClass("Plain", "class Plain");
  host.writeClass("Color", "class Color [Enumeration]\nenum Red");
  // Returning the last argument shows that the method was reached and that its arguments came in
  // order.
  host.bind("Range.colon", [](Value, Value last) { return last; });
  Value const range = host.value("Range");
  EXPECT_EQ(host.value("_colonobj", range, 4).scalar(), 4);
  // The object keeps its class, but the modules of the class's methods go.
  host.clearClasses();
  EXPECT_EQ(host.value("_colonobj", range, 5).scalar(), 5);
  // A class without a colon method gives the usual error for an undefined function, whereas an
  // enumeration has an error of its own.
  EXPECT_THAT([&] { host.value("_colonobj", host.value("Plain"), 4); },
              Raises("VELKOR:UndefinedFunction"));
  EXPECT_THAT([&] { host.value("_colonobj", host.evaluate("Color.Red"), 4); },
              Raises("VELKOR:class:ColonOnEnumNotSupported"));
}

TEST_F(Members, ForwardingDefaultsAnswerUnaskedAndCallNothingWithoutADispatcher) {
  host.writeClass("C", "class C");
  Value const objects = host.value("horzcat", host.value("C"), host.value("C"));
  // Gives the method itself rather than a call through the host, so that the test can choose the
  // output count and the dispatcher. It stays null if nothing is listed.
  auto const methodOfC = [&](char const* name) {
    ZELMethodInfo* method = nullptr;
    for (ZELInterfacePtr const& listed : get("C").getPrivateAccessMethods(name)->getMethods()) {
      method = zeliToMethod(listed);
    }
    return method;
  };
  qvArray const* inputs[] = {objects.array(), objects.array()};
  // No output is asked for, yet transpose must set the count to 1 and hand over its result.
  int nlhs = 0;
  qvArray* output = nullptr;
  methodOfC("transpose")->invoke(nullptr, &nlhs, &output, 1, inputs);
  ASSERT_EQ(nlhs, 1);
  // Adopting the output passes its ownership to the Value, which frees it.
  EXPECT_THAT(Value::adopt(output).size(), ElementsAre(2, 1));

  // Takes the dispatcher away until the end of the test and then puts it back. It stands after the
  // first call, which still needs the dispatcher.
  ScopedValue const none(Mdispatcher::pDMain, nullptr);
  for (char const* const name : {"transpose", "_colonobj"}) {
    nlhs = 0;
    output = nullptr;
    // With nothing to forward to, both methods must leave the count and the output as they were
    // set above.
    methodOfC(name)->invoke(nullptr, &nlhs, &output, 2, inputs);
    EXPECT_EQ(nlhs, 0) << name;
    EXPECT_EQ(output, nullptr) << name;
  }
}

TEST_F(Members, EnumerationMembersAreFoundByValue) {
  host.writeClass("Color", "class Color [Enumeration]\nenum Red\nenum Green");
  host.writeClass("Level",
                  "class Level [Enumeration] < int8\nenum Low(-1)\nenum Lowest(-1)\n"
                  "enum High(1)");
  host.writeClass("Real", "class Real [Enumeration] < double\nenum Zero(0)\nenum Unknown(NaN)");
  host.writeClass("Switch", "class Switch [Enumeration] < handle\nenum On\nenum Off");
  auto const nameOf = [](char const* className, Value const& value, std::size_t index = 0) {
    return std::string(get(className).getEnumerationNameString(value.array(), index));
  };
  Value const green = host.evaluate("Color.Green");
  EXPECT_EQ(host.value("char", green).text(), "Green");
  // More than one element has no single name, so the text gives the size and the class instead.
  EXPECT_EQ(host.value("char", host.value("horzcat", green, green, green)).text(), "1x3 Color");
  // This is the meta object of Color and not a value of it, so no member is named.
  EXPECT_EQ(nameOf("Color", host.evaluate("?Color")), "[]");

  // Low and Lowest share the value -1, and the member declared first gives the name.
  EXPECT_EQ(nameOf("Level", host.evaluate("Level.Lowest")), "Low");
  // A plain int8 array serves as well as a Level. Index 1, counted from zero, picks the second
  // element, whose value 1 is High. The double 1.0 on the next line has another type and finds
  // nothing.
  EXPECT_EQ(nameOf("Level", host.value("int8", Value::row({5, 1})), 1), "High");
  EXPECT_EQ(nameOf("Level", 1.0), "[]");
  EXPECT_EQ(nameOf("Real", 0.0), "Zero");
  // Negative zero equals zero in arithmetic but does not take its name. NaN equals nothing, so not
  // even the member made from it is found.
  EXPECT_EQ(nameOf("Real", -0.0), "[]");
  EXPECT_EQ(nameOf("Real", host.evaluate("Real.Unknown")), "[]");

  Value const switches =
      host.value("horzcat", host.evaluate("Switch.On"), host.evaluate("Switch.Off"));
  // These members carry no values, so the handle objects themselves tell On from Off.
  EXPECT_EQ(nameOf("Switch", switches, 0), "On");
  EXPECT_EQ(nameOf("Switch", switches, 1), "Off");
}

TEST_F(Members, CharDescribesAnEnumerationArrayHoweverLongItsClassName) {
  // Long enough to outgrow a buffer of modest fixed size: the expected text has 2004 characters,
  // and none may be cut off.
  std::string const name(2000, 'E');
  ZELGenericClass::createNewGenericClass(name.c_str(), nullptr)->setEnumeration(true);
  EXPECT_EQ(host.value("char", host.evaluate(name + ".empty")).text(), "0x0 " + name);
}

TEST_F(Members, AnEnumerationWithoutMembersNamesNoValue) {
  // The callback adds no members, so the class is an enumeration with an empty list to search.
  ZELGenericClass::createNewGenericClass("None", [](auto*, auto*, auto*) {})->setEnumeration(true);
  Value const one = 1;
  // The name comes back as null, while the string form of the same lookup gives "[]" and can be
  // printed as it is.
  EXPECT_TRUE(get("None").getEnumerationName(one.array(), 0).isNULL());
  EXPECT_STREQ(get("None").getEnumerationNameString(one.array(), 0), "[]");
}

}  // namespace
}  // namespace scripted
