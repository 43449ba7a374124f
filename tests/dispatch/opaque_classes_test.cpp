#include <tuple>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>
#include <zelo/dispatch/object_system.hpp>

namespace {

using standin::Value;
using standin::Values;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

class OpaqueClasses : public testing::Test {
 protected:
  int indexOf(char const* name) { return Mdispatcher::pDMain->set_sfuncname_to_funcidx(name); }

  Mfh_VELKOR_fn* byName(char const* name) {
    Mfunction_handle* const handle = hook_.lookupConstructorOrStatic(indexOf(name));
    return handle ? handle->as_velkor_fn() : nullptr;
  }

  Mfh_VELKOR_fn* methodOf(Value const& object, char const* name, int firstArgumentClass = 0) {
    int const id = qvGetTypeID(object.array());
    Mfunction_handle* const handle = hook_.lookupMethod(
        indexOf(name), {firstArgumentClass ? firstArgumentClass : id, id, 0}, nullptr);
    return handle ? handle->as_velkor_fn() : nullptr;
  }

  static Value run(Mfunction_handle* function, std::vector<qvArray const*> const& arguments = {}) {
    qvArray* result = nullptr;
    function->dispatch(1, &result, static_cast<int>(arguments.size()), arguments.data());
    return Value::adopt(result);
  }

  standin::Host host_;
  Mobject_system& hook_ = *droGetObjectSystem();
};

TEST_F(OpaqueClasses, AConstructorAndAMethodAreReachedByName) {
  host_.writeClass("DispC", "class DispC\nmethod y = twice(obj, x)");
  host_.bind("DispC.twice", [](Value, Value x) { return 2 * x.scalar(); });

  Value const object = run(byName("DispC"));
  EXPECT_EQ(byName("DispC"), byName("DispC"));
  EXPECT_EQ(host_.value("class", object).text(), "DispC");
  EXPECT_TRUE(hook_.isObjectSystemClass(qvGetTypeID(object.array())));
  EXPECT_EQ(run(methodOf(object, "twice"), {object.array(), Value(4).array()}).scalar(), 8);
  EXPECT_EQ(methodOf(object, "absent"), nullptr);
  EXPECT_EQ(methodOf(object, "DispC"), nullptr);
  EXPECT_EQ(byName("DispNothing"), nullptr);
  EXPECT_EQ(byName("handle"), nullptr);
  EXPECT_THAT([&] { host_.values(2, "DispC"); },
              Raises("VELKOR:dispatcher:tooManyOutputs",
                     "The constructor for class 'DispC' must return only one output value."));
}

TEST_F(OpaqueClasses, CandidatesAreTheClassMethodAndThoseOfItsDirectSuperclasses) {
  host_.writeClass("DispBase", "class DispBase\nmethod y = f(obj)");
  host_.writeClass("DispSub", "class DispSub < DispBase\nmethod y = f(obj)");
  host_.bind("DispBase.f", [] { return "DispBase.f"; });
  host_.bind("DispSub.f", [] { return "DispSub.f"; });
  Value const sub = host_.value("DispSub");
  int const id = qvGetTypeID(sub.array());
  std::vector<Mfunction_handle*> methods;
  auto const candidates = [&](char const* name) {
    hook_.collectMethodCandidates(indexOf(name), methods, {id, id, 0});
    std::vector<std::string> bodies;
    for (Mfunction_handle* const method : methods)
      bodies.push_back(run(method, {sub.array()}).text());
    return bodies;
  };
  EXPECT_THAT(candidates("f"), ElementsAre("DispSub.f", "DispBase.f"));
  // A handle already in the list is not added again.
  EXPECT_THAT(candidates("f"), ElementsAre("DispSub.f", "DispBase.f"));
  methods.clear();
  EXPECT_THAT(candidates("absent"), ElementsAre());
}

TEST_F(OpaqueClasses, AFirstArgumentMethodIsOnlyForItsFirstArgument) {
  host_.writeClass("DispHandle", "class DispHandle < handle");
  Value const object = host_.value("DispHandle");
  EXPECT_NE(methodOf(object, "eq", kQvDouble), nullptr);
  EXPECT_EQ(methodOf(object, "isvalid", kQvDouble), nullptr);

  Mfh_VELKOR_fn* const isvalid = methodOf(object, "isvalid");
  EXPECT_TRUE(run(isvalid, {object.array()}).isTrue());
  auto const noMatch =
      Raises("VELKOR:UndefinedFunction",
             "No method 'isvalid' with matching signature found for class 'DispHandle'.");
  EXPECT_THAT([&] { run(isvalid, {Value(1).array()}); }, noMatch);
  EXPECT_THAT([&] { run(isvalid); }, noMatch);
  EXPECT_THAT([] { zelo::droMethodSignatureError(nullptr, "f"); },
              Raises("VELKOR:UndefinedFunction", "No method 'f' with matching signature found."));
}

TEST_F(OpaqueClasses, AnInferiorClassYieldsTheCall) {
  for (std::string const name : {"DispA", "DispB", "DispOther"}) {
    std::string const attributes = name == "DispA" ? " [InferiorClasses={?DispB}]" : "";
    host_.writeClass(name, "class " + name + attributes + "\nmethod y = f(a, b)");
    host_.bind(name + ".f", [name] { return name; });
  }
  Value const a = host_.value("DispA");
  Value const b = host_.value("DispB");
  EXPECT_EQ(host_.value("f", b, a).text(), "DispA");
  EXPECT_EQ(host_.value("f", host_.value("DispOther"), a).text(), "DispOther");
  EXPECT_EQ(host_.value("f", 1, b).text(), "DispB");
}

TEST_F(OpaqueClasses, AClassReadAnewRanksAsItsFileSaysNow) {
  auto const define = [&](std::string const& name, std::string const& attributes) {
    host_.writeClass(name, "class " + name + attributes + " < handle\nmethod y = f(a, b)");
    host_.bind(name + ".f", [name] { return name; });
  };
  auto const dominant = [&] {
    return host_.value("f", host_.value("DispHigh"), host_.value("DispLow")).text();
  };
  define("DispHigh", " [InferiorClasses={?DispLow}]");
  define("DispLow", "");
  EXPECT_EQ(dominant(), "DispHigh");

  // Each class leaves as nothing uses it any more, and its superiority with it.
  define("DispHigh", "");
  define("DispLow", " [InferiorClasses={?DispHigh}]");
  EXPECT_EQ(dominant(), "DispLow");
  // What another class declared stays while that class does.
  define("DispHigh", "");
  EXPECT_EQ(dominant(), "DispLow");
}

// What an old-style class declares of a class holds as long as the old-style class does: an edit
// of the other class's file, which reads that class anew, does not take it away.
TEST_F(OpaqueClasses, APrecedenceThatAnotherClassDeclaredOutlivesAnEditOfTheClass) {
  for (auto const& [declaration, suffix, winner] :
       {std::tuple{"inferiorto", "I", "new"}, {"superiorto", "S", "meek"}}) {
    SCOPED_TRACE(declaration);
    std::string const opaque = std::string("PrNew") + suffix;
    std::string const meek = std::string("prmeek") + suffix;
    std::string const text = "class " + opaque + "\nmethod r = g(a, b)";
    host_.writeClass(opaque, text);
    host_.bind(opaque + ".g", [] { return "new"; });
    host_.writeFunction("@" + meek + "/" + meek, [&, declaration = declaration](Value fields) {
      host_.call(declaration, opaque);
      return host_.value("class", fields, meek);
    });
    host_.writeFunction("@" + meek + "/g", [] { return "meek"; });
    // Made once: its constructor declares the precedence.
    Value const meekObject =
        host_.value(meek, host_.value("struct", "x", Value::adopt(qvCreateDoubleMatrix_730(0, 0))));
    auto const winnerOfTheCall = [&] {
      return host_.value("g", meekObject, host_.value(opaque)).text();
    };
    EXPECT_EQ(winnerOfTheCall(), winner);

    host_.writeClass(opaque, text + "\nproperty Added");
    EXPECT_EQ(winnerOfTheCall(), winner);
    EXPECT_THAT(host_.value("properties", opaque).texts(), Contains("Added"));
  }
}

TEST_F(OpaqueClasses, AnErrorOfAConstructorOrStaticMethodNamesTheFunction) {
  host_.writeClass("DispFail", "class DispFail\nmethod obj = DispFail()\nmethod make() [Static]");
  for (auto const& [body, function] :
       {std::pair{"DispFail.DispFail", "DispFail"}, {"DispFail.make", "DispFail.make"}}) {
    host_.bind(body, [] { standin::raiseError("test:failed", "It failed."); });
    try {
      host_.call(function);
      ADD_FAILURE() << function << " did not raise";
    } catch (Quorvane::Dispatcher::NamedFunctionException const& error) {
      EXPECT_EQ(error.GetFunctionName(), function);
      EXPECT_EQ(error.GetID(), "test:failed");
      EXPECT_EQ(error.GetMessageTxt(), "It failed.");
    }
  }
}

TEST_F(OpaqueClasses, AChangedClassLosesItsHandles) {
  host_.writeClass("DispEdit", "class DispEdit\nmethod y = before() [Static]");
  host_.bind("DispEdit.before", [] { return 1; });
  host_.bind("DispEdit.later", [] { return 2; });
  EXPECT_EQ(host_.value("DispEdit.before").scalar(), 1);
  host_.call("DispEdit");

  host_.writeClass("DispEdit", "class DispEdit\nmethod y = later(obj)");
  EXPECT_EQ(byName("DispEdit.before"), nullptr);
  EXPECT_EQ(host_.value("later", host_.value("DispEdit")).scalar(), 2);
}

// A method's handle, once made, is what later look-ups find first: it must go with the class.
TEST_F(OpaqueClasses, EachLookupFindsTheMethodsTheClassHasNow) {
  struct Step {
    char const* methods;
    char const* name;
    bool found;
  };
  Step const steps[] = {
      {"method y = first(obj)", "first", true},   {"method y = first(obj)", "first", true},
      {"method y = second(obj)", "first", false}, {"method y = second(obj)", "second", true},
      {"method y = first(obj)", "second", false}, {"method y = first(obj)", "first", true},
  };
  for (Step const& step : steps) {
    host_.writeClass("DispNow", std::string("class DispNow\n") + step.methods);
    Value const object = host_.value("DispNow");
    EXPECT_EQ(methodOf(object, step.name) != nullptr, step.found)
        << step.methods << ", " << step.name;
  }
}

TEST_F(OpaqueClasses, ARunningHandleSurvivesWhatWouldDeleteIt) {
  host_.writeClass("DispBusy",
                   "class DispBusy\nmethod y = outer() [Static]\nmethod y = inner(obj)");
  host_.bind("DispBusy.outer", [&] {
    hook_.forgetStaticFunction(indexOf("DispBusy.outer"));
    EXPECT_FALSE(hook_.clearOpaqueModules());
    return host_.value("inner", host_.value("DispBusy"));
  });
  host_.bind("DispBusy.inner", [&] {
    hook_.clearOpaqueClass("DispBusy");
    return 3;
  });
  EXPECT_EQ(host_.value("DispBusy.outer").scalar(), 3);
  EXPECT_TRUE(hook_.clearOpaqueModules());
}

TEST_F(OpaqueClasses, HandlesDescribeTheirFunctions) {
  host_.writeClass("dispgeo.Shape",
                   "class Shape\nmethod obj = Shape(a, b)\nmethod y = area(obj)\n"
                   "method [p, q] = unit(n) [Static]");
  Value const object = host_.value("dispgeo.Shape", 1, 2);
  std::string const file = host_.folder().file("dispgeo.Shape");
  auto const which = [&](Mfh_VELKOR_fn* function) {
    char const* texts[3] = {};
    EXPECT_TRUE(function->describeForWhich(&texts[0], &texts[1], &texts[2]));
    return std::pair<std::string, std::string>(texts[0], texts[2]);
  };
  auto const counts = [](Mfh_VELKOR_fn* function) {
    std::pair<int, int> result;
    function->narginout(&result.first, &result.second);
    return result;
  };
  using testing::Pair;

  EXPECT_THAT(which(byName("dispgeo.Shape")), Pair(file, "dispgeo.Shape constructor"));
  EXPECT_THAT(which(methodOf(object, "area")), Pair(file, "dispgeo.Shape method"));
  EXPECT_THAT(which(byName("dispgeo.Shape.unit")), Pair(file, "static method or package function"));
  EXPECT_EQ(which(byName("event.EventData")).first, "event.EventData is a built-in method");
  EXPECT_THAT(counts(byName("dispgeo.Shape")), Pair(2, 1));
  EXPECT_THAT(counts(byName("dispgeo.Shape.unit")), Pair(1, 2));
}

TEST_F(OpaqueClasses, FilesAreDescribedByTheirFolders) {
  host_.writeClass("disppkg.Plain", "class Plain");
  host_.writeFunction("disppkg.tool", [] {});
  for (auto const& [path, expected] : std::vector<std::pair<std::string, std::string>>{
           {"/x/+a/+b/@K/K.vk", "a.b.K constructor"},
           {"/x/+a/@K/k.vk", "a.K method"},
           {"/x/@K/private/f.vk", "K method"},
           {host_.folder().file("disppkg.Plain"), "disppkg.Plain constructor"},
           {host_.folder().file("disppkg.tool"), "static method or package function"},
           {"/x/@K/K", ""},
           {"/x/y+z/f.vk", ""}}) {
    std::string description;
    EXPECT_EQ(hook_.describeFile(path.c_str(), description), !expected.empty()) << path;
    EXPECT_EQ(description, expected);
  }
  EXPECT_TRUE(hook_.packageExists("disppkg"));
  EXPECT_TRUE(hook_.isPackageFunction("disppkg.tool"));
}

TEST_F(OpaqueClasses, APushedClassContextLendsItsAccessToTheNextCall) {
  host_.writeClass("DispSecret", "class DispSecret\nproperty X [GetAccess=private] = 5");
  Value const object = host_.value("DispSecret");
  hook_.pushClassContext("DispSecret");
  EXPECT_EQ(object.get("X").scalar(), 5);
  hook_.pushClassContext("DispUnknown");
  EXPECT_THAT([&] { return object.get("X"); }, Raises("VELKOR:class:GetProhibited"));
  for (int i = 0; i < 3; ++i) hook_.popClassContext();
  EXPECT_THAT([&] { return object.get("X"); }, Raises("VELKOR:class:GetProhibited"));
}

TEST_F(OpaqueClasses, MethodsAreListed) {
  host_.writeClass("DispBase", "class DispBase\nmethod base(obj)");
  host_.writeClass("DispList",
                   "class DispList < DispBase\nmethod y = own(obj)\nmethod make() [Static]");
  EXPECT_THAT(host_.value("methods", "DispList").texts(),
              ElementsAre("DispList", "base", "make", "own"));

  host_.call("methods", host_.value("DispList"));
  EXPECT_THAT(host_.takeOutput(),
              testing::MatchesRegex("\nMethods for class DispList:\nDispList +base +own *\n+"
                                    "Static methods:\nmake *\n+"));
  host_.call("methods", "-full", "DispList");
  std::string const full = host_.takeOutput();
  EXPECT_THAT(full, HasSubstr("  % Inherited from DispBase\n"));
  EXPECT_THAT(full, HasSubstr("\nStatic make"));
  EXPECT_THAT(host_.value("methods", "DispList", "-full").texts(),
              Not(Contains(HasSubstr("Inherited"))));
  EXPECT_THAT(host_.values(2, "methods", "DispList")[1].size(), ElementsAre(4, 6));
}

TEST_F(OpaqueClasses, AHeterogeneousArrayListsOnlyItsSealedMethods) {
  host_.writeClass("DispMix",
                   "class DispMix < HeterogeneousHandle\nmethod obj = getDefaultObject() [Static]\n"
                   "method kept(obj) [Sealed]\nmethod open(obj)");
  host_.writeClass("DispMixA", "class DispMixA < DispMix");
  host_.writeClass("DispMixB", "class DispMixB < DispMix");
  Value const mixed = host_.value("horzcat", host_.value("DispMixA"), host_.value("DispMixB"));

  host_.call("methods", mixed);
  std::string const listing = host_.takeOutput();
  EXPECT_THAT(listing,
              testing::StartsWith("\nSealed methods for heterogeneous array of class DispMix:\n"));
  EXPECT_THAT(listing, HasSubstr("kept"));
  EXPECT_THAT(listing, Not(HasSubstr("open")));
  host_.call("methods", host_.value("DispMixA"));
  EXPECT_THAT(host_.takeOutput(), HasSubstr("open"));
}

TEST_F(OpaqueClasses, TheMethodsListingChecksItsArguments) {
  EXPECT_EQ(host_.value("methods", "DispAbsent"), Value::empty());
  host_.call("methods", "DispAbsent");
  EXPECT_EQ(host_.takeOutput(), "\nNo methods for class DispAbsent or no class DispAbsent.\n\n");
  EXPECT_FALSE(host_.call("methods", "").hasValue());
  EXPECT_EQ(host_.takeOutput(), "\n\nNo methods for class or no class.\n\n");

  for (auto const& [arguments, error] :
       std::vector<std::pair<Values, char const*>>{{{}, "VELKOR:minrhs"},
                                                   {{"-full"}, "VELKOR:minrhs"},
                                                   {{1, 2, 3}, "VELKOR:maxrhs"},
                                                   {{1, 2}, "VELKOR:invalidArgument"},
                                                   {{"double", "-all"}, "VELKOR:invalidArgument"},
                                                   {{1, "-all"}, "VELKOR:invalidArgument"}}) {
    Values const& given = arguments;
    EXPECT_THAT([&] { host_.call("methods", given); }, Raises(error));
  }
}

TEST_F(OpaqueClasses, CategoriesGoByTheClassIdentifierAlone) {
  host_.writeClass("DispNumber", "class DispNumber < double");
  Value const derived = host_.value("DispNumber");
  Value const integer = Value::adopt(qvCreateNumericMatrix_730(1, 1, kQvUint16));
  struct Case {
    Value value;
    char const* name;
    bool expected;
  };
  for (Case const& row :
       {Case{1, "numeric", true}, Case{1, "float", true}, Case{1, "integer", false},
        Case{integer, "integer", true}, Case{true, "numeric", false}, Case{1, "Numeric", false},
        Case{1, "double", true}, Case{1, "", false}, Case{derived, "double", true},
        Case{derived, "float", false}}) {
    EXPECT_EQ(host_.value("isa", row.value, row.name).isTrue(), row.expected) << row.name;
  }
  EXPECT_TRUE(host_.value("isnumeric", integer).isTrue());
  EXPECT_TRUE(host_.value("isinteger", integer).isTrue());
  EXPECT_FALSE(host_.value("isfloat", integer).isTrue());
}

TEST_F(OpaqueClasses, ImportsBelongToTheCallingFunction) {
  host_.writeClass("dispimp.Thing", "class Thing");
  host_.writeFunction("importer", [&] {
    EXPECT_THAT([&] { host_.call("import", "", ".*", "dispimp.Thing", "other.*", "q"); },
                Raises("VELKOR:dispatcher:invalidImportArguments",
                       "Import argument 'q' cannot be found or cannot be imported."));
    EXPECT_TRUE(host_.value("isa", host_.value("dispimp.Thing"), "Thing").isTrue());
    return host_.call("import");
  });
  EXPECT_THAT(host_.value("importer").texts(), ElementsAre("dispimp.Thing", "other.*"));
  EXPECT_TRUE(host_.call("import").isEmpty());
}

}  // namespace
