// Reading a class file: the builder, attributes, and what is wrong with a definition.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/classdef/builder.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {
namespace {

using standin::Host;
using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::HasSubstr;

// Checks class definitions by writing short class texts through the host, using the class, and
// reading back its meta-objects, errors and warnings. GoogleTest builds a new fixture for each
// test, so no test inherits another one's host. member() leads from a class name to one property,
// method, event or enumerated value of it, while several tests call the zeloVAPI_ functions
// directly to step into the middle of a definition.
class Definition : public testing::Test {
 protected:
  /// The meta-object of that name in a list of a meta.class, such as "Properties".
  Value member(std::string const& className, std::string const& list, std::string const& name) {
    // Evaluating '?' with the name gives the meta-class, so member("Marked", "Properties", "Open")
    // evaluates ?Marked, walks its Properties in order and returns the first whose Name is Open.
    for (Value const& candidate : host.evaluate('?' + className).get(list).cells()) {
      if (candidate.get("Name").text() == name) return candidate;
    }
    // Records a failure without ending the test, so the caller goes on with an empty Value and its
    // own expectations may then fail too.
    ADD_FAILURE() << className << " has no " << name;
    return {};
  }

  Host host;
};

TEST_F(Definition, AFileIsLoadedOnceAndItsDefaultEvaluatedOnceInItsContext) {
  host.writeClass("Point", "class Point\n property X = 3");
  int loads = 0;
  std::vector<std::string> evaluations;
  host.onLoad = [&](std::string const&) { ++loads; };
  // An entry joins the expression's text and the context passed with it, so the default 3 of Point
  // is expected as "3 in Point".
  host.onEvaluate = [&](std::string const& text, std::string const& context) {
    evaluations.push_back(text + " in " + context);
  };

  // Two constructions must share one load and one evaluation of the default, although both objects
  // read X as 3.
  Value const a = host.call("Point");
  Value const b = host.call("Point");
  EXPECT_EQ(a.get("X").scalar(), 3);
  EXPECT_EQ(b.get("X").scalar(), 3);
  EXPECT_EQ(loads, 1);
  EXPECT_THAT(evaluations, ElementsAre("3 in Point"));
  // The hooks hold references to the locals above, and the host lives until the fixture goes,
  // after this body has ended. They are taken off here so that no later load reaches a dead
  // counter or vector.
  host.onLoad = nullptr;
  host.onEvaluate = nullptr;
}

// A fault of the file itself leaves no class behind. Those that only running members can find are
// met by `use`, and leave the class as it was defined.
TEST_F(Definition, EachFaultHasItsErrorAndLeavesNoClassBehind) {
  // One class text with the error it must raise. With a null use the fault must show when K is
  // called; otherwise use runs the code that raises it, and K must still be defined afterwards.
  struct Case {
    char const* text;
    char const* id;
    char const* message;
    void (*use)(Host&) = nullptr;
  };
  // A second get method names itself by the first 256 characters of its property's name.
  std::string const longName(300, 'L');
  std::string const getLong = "\n method v = get." + longName + "(obj)";
  // Both methods spell out the property's 300 characters, while the message quotes just the first
  // 256 of them. The strings are named variables because the table below stores pointers into
  // them, which must stay valid through the loop.
  std::string const twoGetMethods = "class K\n property " + longName + getLong + getLong;
  std::string const cutGetName = "'get." + longName.substr(0, 256) + "' is already defined";
  // Construction comes first and has to succeed, since the expected error belongs to the access to
  // P that follows it.
  auto const getP = [](Host& host) { host.call("K").get("P"); };
  auto const setP = [](Host& host) { host.call("K").set("P", 1); };
  // A row gives the file text, the error identifier and a part of the message, which is matched as
  // a substring, so "'P'" alone is enough. Rows without a fourth entry get a null use. They define
  // the same name K, which is why the loop writes the file again for each row.
  Case const cases[] = {
      {"class K\n property K", "VELKOR:class:memberHasClassName", "(K)"},
      {"class K < handle\n event K", "VELKOR:class:memberHasClassName", "(K)"},
      {"class K [Enumeration]\n enum K", "VELKOR:class:memberHasClassName", "(K)"},
      {"class K\n method m(obj)\n property m", "VELKOR:class:DuplicateMethod",
       "'m' is already defined as a method in the 'K' class."},
      {"class K\n property P\n method P(obj)", "VELKOR:class:PropertyInUse", "'P'"},
      {"class K [Enumeration]\n property P\n enum P", "VELKOR:class:PropertyInUse", "'P'"},
      {"class K < handle\n event E\n property E", "VELKOR:class:DuplicateEvent", "'E'"},
      {"class K\n method obj = set.P(obj, v)", "VELKOR:class:InvalidPropertySet",
       "'P' in class 'K'"},
      {"class K\n method v = get.P(obj)", "VELKOR:class:InvalidPropertyGet", "'P' in class 'K'"},
      {"class K\n property P\n method v = get.P(obj)\n method v = get.P(obj)",
       "VELKOR:class:DuplicateMethod", "'get.P'"},
      {twoGetMethods.c_str(), "VELKOR:class:DuplicateMethod", cutGetName.c_str()},
      {"class K\n property P\n method v = get.P(obj) [Hidden]", "VELKOR:class:SetGetWithAttributes",
       "'K'"},
      {"class K\n property P [Hidden=noSuchFunction]", "VELKOR:UndefinedFunction",
       "noSuchFunction"},
      {"class K [Abstract]", "VELKOR:class:UnrecognizedAttribute", "Illegal attribute 'Abstract'."},
      {"class K\n property P [Shiny]", "VELKOR:class:UnrecognizedAttribute", "'Shiny'"},
      {"class K\n property P [Hidden={1}]", "VELKOR:class:BadAttributeValue",
       "Illegal value for attribute 'Hidden'.\n"},
      {"class K\n property P [Access='friends']", "VELKOR:class:BadAttributeValue", "'Access'"},
      {"class K [Name='X']", "VELKOR:class:BadAttributeValue",
       "\nSetting the 'Name' property of the 'meta.class' class"},
      {"class K\n property P [Name='Q']", "VELKOR:class:BadAttributeValue",
       "\nSetting the 'Name' property of the 'meta.property' class is not allowed."},
      {"class K [Methods={}]", "VELKOR:class:BadAttributeValue",
       "\nSetting the 'Methods' property of the 'meta.class' class is not allowed."},
      {"class K [InferiorClasses=1]", "VELKOR:class:BadAttributeValue",
       "Illegal value for attribute 'InferiorClasses'.\nParameter must be 'cell'."},
      {"class K < handle\n event E [Visible=false]", "VELKOR:class:UnrecognizedAttribute",
       "'Visible'"},
      {"class K [Enumeration]\n enum R [Hidden]", "VELKOR:class:UnrecognizedAttribute", "'Hidden'"},
      {"class K\n method m(obj) [Abstract]", "VELKOR:class:BadAttributeValue",
       "both the Abstract attribute and a function body"},
      {"class K\n method obj = K() [Abstract=false]", "VELKOR:class:BadAttributeValue",
       "A constructor may not use the Abstract"},
      {"class K < handle\n method delete(obj) [Static=false]", "VELKOR:class:BadAttributeValue",
       "may not be Static"},
      {"class K < handle\n declare delete(obj) [Abstract]", "VELKOR:class:BadAttributeValue",
       "may not be Abstract"},
      {"class K < handle\n method delete(obj) [Sealed]", "VELKOR:class:BadAttributeValue",
       "may not be Sealed"},
      {"class K\n property P [Abstract]\n method v = get.P(obj)",
       "VELKOR:class:AbstractPropertyGet", "'P' in class 'K'"},
      {"class K\n property P [Abstract]\n method obj = set.P(obj, v)",
       "VELKOR:class:AbstractPropertySet", "'P' in class 'K'"},
      {"class K\n property P [Abstract] = 1", "VELKOR:class:AbstractPropertyInitialValue",
       "'P' in class 'K'"},
      {"class K < K", "VELKOR:class:RecursiveDefinition", "'K'"},
      {"class K < Nowhere", "VELKOR:class:InvalidSuperClass", "'Nowhere'"},
      {"class K < handle & Plain", "VELKOR:class:inconsistentSuperclasses", "all or none"},
      {"class K < Plain & handle", "VELKOR:class:inconsistentSuperclasses", "all or none"},
      {"class K < Twig & Leaf", "VELKOR:class:inconsistentSuperclassConnectivity", "connectivity"},
      {"class K\n event E", "VELKOR:class:nonHandleClassWithEvents", "'K'"},
      {"class K [Enumeration]", "VELKOR:class:noEnum", "'K'"},
      {"class K\n enum Red", "VELKOR:class:noEnumAttribute",
       "Attempt to define enumeration without Enumeration class attribute in class 'K'."},
      {"class K [Enumeration] < Sized\n enum Big", "VELKOR:class:EnumValueMissing", "named Big."},
      {"class K [Enumeration] < double\n enum Pair([1 2])", "VELKOR:class:EnumMustBeScalar",
       "'Pair'"},
      {"class K [Enumeration]\n enum Wide\n method s = size(obj)", "VELKOR:class:EnumMustBeScalar",
       "In class 'K', enumerated value named 'Wide' must be a scalar value."},
      {"class K [Enumeration] < double\n enum Echo(K.Echo)", "VELKOR:class:RecursiveDefinition",
       "'K'"},
      // The subclass would finalise K before the rest of its file has been read.
      {"class K [InferiorClasses={?SubOfK}]\n property P", "VELKOR:class:RecursiveDefinition",
       "'K'"},
      {"class K < handle\n property P [Dependent]\n method v = get.P(obj)",
       "VELKOR:class:DependentGet", "the get method for Dependent property 'P' attempts", getP},
      {"class K < handle\n property P [Dependent]\n method set.P(obj, v)",
       "VELKOR:class:DependentSet", "the set method for Dependent property 'P' attempts", setP},
      {"class K\n property P\n method set.P(obj, v)", "VELKOR:class:SetFunctionReturn",
       "The set function for property 'P' must return an instance of class 'K'.", setP},
      {"class K\n property P\n method obj = set.P(obj, v)", "VELKOR:class:SetFunctionReturn",
       "the class of the output object is 'double'; the class of the input object is 'K'.", setP},
      {"class K\n method obj = K(varargin)", "VELKOR:class:mustReturnObject",
       "When constructing an instance of class 'K', the constructor must preserve the class",
       [](Host& host) { host.call("K", 1); }},
      {"class K\n declare m(obj)", "VELKOR:class:undefinedMethod",
       "Method 'm' is not defined for class 'K' or is removed from VELKOR's search path.",
       [](Host& host) { host.call("m", host.call("K")); }},
  };
  // Two native bases of different connectivity, for the row that derives from both. They are
  // locals, so they have to outlive the classes built on them.
  NativeClass twig("Twig");
  twig.info().setConnectivity(ZELConnectivity::Tree);
  NativeClass leaf("Leaf");
  leaf.info().setConnectivity(ZELConnectivity::Leaf);
  // Plain is not a handle class, so naming it beside handle, in either order, breaks the
  // all-or-none rule for superclasses.
  host.writeClass("Plain", "class Plain");
  // SubOfK needs K as its superclass. The row whose InferiorClasses names ?SubOfK therefore comes
  // back to K while K's own file is still being read.
  host.writeClass("SubOfK", "class SubOfK < K");
  // The constructor of Sized takes an input, so the row with a bare 'enum Big' gives it nothing to
  // build the value from.
  host.writeClass("Sized", "class Sized\n method obj = Sized(size)");
  host.bind("Sized.Sized", [](Value&, Value) {});
  // The bodies of the members that the cases with a use run.
  host.bind("K.size", [] { return Value::row({1, 2}); });
  // Reads P from inside P's own get method, which the DependentGet row expects to be refused.
  host.bind("K.get.P", [](Value obj) { return obj.get("P"); });
  // For a handle object this sets P from inside its own set method, as the DependentSet row needs.
  // For a value class it overwrites the object with the input, so set("P", 1) hands back a double
  // where a K is expected.
  host.bind("K.set.P", [](Value& obj, Value v) {
    if (obj.isa("handle")) {
      obj.set("P", v);
    } else {
      obj = v;
    }
  });
  // With an input the constructor replaces the object by it, so call("K", 1) yields a number
  // instead of a K. Without inputs the object stays as it came.
  host.bind("K.K", [](Value& obj, Values inputs) {
    if (!inputs.empty()) obj = inputs.front();
  });

  for (Case const& c : cases) {
    SCOPED_TRACE(c.text);
    host.writeClass("K", c.text);
    if (c.use) {
      EXPECT_THAT([&] { c.use(host); }, Raises(c.id, HasSubstr(c.message)));
      EXPECT_EQ(Value::adopt(zeloVAPI_GetMetaObjectFromString("K")).className(), "meta.class");
      // The checks below expect K to be gone, which does not hold for a class whose definition
      // itself was sound.
      continue;
    }
    EXPECT_THAT([&] { host.call("K"); }, Raises(c.id, HasSubstr(c.message)));
    // Asks for the meta-object by name without calling K, so a half-built class that was left
    // registered would show here.
    EXPECT_THAT([] { zeloVAPI_GetMetaObjectFromString("K"); },
                Raises("VELKOR:class:NoMetaData", "No meta-class available for class 'K'."));
    // The second call must fail for the same reason as the first. Leftovers of the failed
    // definition would turn it into another error or into a success.
    EXPECT_THAT([&] { host.call("K"); }, Raises(c.id));
  }
  // After the faulty rows the same name still takes a sound definition. Twig may stand beside
  // handle, though not beside Leaf, and K takes over its Tree connectivity.
  host.writeClass("K", "class K < Twig & handle");
  EXPECT_EQ(host.call("K").className(), "K");
  EXPECT_EQ(ZELClass::getClass("K")->getConnectivity(), ZELConnectivity::Tree);
  // K now derives from the local Twig, so the classes are cleared while twig and leaf still exist;
  // the host itself goes later, with the fixture.
  host.clearClasses();
}

TEST_F(Definition, AnExpressionMayHaveNoValue) {
  host.bindExpression("nothing", [] {});
  // An expression without a value is accepted for SuperClasses, and as a default it leaves P
  // empty. A flag such as Hidden does need a value, so the second class is refused.
  host.writeClass("Blank", "class Blank [SuperClasses=nothing]\n property P = nothing");
  host.writeClass("Vague", "class Vague [Hidden=nothing]");
  EXPECT_TRUE(host.call("Blank").get("P").isEmpty());
  EXPECT_THAT([&] { host.call("Vague"); }, Raises("VELKOR:class:BadAttributeValue"));
}

TEST_F(Definition, AnAttributesExpressionMayCostTheClassItsLife) {
  host.bindExpression("giveUp", [] {
    // Gives the definition up from inside the evaluation of P's attribute, while property Q is
    // still to come. loadFile must get through the rest of the file without an error and leave no
    // meta-class behind.
    zeloVAPI_DoneWithClassDef("Brief", false);
    // A sound value for Hidden, so the loss of the class comes from the call above alone.
    return true;
  });
  host.writeClass("Brief", "class Brief\n property P [Hidden=giveUp]\n property Q");
  host.loadFile(host.folder().file("Brief"));
  EXPECT_THAT([] { zeloVAPI_GetMetaObjectFromString("Brief"); }, Raises("VELKOR:class:NoMetaData"));
}

TEST_F(Definition, AnInterruptAlsoDiscardsTheClass) {
  using Quorvane::System::InterruptException;
  host.bindExpression("interrupted", [] { throw InterruptException(); });
  host.writeClass("Halted", "class Halted");
  // Opens the definition directly instead of through loadFile, and the test does not close it
  // after the interrupt. The interrupted attribute call must therefore discard the class itself.
  ZELNameID const name = zeloVAPI_NewClass(host.folder().file("Halted").c_str(), false);
  // The interrupt has to arrive in its own type, not turned into an error about the attribute.
  EXPECT_THROW(zeloVAPI_NewClassAttribute(name, "Hidden", "interrupted"), InterruptException);
  EXPECT_THAT([] { zeloVAPI_GetMetaObjectFromString("Halted"); },
              Raises("VELKOR:class:NoMetaData"));
}

TEST_F(Definition, AFileCannotReplaceABuiltInClass) {
  host.writeClass("dynamicprops", "class dynamicprops");
  // Kept to compare addresses at the end: after both failed attempts the built-in class must be
  // the same object, neither replaced nor removed.
  ZELClass const* const original = ZELClass::getClass("dynamicprops");

  EXPECT_THAT([&] { host.loadFile(host.folder().file("dynamicprops")); },
              Raises("VELKOR:class:attemptToShadowBuiltinClass", HasSubstr("'dynamicprops'")));
  // The dispatcher goes through the loader, which throws away what a failed file has defined.
  EXPECT_THAT([] { droGetObjectSystem()->ensureClassType("dynamicprops"); },
              Raises("VELKOR:class:attemptToShadowBuiltinClass"));
  EXPECT_EQ(ZELClass::getClass("dynamicprops"), original);
}

TEST_F(Definition, AttributesReachTheMemberThatTheyStandWith) {
  // A name without a value switches its flag on, as Sealed and Static do here, and an access level
  // may be written with or without quotes.
  host.writeClass("Marked", R"(
    class Marked [Sealed, Description='A class'] < handle
    property Open
    property Guarded [SetAccess=protected, GetAccess='private', Transient]
    property Old [Visible=false]
    event Plain
    event Secret [NotifyAccess=private, Hidden]
    method plain(obj)
    method [a, varargout] = tool(x, varargin) [Static, Access=protected]
  )");
  EXPECT_TRUE(host.evaluate("?Marked").get("Sealed").isTrue());
  EXPECT_EQ(host.evaluate("?Marked").get("Description").text(), "A class");
  // The one warning comes from Visible=false on Old, which is honoured all the same by making the
  // property Hidden.
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:PropVisible"));

  // Open states no attributes and keeps public access; what stands with Guarded must not spill
  // over to its neighbours.
  EXPECT_EQ(member("Marked", "Properties", "Open").get("SetAccess").text(), "public");
  EXPECT_EQ(member("Marked", "Properties", "Guarded").get("SetAccess").text(), "protected");
  EXPECT_EQ(member("Marked", "Properties", "Guarded").get("GetAccess").text(), "private");
  EXPECT_TRUE(member("Marked", "Properties", "Old").get("Hidden").isTrue());
  EXPECT_EQ(member("Marked", "Events", "Plain").get("NotifyAccess").text(), "public");
  EXPECT_EQ(member("Marked", "Events", "Secret").get("NotifyAccess").text(), "private");
  EXPECT_FALSE(member("Marked", "Methods", "plain").get("Static").isTrue());

  Value const tool = member("Marked", "Methods", "tool");
  EXPECT_TRUE(tool.get("Static").isTrue());
  EXPECT_THAT(tool.get("InputNames").texts(), ElementsAre("x", "varargin"));
  // The input names show varargin but say nothing about the outputs, so both variable lists are
  // read from the signature of the method behind the meta-object.
  ZELMethodSignature const* const signature =
      zeliToMethod(omGetArrayElement(tool.array(), 0))->getMethodSignature();
  EXPECT_TRUE(signature->isVarargin() && signature->isVarargout());
}

// Each kind takes the attributes of its meta-class; some only warn, some are taken and do nothing.
TEST_F(Definition, EachKindTakesTheAttributesOfItsMetaClass) {
  // Some entries are accepted without effect. SuperClasses=1 does not take handle away, without
  // which the event would be an error; HasDefault and DefaultValue give Lean no default; and
  // InputNames={'z'} leaves the input of m named obj.
  host.writeClass("Tagged", R"(
    class Tagged [Hidden, ConstructOnLoad, SupportClassFunctions, CaseInsensitiveProperties, TruncatedProperties, DetailedDescription='More', SuperClasses=1] < handle
    property Both [Access=private, Description='Kept', AbortSet, GetObservable, SetObservable=true] = 1
    property Lean [Dependent, Hidden, Transient, HasDefault=false, DefaultValue=7, DefiningClass=?handle]
    property Old [Static, Sealed]
    property Fixed [Constant] = 2
    method m(obj) [Hidden, Sealed, Description='Does', InputNames={'z'}, DefiningClass=?handle]
    method n(obj) [Visible=false, Abstract=false]
    event E [ListenAccess=protected, Hidden, DetailedDescription='When', DefiningClass=?handle]
  )");
  // Enumerable has the effect of Enumeration, as the flag of the meta-class shows at the end.
  host.writeClass("Hue", "class Hue [Enumerable]\n enum Red [Description='Warm']");

  Value const tagged = host.evaluate("?Tagged");
  for (char const* flag : {"Hidden", "ConstructOnLoad", "SupportClassFunctions",
                           "CaseInsensitiveProperties", "TruncatedProperties"}) {
    EXPECT_TRUE(tagged.get(flag).isTrue()) << flag;
  }
  EXPECT_FALSE(tagged.get("Sealed").isTrue());
  EXPECT_EQ(tagged.get("DetailedDescription").text(), "More");
  std::string const prefix = "In class 'Tagged', use of the '";
  // Whole texts are compared. Static and Sealed on Old and Visible on n give one warning apiece,
  // and their order is left open.
  EXPECT_THAT(
      host.takeWarnings(),
      testing::UnorderedElementsAre(
          standin::Warning{"VELKOR:class:PropStatic",
                           prefix + "Static' attribute with properties will not be "
                                    "supported in a future release. Use 'Constant' instead."},
          standin::Warning{"VELKOR:class:PropSealed",
                           prefix + "Sealed' attribute with properties will not be "
                                    "supported in a future release. This attribute has no "
                                    "effect on properties."},
          standin::Warning{"VELKOR:class:MethodVisible",
                           prefix + "Visible' attribute with methods will not be supported "
                                    "in a future release. Use 'Hidden' instead."}));

  Value const both = member("Tagged", "Properties", "Both");
  // Access sets both directions at once, so GetAccess and SetAccess each read private.
  EXPECT_EQ(both.get("GetAccess").text(), "private");
  EXPECT_EQ(both.get("SetAccess").text(), "private");
  EXPECT_EQ(both.get("Description").text(), "Kept");
  // HasDefault is not among the attributes of Both; it follows from the '= 1' behind the brackets.
  for (char const* flag : {"AbortSet", "GetObservable", "SetObservable", "HasDefault"}) {
    EXPECT_TRUE(both.get(flag).isTrue()) << flag;
  }
  Value const lean = member("Tagged", "Properties", "Lean");
  for (char const* flag : {"Dependent", "Hidden", "Transient"}) {
    EXPECT_TRUE(lean.get(flag).isTrue()) << flag;
  }
  EXPECT_FALSE(lean.get("HasDefault").isTrue());
  EXPECT_FALSE(lean.get("Constant").isTrue());
  EXPECT_FALSE(both.get("Constant").isTrue());
  // Static on a property ends up as Constant, the replacement that its warning names.
  EXPECT_TRUE(member("Tagged", "Properties", "Old").get("Constant").isTrue());
  EXPECT_TRUE(member("Tagged", "Properties", "Fixed").get("Constant").isTrue());

  Value const m = member("Tagged", "Methods", "m");
  EXPECT_TRUE(m.get("Hidden").isTrue());
  EXPECT_TRUE(m.get("Sealed").isTrue());
  EXPECT_EQ(m.get("Description").text(), "Does");
  EXPECT_THAT(m.get("InputNames").texts(), ElementsAre("obj"));
  EXPECT_TRUE(member("Tagged", "Methods", "n").get("Hidden").isTrue());

  Value const event = member("Tagged", "Events", "E");
  EXPECT_EQ(event.get("ListenAccess").text(), "protected");
  // The two access levels of an event are independent: giving ListenAccess leaves NotifyAccess
  // public.
  EXPECT_EQ(event.get("NotifyAccess").text(), "public");
  EXPECT_TRUE(event.get("Hidden").isTrue());
  EXPECT_EQ(event.get("DetailedDescription").text(), "When");

  EXPECT_TRUE(host.evaluate("?Hue").get("Enumeration").isTrue());
  EXPECT_EQ(member("Hue", "EnumeratedValues", "Red").get("Description").text(), "Warm");
}

TEST_F(Definition, TheParserMayAskQuestionsWhileTheClassIsBeingDefined) {
  // Hidden is computed by midParse, which gives the test a moment when geo.Asked has been begun
  // but not finished.
  host.writeClass("geo.Asked", "class Asked [Hidden=midParse]");
  std::vector<std::string> expressions;
  // Appends what the class expression of A and B comes to: "(A|B)" or "A&B" while the class is
  // being defined, and an empty text for the same question afterwards.
  auto const ask = [&](ZELClassOperator op) {
    expressions.emplace_back(
        zeloVAPI_NewClassExpression("geo.Asked", zeloVAPI_StringToClassID("A"), op, "B").c_str());
  };
  host.bindExpression("midParse", [&] {
    ask(ZELClassOperator::Or);
    ask(ZELClassOperator::And);
    // Combines an undeclared property, an unknown attribute and an undefined function. The call
    // must pass without effect, since an error from it would keep geo.Asked from being built.
    zeloVAPI_NewPropAttribute("geo.Asked", "Undeclared", "Shiny", "noSuchFunction");
    return false;
  });

  Value const object = host.call("geo.Asked");
  ask(ZELClassOperator::Or);
  EXPECT_THAT(expressions, ElementsAre("(A|B)", "A&B", ""));

  // The lookup by object and the one by name must both lead to the meta-object that ?geo.Asked
  // gives.
  EXPECT_EQ(Value::adopt(zeloVAPI_GetMetaObjectFromArray(object.array())),
            host.evaluate("?geo.Asked"));
  EXPECT_EQ(Value::adopt(zeloVAPI_GetMetaObjectFromString("geo.Asked")),
            host.evaluate("?geo.Asked"));
  EXPECT_THAT([] { zeloVAPI_GetMetaObjectFromArray(Value(1).array()); },
              Raises("VELKOR:class:NoMetaData", HasSubstr("'double'")));
}

TEST_F(Definition, TheClosureOfADefaultIsAskedOfTheClassFile) {
  host.writeClass("Closed", "class Closed\n property Given = 1\n property Bare");
  auto const fileOf = [](char const* property) {
    std::vector<int> ids;
    // Starts as the top-level function, so a different result must come from the call below. For
    // Given, which has a default, it becomes a function of the class file; for Bare, which has
    // none, it becomes null and reads "none".
    Mfh_VELKOR_fn* function = Mdispatcher::pDMain->get_top_level_function();
    MPropInfo_Compute_Closure(zeliToProp(ZELClass::getClass("Closed")->getProperty(property)), ids,
                              nullptr, &function);
    return std::string(function ? function->get_module()->get_path() : "none");
  };
  EXPECT_EQ(fileOf("Given"), host.folder().file("Closed"));
  EXPECT_EQ(fileOf("Bare"), "none");
}

}  // namespace
}  // namespace zelo::test
