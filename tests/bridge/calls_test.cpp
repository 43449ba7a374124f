#include <functional>
#include <memory>
#include <string_view>

#include <standin/qv/control.hpp>
#include <tests/bridge/fixture.hpp>
#include <tests/support/native_package.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/builtin/values/display/display.hpp>
#include <zelo/classdef/builder.hpp>
#include <zelo/core/event_data.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/types/fundamental_types.hpp>
#include <zelo/types/repository.hpp>

namespace zelo::test {
namespace {

class Methods : public BridgeTest {
 protected:
  /// The output of omCallMethod for the public; no value if that answers false.
  static Value callByName(char const* className, char const* method, Values const& inputs,
                          bool isStatic = false) {
    // The list holds bare pointers, which stay good through the call because the caller's inputs
    // own the arrays.
    std::vector<qvArray const*> arrays;
    for (Value const& input : inputs) arrays.push_back(input.array());
    qvArray* output = nullptr;
    // The answer of omCallMethod is dropped on purpose: output starts as null, and a call that
    // finds nothing to run leaves it so, which the tests then see through hasValue().
    omCallMethod(className, method, ZELGetPublicClient(), 1, &output,
                 static_cast<int>(arrays.size()), arrays.data(), isStatic);
    return Value::adopt(output);
  }

  static Value findMethod(Value const& object, char const* name) {
    return Value::adopt(table().findMethod(object.array(), name));
  }

  // Passes exactly one input and asks for one output. A method that can no longer be found leaves
  // output null, so the result has no value.
  static Value callStatic(Value const& method, Value const& input) {
    qvArray* output = nullptr;
    qvArray* argument = input.array();
    table().callStaticMethod(method.array(), 1, &output, 1, &argument);
    return Value::adopt(output);
  }

  // The body keeps the pointer, not a copy of the text, so the text must outlive the class. The
  // tests pass literals.
  static NativeClass::Body answer(char const* text) {
    return [text](ZELClient const*, int* nlhs, qvArray** plhs, int, qvArray const**) {
      plhs[0] = qvCreateString(text);
      *nlhs = 1;
    };
  }
};

TEST_F(Methods, PrivateAndProtectedOnesAreForTheirClasses) {
  host.writeClass("MeBase", R"(
    class MeBase
    method x = secret(obj) [Access=private]
    method x = hook(obj) [Access=protected]
    method x = forward(obj, name)
  )");
  host.writeClass("MeSub", "class MeSub < MeBase\n method x = hook(obj) [Access=protected]");
  host.bind("MeBase.secret", [] { return "base's secret"; });
  host.bind("MeSub.hook", [] { return "sub's hook"; });
  // The body runs as a method of MeBase, so the call it makes by name has MeBase as its caller,
  // whatever the class of the object.
  host.bind("MeBase.forward",
            [&](Value object, Value name) { return host.value(name.text(), object); });
  Value const base = host.value("MeBase");
  Value const sub = host.value("MeSub");

  EXPECT_THAT(
      [&] { host.value("secret", base); },
      Raises("VELKOR:class:MethodRestricted", "Cannot access method 'secret' in class 'MeBase'."));
  EXPECT_THAT([&] { host.value("hook", sub); }, Raises("VELKOR:class:MethodRestricted"));
  // Asked for on the subclass, the superclass's private method is simply not found and gives no
  // value. On an object of its own class, as above, it is found and refused with an error.
  EXPECT_FALSE(callByName("MeSub", "secret", {sub}).hasValue());
  // The caller is MeBase here, so its private method is reached although the object is a MeSub.
  // The next line shows that a protected method still goes to the override of the subclass.
  EXPECT_EQ(host.value("forward", sub, "secret").text(), "base's secret");
  EXPECT_EQ(host.value("forward", sub, "hook").text(), "sub's hook");
}

TEST_F(Methods, AClassThatIsNamedAsTheCallerReachesItsPrivateOneOnASubclass) {
  NativeClass keeper("MeKeeper");
  keeper.method("secret", {"any"}, {"any"}, answer("keeper's secret"),
                [](ZELGenericMethod& method) { method.setMemberAccess(MemberAccess::Private); });
  NativeClass heir("MeHeir");
  heir.superclass("MeKeeper");
  Value const object = arrayOf(heir.make());
  // Asks for the method under the name of the subclass each time and varies only the caller. The
  // answer of omCallMethod tells "none" apart from a text.
  auto const secretFor = [&](ZELClient const* client) {
    qvArray* output = nullptr;
    qvArray const* input = object.array();
    bool const called = omCallMethod("MeHeir", "secret", client, 1, &output, 1, &input, false);
    Value const answer = Value::adopt(output);
    return called ? answer.text() : "none";
  };

  // Named as the caller, or calling from its own code, the class is the same caller.
  EXPECT_EQ(secretFor(keeper.client()), "keeper's secret");
  // A null client leaves it to the running code to say who calls, and that code belongs to
  // MeKeeper here.
  host.runAs("MeKeeper", [&] { EXPECT_EQ(secretFor(nullptr), "keeper's secret"); });
  // A client that is given outright counts for more than the running code, so the public one is
  // refused even inside MeKeeper.
  host.runAs("MeKeeper", [&] { EXPECT_EQ(secretFor(ZELGetPublicClient()), "none"); });
  // Being a subclass is not enough: the private method belongs to MeKeeper, and MeHeir as the
  // caller does not reach it.
  EXPECT_EQ(secretFor(heir.client()), "none");
}

TEST_F(Methods, ArgumentCountsAreHeldToTheSignature) {
  host.writeClass("MeCounted", "class MeCounted\n method x = one(obj)");
  host.bind("MeCounted.one", [] { return 1; });
  Value const object = host.value("MeCounted");
  EXPECT_EQ(host.call("one", object), Value(1));
  // The object counts as an input too, so this call has two inputs for a method that takes one.
  EXPECT_THAT([&] { host.value("one", object, 2); }, Raises("VELKOR:maxrhs"));
  EXPECT_THAT([&] { host.values(2, "one", object); }, Raises("VELKOR:maxlhs"));

  // With no outputs wanted and no place given for one, the 1 that the body returns has nowhere to
  // go. Equal counts before and after show that its array was released and not leaked.
  qvArray const* input = object.array();
  std::size_t const arrays = standin::liveArrayCount();
  EXPECT_TRUE(omCallMethod("MeCounted", "one", nullptr, 0, nullptr, 1, &input, false));
  EXPECT_EQ(standin::liveArrayCount(), arrays);
}

TEST_F(Methods, NativeOnesTakeAndGiveTypedValues) {
  NativeClass cls("MeTyped");
  cls.method("repeat", {"MeTyped", "string", "int32 scalar"}, {"int32 scalar"},
             [](ZELClient const*, int*, qvArray** plhs, int, qvArray const** prhs) {
               std::string const text = ZELValue(prhs[1]).as<char const*>();
               // "abc" has 3 characters, and 3 * 4 gives 12 as a std::size_t. It is the declared
               // output type that makes the result an int32.
               plhs[0] = ZELValue(text.size() * ZELValue(prhs[2]).as<int>()).as<qvArray*>();
             });
  Value const object = arrayOf(cls.make());
  Value const result = callByName("MeTyped", "repeat", {object, "abc", 4});
  EXPECT_EQ(result.className(), "int32");
  EXPECT_EQ(result.scalar(), 12);

  EXPECT_THAT(
      [&] {
        // An input of the wrong type raises the error of that type, while a call with too few
        // inputs, as below, fits no signature and gives no value.
        callByName("MeTyped", "repeat", {object, 1, 4});
      },
      Raises("VELKOR:class:RequireString"));
  EXPECT_FALSE(callByName("MeTyped", "repeat", {object, "abc"}).hasValue());
}

TEST_F(Methods, ATypeThatIsRemovedAndDefinedAgainConvertsAsTheNewOne) {
  NativeClass taker("MeTaker");
  taker.method("take", {"MeTaker", "MeGiven scalar"}, {"any"}, answer("taken"));
  Value const object = arrayOf(taker.make());
  auto given = std::make_unique<NativeClass>("MeGiven");
  // This call resolves the method with the first MeGiven, so the later ones would go wrong if they
  // relied on that type after its removal.
  EXPECT_EQ(callByName("MeTaker", "take", {object, arrayOf(given->make())}).text(), "taken");

  given.reset();
  // While MeGiven is undefined, the input type has no class to test against, and the call gives no
  // value. The same inputs raise RequireClass at the end of the test, when the type exists again.
  EXPECT_FALSE(callByName("MeTaker", "take", {object, object}).hasValue());
  given = std::make_unique<NativeClass>("MeGiven");
  EXPECT_EQ(callByName("MeTaker", "take", {object, arrayOf(given->make())}).text(), "taken");
  EXPECT_THAT(
      [&] {
        callByName("MeTaker", "take", {object, object});
      },
      Raises("VELKOR:class:RequireClass", "Parameter must be 'MeGiven scalar'."));
}

TEST_F(Methods, AMethodMayRemoveTheNumberTypeOfItsOwnValues) {
  // A number's value outlives its type here; under the address sanitizer a release through the
  // removed type would be caught. Its conversion stays registered, so the output still converts.
  NativeClass cls("MeRemover");
  bool removes = false;
  cls.method("twice", {"MeRemover", "double scalar"}, {"double scalar"},
             [&](ZELClient const*, int*, qvArray** plhs, int, qvArray const** prhs) {
               // The removal falls between the two conversions of one call: the inputs have been
               // converted already, and the output has not.
               if (removes) ZELTypeRepository::removeGlobalType("double scalar");
               plhs[0] = ZELValue(2 * ZELValue(prhs[1]).as<double>()).as<qvArray*>();
             });
  Value const object = arrayOf(cls.make());
  // The type repository is shared by the whole process, so the type is put back on leaving,
  // however the test ends. The check keeps it from being added twice when it was never removed.
  ScopeExit const restore([] {
    if (!ZELTypeRepository::getType("double scalar")) {
      ZELTypeRepository::addGlobalType(new FloatingDataType<double>("double scalar", "double"));
    }
  });
  // The first two calls run with the type in place, so the third removes it under a method that
  // has been called before. Each must give 2 * 2 = 4.
  for (bool const removing : {false, false, true}) {
    removes = removing;
    EXPECT_EQ(callByName("MeRemover", "twice", {object, 2}).scalar(), 4);
  }
  EXPECT_FALSE(ZELTypeRepository::getType("double scalar"));
  // The call that removed the type could finish, but a new one finds no type for its second input
  // and gives no value.
  EXPECT_FALSE(callByName("MeRemover", "twice", {object, 2}).hasValue());
}

TEST_F(Methods, AnArgumentOfAClassTypeIsTestedAsItsClassIsAtEachCall) {
  NativeClass base("MeBase");
  NativeClass other("MeOther");
  NativeClass taker("MeTakesBase");
  taker.method("take", {"MeTakesBase", "MeBase"}, {"any"}, answer("taken"));
  Value const object = arrayOf(taker.make());
  // The argument function receives the holder of the subclass and may use or replace the
  // definition. A null error means that the call must succeed.
  struct Case {
    char const* change;
    std::function<Value(std::unique_ptr<NativeClass>&)> argument;
    char const* error = nullptr;
  };
  Case const cases[] = {
      {"the subclass is defined anew below another class",
       [](std::unique_ptr<NativeClass>& sub) {
         sub = std::make_unique<NativeClass>("MeDerived");
         sub->superclass("MeOther");
         return arrayOf(sub->make());
       },
       "VELKOR:class:RequireClass"},
      {"the object is deleted",
       [&](std::unique_ptr<NativeClass>& sub) {
         // The array outlives the object that it refers to. It still passes, because the input
         // type asks for the class of the array and not for a living object.
         Value deleted = arrayOf(sub->make());
         host.call("delete", deleted);
         return deleted;
       }},
      {"an empty array of the subclass",
       [](std::unique_ptr<NativeClass>&) { return Value::adopt(omCreateZELOEmpty("MeDerived")); }},
      {"an object of the superclass", [&](auto&) { return arrayOf(base.make()); }},
      {"an object of another class", [&](auto&) { return arrayOf(other.make()); },
       "VELKOR:class:RequireClass"},
  };
  for (Case const& test : cases) {
    SCOPED_TRACE(test.change);
    auto sub = std::make_unique<NativeClass>("MeDerived");
    sub->superclass("MeBase");
    // A call with a proper subclass object comes first in every case, so the second call is made
    // after the method has been resolved and MeDerived has been accepted once.
    ASSERT_EQ(callByName("MeTakesBase", "take", {object, arrayOf(sub->make())}).text(), "taken");
    // Assigning in the lambda alone would construct the second MeDerived before the first was
    // destroyed. Resetting first keeps the two definitions of one name from overlapping. Only the
    // first case's text begins this way.
    if (std::string_view(test.change).starts_with("the subclass")) sub.reset();
    Value const argument = test.argument(sub);
    auto const take = [&] { return callByName("MeTakesBase", "take", {object, argument}); };
    if (test.error) {
      EXPECT_THAT(take, Raises(test.error, "Parameter must be 'MeBase'."));
    } else {
      EXPECT_EQ(take().text(), "taken");
    }
  }
}

TEST_F(Methods, ACallThatWasResolvedBeforeSeesEachChangeBetweenTwoCalls) {
  struct Texts final : ZELMethodImpl {
    void invoke(ZELClient const*, int*, qvArray** plhs, int, qvArray const**) override {
      plhs[0] = qvCreateString("text");
    }
  };
  // Passes values outward unchanged but raises an error on the way in, so a call that uses this
  // converter can be told from one that still uses the former one.
  struct Refusing final : ZELTypeConversion {
    ZELValue convertToExternal(ZELValue value) const override { return value; }
    ZELValue convertToInternal(ZELValue) const override {
      qvErrMsgIdAndTxt("MeKept:refused", "Refused.");
    }
  };
  // Holds one definition of MeKept and what the cases change about it. Members are destroyed in
  // reverse order, so held and object are released while cls still exists.
  struct Scene {
    std::unique_ptr<NativeClass> cls;
    ZELGenericMethod* method = nullptr;
    Value object;
    /// The host holds the method as well, and so its entry after the class's tables let go of it.
    Value held;
    // Read when the scene is made, before any case can replace the converter, so this is the one
    // to put back.
    ZELTypeConversion* doubles = ZELTypeRepository::getConversion("any", "double scalar");
    Refusing refusing;

    // May run again within one scene. Each run leaves method pointing into the class just made, so
    // the pointer is valid only while that class is held in cls.
    void define(char const* text) {
      cls = std::make_unique<NativeClass>("MeKept");
      cls->method("ask", {"MeKept", "double scalar"}, {"any"}, answer(text),
                  [this](ZELGenericMethod& info) { method = &info; });
      object = arrayOf(cls->make());
    }
    // The body of a destructor runs before the members go, so the repository lets go of refusing
    // before that object is destroyed. In the cases that never replaced the converter this changes
    // nothing.
    ~Scene() { ZELTypeRepository::addConversion("any", "double scalar", doubles); }
  };
  // The error is looked at first. With neither an error nor an answer, the call must give no
  // value.
  struct Case {
    char const* change;
    std::function<void(Scene&)> make;
    Value argument;
    char const* answer;  ///< Null for none.
    char const* error = nullptr;
  };
  Case const cases[] = {
      {"the class is defined anew",
       [](Scene& scene) {
         // The object is let go before its class, so no instance of the old class is left when the
         // name is defined again.
         scene.object = {};
         scene.cls.reset();
         scene.define("new");
       },
       1, "new"},
      {"the class gains a method of the name",
       [](Scene& scene) {
         // The argument "x" does not fit the "double scalar" overload that answered before, so
         // "text" can only come from the method added here. The rebuild enters that method in the
         // class's tables.
         ZELMethodSignature* const signature = ZELMethodSignature::createMethodSignature();
         signature->addInput("MeKept");
         signature->addInput("string");
         signature->addOutput("any");
         scene.cls->cls().addMethod(
             ZELGenericMethod::createNewGenericMethod("ask", signature, new Texts));
         scene.cls->cls().rebuildMemberTables();
       },
       "x", "text"},
      {"a rebuild fails before it has entered the methods",
       [](Scene& scene) {
         // Two properties of one name make the rebuild raise PropertyInUse. The tables are then
         // without the method, so a call must find nothing, even though the same call succeeded
         // before.
         for (int twice = 0; twice < 2; ++twice) {
           scene.cls->cls().addProperty(ZELGenericProp::createNewGenericProp("twice", "any"));
         }
         EXPECT_THAT([&] { scene.cls->cls().rebuildMemberTables(); },
                     Raises("VELKOR:class:PropertyInUse"));
       },
       1, nullptr},
      {"the method becomes private",
       [](Scene& scene) { scene.method->setMemberAccess(MemberAccess::Private); }, 1, nullptr,
       "VELKOR:class:MethodRestricted"},
      {"the method becomes static", [](Scene& scene) { scene.method->setStatic(true); }, 1,
       nullptr},
      {"the input's converter is replaced",
       [](Scene& scene) {
         ZELTypeRepository::addConversion("any", "double scalar", &scene.refusing);
       },
       1, nullptr, "MeKept:refused"},
  };
  for (Case const& test : cases) {
    SCOPED_TRACE(test.change);
    Scene scene;
    scene.define("kept");
    // Every case starts from a call that succeeded with the number 1, so that anything kept from
    // resolving it would be outdated after the change.
    ASSERT_EQ(callByName("MeKept", "ask", {scene.object, 1}).text(), "kept");
    scene.held = findMethod(scene.object, "ask");
    auto const ask = [&] { return callByName("MeKept", "ask", {scene.object, test.argument}); };

    test.make(scene);
    if (test.error) {
      EXPECT_THAT(ask, Raises(test.error));
    } else if (test.answer) {
      EXPECT_EQ(ask().text(), test.answer);
    } else {
      EXPECT_FALSE(ask().hasValue());
    }
  }
}

TEST_F(Methods, ACallByNameOfAClassFromAFileFollowsTheFileAfterAClear) {
  host.writeClass("MeFiled", "class MeFiled < handle\n method x = ask(obj)");
  host.bind("MeFiled.ask", [](Value object) { return object.className(); });
  // The null client leaves the caller to the running code, which is outside MeFiled here. That
  // makes no difference while the method is public, but refuses it once it is private.
  auto const ask = [](Value const& object) {
    qvArray const* input = object.array();
    qvArray* output = nullptr;
    omCallMethod("MeFiled", "ask", nullptr, 1, &output, 1, &input, false);
    return Value::adopt(output);
  };
  Value held;  // The host holds the method, and so the entry of the class that is cleared.
  {
    // The object is confined to this block, so when the classes are cleared only the method array
    // in held is left of the old definition.
    Value const object = host.value("MeFiled");
    EXPECT_EQ(ask(object).text(), "MeFiled");
    // The repeated call goes through a method that has been resolved already, which must not carry
    // over to the class read from the new file.
    EXPECT_EQ(ask(object).text(), "MeFiled");
    held = findMethod(object, "ask");
  }
  host.writeClass("MeFiled", "class MeFiled < handle\n method x = ask(obj) [Access=private]");
  host.clearClasses();
  Value const object = host.value("MeFiled");
  EXPECT_THAT([&] { ask(object); }, Raises("VELKOR:class:MethodRestricted"));
}

TEST_F(Methods, AnOverloadThatDoesNotFitIsPassedOverAndKeepsNothing) {
  int deleted = 0;
  NativeClass cls("MeOverloaded");
  // The count stands for a reference check: the object can be deleted only after every holder has
  // let go of it.
  cls.onDelete([&](ZELInterface&) { ++deleted; })
      .method("pick", {"MeOverloaded", "string", "string"}, {"any"}, answer("texts"))
      .method("pick", {"MeOverloaded", "string", "double scalar"}, {"any"}, answer("number"));
  {
    Value const object = arrayOf(cls.make());
    EXPECT_EQ(callByName("MeOverloaded", "pick", {object, "a", "b"}).text(), "texts");
    // The first overload fits the object and "a" but fails at the number, so it has to be given up
    // partway before the second is tried.
    EXPECT_EQ(callByName("MeOverloaded", "pick", {object, "a", 1}).text(), "number");
    // An empty cell is neither a string nor a double, so both overloads are passed over and the
    // call gives no value.
    EXPECT_FALSE(callByName("MeOverloaded", "pick", {object, "a", Value::cell({})}).hasValue());
  }
  // A reference kept by an overload that was passed over would have left this at 0 after the
  // block, and a release too many could have made it 2.
  EXPECT_EQ(deleted, 1);
}

TEST_F(Methods, AnInstanceMethodCannotBeCalledOnItsClass) {
  host.writeClass("MeStatic",
                  "class MeStatic\n method meUnheardOf(obj)\n method x = make() [Static]");
  host.bind("MeStatic.make", [] { return 1; });
  Value const cls = classArray("MeStatic");
  // Looking up an instance method through the class itself succeeds. It is the call that is
  // refused, with an error that names the method and the class.
  Value const method = findMethod(cls, "meUnheardOf");
  ASSERT_TRUE(method.hasValue());

  qvArray* output = nullptr;
  EXPECT_THAT(
      [&] { table().callMethodOnObject(method.array(), cls.array(), 0, &output, 0, nullptr); },
      Raises("VELKOR:class:InvalidStaticMethod",
             "No Static method 'meUnheardOf' in class 'MeStatic'."));
  EXPECT_EQ(host.value("MeStatic.make"), Value(1));
  // These fail for different reasons: an instance method, an empty method name, an empty class
  // name and a name without a class. Each gives null and not an error.
  for (char const* name : {"MeStatic.meUnheardOf", "MeStatic.", ".make", "make"}) {
    EXPECT_EQ(table().findStaticMethod(name), nullptr) << name;
  }
}

TEST_F(Methods, AMethodArrayBearsRecursionAndFollowsRedefinition) {
  host.writeClass("MeRenewed", "class MeRenewed\n method x = sum(n) [Static]");
  Value const method = Value::adopt(table().findStaticMethod("MeRenewed.sum"));
  // Every step calls through the same method array that is running already: 4 + 3 + 2 + 1 + 0
  // gives 10.
  host.bind("MeRenewed.sum", [&](Value n) {
    return n.scalar() == 0 ? 0 : callStatic(method, n.scalar() - 1).scalar() + n.scalar();
  });
  EXPECT_EQ(callStatic(method, 4), Value(10));

  // The array is not looked up again. It follows the new file, where sum takes no input, so the
  // one input is now too many; once the file is gone, the call gives no value.
  host.writeClass("MeRenewed", "class MeRenewed\n method x = sum() [Static]");
  EXPECT_THAT([&] { callStatic(method, 4); }, Raises("VELKOR:maxrhs"));
  host.removeFile("MeRenewed");
  EXPECT_FALSE(callStatic(method, 4).hasValue());
}

TEST_F(Methods, APackageFunctionIsLookedUpAtEachCall) {
  standin::Folder const extra = host.makeFolder("extra");
  extra.writeFunction("mepack.twice", [](Value x) { return 2 * x.scalar(); });
  // This function lies outside the extra folder, so the package still exists when that folder
  // leaves the path, and only mepack.twice can no longer be found.
  host.writeFunction("mepack.other", [] {});
  host.addPath(extra);
  Value const function = Value::adopt(table().findStaticMethod("mepack.twice"));
  EXPECT_EQ(callStatic(function, 2), Value(4));

  host.clearClasses();
  // The function array outlives the clearing of the classes because the function is found again by
  // its name: 2 * 3 gives 6.
  EXPECT_EQ(callStatic(function, 3), Value(6));
  host.removePath(extra);
  EXPECT_FALSE(callStatic(function, 3).hasValue());
}

TEST_F(Methods, APackageMayChooseAmongItsNativeFunctions) {
  // Is both the package's source and its selector. As long as choice is null it offers no
  // selector, so one source serves to test the lookup with and without one.
  struct Source : PackageSource, ZELMethodSelector {
    using PackageSource::PackageSource;
    ZELMethodSelector const* getMethodSelector() const override { return choice ? this : nullptr; }
    // Returns the choice without looking at the inputs, so whether they fit must be settled by the
    // caller of the selector.
    ZELMethodInfo* selectMethod(ZELIterator const&, int, int, qvArray const* const*,
                                bool) const override {
      return choice;
    }
    ZELMethodInfo* choice = nullptr;
  };
  // Uses its input type as its description and answers with that description, so the output tells
  // which of the two functions ran.
  struct Function : ZELMethodBase {
    explicit Function(char const* inputType)
        : ZELMethodBase({}, "f", MemberAccess::Public, inputType) {
      signature().addInput(inputType);
      signature().addOutput("any");
    }
    void invoke(ZELClient const*, int*, qvArray** plhs, int, qvArray const**) override {
      plhs[0] = qvCreateString(getDescription());
    }
    bool isLocked() const override { return false; }
  };
  auto* const source = new Source("mechosen");
  ZELPackage::addPackage(source);
  ScopeExit const remove([] { ZELPackage::removePackage("mechosen"); });
  auto* const forTexts = new Function("string");
  source->package->addFunction(new Function("any"));
  source->package->addFunction(forTexts);

  // A text fits both functions. Without a selector the one that was added first answers, and with
  // one the choice decides.
  EXPECT_EQ(callByName("mechosen", "f", {"text"}, true), Value("any"));
  source->choice = forTexts;
  EXPECT_EQ(callByName("mechosen", "f", {"text"}, true), Value("string"));
  // The selector still names the function for texts, which does not take a number. The call gives
  // no value instead of falling back on the "any" function, which would have fitted.
  EXPECT_FALSE(callByName("mechosen", "f", {1}, true).hasValue());
}

TEST_F(Methods, AMixedArrayTakesOnlySealedOnes) {
  host.writeClass("MeRoot", R"(
    class MeRoot < HeterogeneousHandle
    method obj = getDefaultObject() [Static, Sealed]
    method open(obj)
    method closed(obj) [Sealed]
  )");
  host.writeClass("MeLeft", "class MeLeft < MeRoot");
  host.writeClass("MeRight", "class MeRight < MeRoot");
  Value const left = host.value("MeLeft");
  // MeLeft and MeRight have MeRoot as their common class, so the mixed array is treated as one of
  // MeRoot, as the error text below shows.
  Value const mixed = host.value("horzcat", left, host.value("MeRight"));
  EXPECT_TRUE(host.queryFeature("isheterogeneous", {mixed}).isTrue());
  EXPECT_FALSE(host.queryFeature("isheterogeneous", {left}).isTrue());

  EXPECT_THAT([&] { host.call("open", mixed); },
              Raises("VELKOR:class:UnsealedMethod",
                     HasSubstr("method 'open' for heterogeneous array of class MeRoot.")));
  // The same unsealed method is allowed on an object that is not in a mixed array.
  host.call("open", left);
  host.call("closed", mixed);
  host.call("delete", mixed);
  // The mixed array refers to the same object as left, so deleting through the array destroys it
  // here as well.
  EXPECT_TRUE(objectOf(left)->isDestroyed());
}

TEST_F(Methods, ACallThatWasResolvedBeforeSeesAClassBecomeHeterogeneous) {
  NativeClass taker("MeTakesMixed");
  taker.method("take", {"MeTakesMixed", "any"}, {"any"}, answer("taken"));
  host.writeClass("MeMixedRoot", R"(
    class MeMixedRoot < HeterogeneousHandle
    method obj = getDefaultObject() [Static, Sealed]
  )");
  host.writeClass("MeMixedLeft", "class MeMixedLeft < MeMixedRoot");
  host.writeClass("MeMixedRight", "class MeMixedRight < MeMixedRoot");
  Value mixed = host.value("horzcat", host.value("MeMixedLeft"), host.value("MeMixedRight"));
  {
    Value const object = arrayOf(taker.make());
    ASSERT_EQ(callByName("MeTakesMixed", "take", {object, 1}).text(), "taken");
    // The mixed array is accepted while take belongs to a class that has no tie to the array's own
    // classes.
    ASSERT_EQ(callByName("MeTakesMixed", "take", {object, mixed}).text(), "taken");
  }

  // Neither class leaves the table: only their ancestors change, as they may while neither has
  // objects of its own.
  taker.cls().addSuperclass(knownName<"HeterogeneousHandle">(), /*noOwnData=*/true);
  // From here on the classes in the mixed array inherit from MeTakesMixed, whose take is not
  // sealed. The array is then refused even as the second input, which is declared as "any",
  // although the same call succeeded before.
  ZELClass::getClass("MeMixedRoot")->addSuperclass("MeTakesMixed", /*noOwnData=*/true);
  {
    Value const object = arrayOf(taker.make());
    EXPECT_THAT(
        [&] {
          callByName("MeTakesMixed", "take", {object, mixed});
        },
        Raises("VELKOR:class:UnsealedMethod"));
  }
  // The array holds objects of the classes that are about to be cleared, so it is released first.
  mixed = Value();
  // The classes from files have the native class among their ancestors, and must go first.
  host.clearClasses();
}

TEST_F(Methods, TheHostLearnsWhereOneIsAndHowItIsDispatched) {
  host.writeClass("MeWhere", "class MeWhere < handle\n method x = subsref(obj, s)");
  Value const object = host.value("MeWhere");
  // A method from a file answers with the path of its class file, while the inherited isvalid has
  // no file and answers with a description.
  EXPECT_EQ(qvGetMethodFullPath(findMethod(object, "subsref").array()),
            host.folder().file("MeWhere"));
  EXPECT_EQ(qvGetMethodFullPath(findMethod(object, "isvalid").array()),
            "isvalid is a built-in method");
  EXPECT_FALSE(table().isFirstArgDispatch(findMethod(object, "subsref").array()));

  bool firstArgument = true;
  EXPECT_TRUE(omDoesClassImplementSubsref(object.array()));
  // The class array stands for the class and not for an object of it, so the subsref declared for
  // objects does not count here.
  EXPECT_FALSE(omDoesClassImplementSubsref(classArray("MeWhere").array()));
  EXPECT_FALSE(omDoesClassImplementSubsasgn(object.array(), firstArgument));
}

using Construction = BridgeTest;

TEST_F(Construction, NeedsAConcreteClass) {
  // One Abstract method is enough to make the class abstract; the class line itself says nothing
  // of it.
  host.writeClass("CoAbstract", "class CoAbstract\n declare area(obj) [Abstract]");
  EXPECT_THAT([] { omConstructObjectWithClient("CoAbstract", 0, nullptr, nullptr); },
              Raises("VELKOR:class:abstract",
                     "Creating an instance of the Abstract class 'CoAbstract' is not allowed."));
  EXPECT_THAT([] { omConstructObjectWithClient("CoNowhere", 0, nullptr, nullptr); },
              Raises("VELKOR:class:InvalidClass"));
}

TEST_F(Construction, AllConstructorsWorkOnOneObject) {
  host.writeClass("CoBase", "class CoBase < handle\n property b\n method obj = CoBase(b)");
  host.writeClass("CoSub", R"(
    class CoSub < CoBase
    property s
    method obj = CoSub()
    super CoBase(7)
  )");
  host.bind("CoBase.CoBase", [](Value& object, Value b) { object.set("b", b); });
  // Reads b, so it works only if the superclass's constructor has already run on this same object:
  // 7 gives an s of 8.
  host.bind("CoSub.CoSub", [](Value& object) { object.set("s", object.get("b").scalar() + 1); });
  int created = 0;
  NativeListener listener([&](ZELEventData&) { ++created; });
  Value const metaClass = host.evaluate("?CoSub");
  listener.hear(objectOf(metaClass), "InstanceCreated");

  Value const object = host.value("CoSub");
  EXPECT_EQ(object.get("b").scalar(), 7);
  EXPECT_EQ(object.get("s").scalar(), 8);
  // Two constructors ran, but they worked on one object, and its creation is announced once.
  EXPECT_EQ(created, 1);
  EXPECT_TRUE(table().isA(object.array(), "CoBase"));
  EXPECT_FALSE(table().isExactClass(object.array(), "CoBase"));
  EXPECT_TRUE(table().isExactClass(object.array(), "CoSub"));
}

TEST_F(Construction, AClassFileWithoutAConstructorStillGivesAnObject) {
  // The stand-in's parser always supplies one, so this test plays the parser.
  host.writeClass("CoBare", "class CoBare");
  ZELNameID const name = zeloVAPI_NewClass(host.folder().file("CoBare").c_str(), false);
  zeloVAPI_DoneWithClassDef(name, true);
  // Without this check the test could pass on a class that did have a constructor, and so prove
  // nothing.
  ASSERT_FALSE(ZELClass::getClass(name)->getConstructors()->getMethods().hasMoreElements());

  Value const object = Value::adopt(omConstructObjectWithClient(name, 0, nullptr, nullptr));
  ASSERT_THAT(object.size(), ElementsAre(1, 1));
  EXPECT_TRUE(objectOf(object)->isValid());
}

TEST_F(Construction, AListenerMayLookAtTheNewObject) {
  NativeClass cls("CoWatched");
  cls.property("a");
  Value const unheard = host.value("CoWatched").get("a");
  NativeListener listener([&](ZELEventData& event) {
    // The event must hand over the object itself and not a copy, or the value written here would
    // not be seen on the result below. The cast to a reference throws if the event is of another
    // type.
    write(arrayOf(dynamic_cast<ZELClassInstanceEventData&>(event).getInstance()), "a", 1);
  });
  // The listener comes between two constructions, and hears the second.
  listener.hear(ZELClass::getClassInterface("CoWatched"), "InstanceCreated");
  EXPECT_EQ(host.value("CoWatched").get("a"), Value(1));
  EXPECT_NE(unheard, Value(1));
}

TEST_F(Construction, AnObjectThatNoConstructorFitsIsNeverHeardOf) {
  int heard = 0;
  NativeClass cls("CoPicky");
  cls.method("CoPicky", {"double scalar"}, {"CoPicky"}, {}).onDelete([&](ZELInterface&) {
    ++heard;
  });
  NativeListener listener([&](ZELEventData&) { ++heard; });
  listener.hear(ZELClass::getClassInterface("CoPicky"), "InstanceCreated");

  // No constructor takes zero inputs, so the answer is null without an error. As heard stays 0, no
  // creation was announced and no delete function ran.
  EXPECT_EQ(omConstructObjectWithClient("CoPicky", 0, nullptr, nullptr), nullptr);
  EXPECT_EQ(heard, 0);
  host.value("CoPicky", 1);
  // One count comes from the creation, the other from the delete function when the unused result
  // is released.
  EXPECT_EQ(heard, 2);
}

TEST_F(Construction, AConstructorMustReturnItsOwnClass) {
  host.writeClass("CoWrong", "class CoWrong\n method obj = CoWrong()");
  // Replaces the object with a number, which the bridge must notice after the body has run.
  host.bind("CoWrong.CoWrong", [](Value& object) { object = 1; });
  EXPECT_THAT([&] { host.value("CoWrong"); },
              Raises("VELKOR:class:mustReturnObject", HasSubstr("class 'CoWrong'")));

  // The native constructor declares no output at all, and this ends in the same error as an output
  // of the wrong class.
  NativeClass mute("CoMute");
  mute.method("CoMute", {}, {}, {});
  EXPECT_THAT([&] { host.value("CoMute"); }, Raises("VELKOR:class:mustReturnObject"));
}

using SuperclassCalls = BridgeTest;

TEST_F(SuperclassCalls, AConstructorReachesOnlyConstructorsThatFit) {
  NativeClass bare("ScBare");
  host.writeClass("ScChild",
                  "class ScChild < ScBare\n method obj = ScChild(varargin)\n super manual");
  // The class says "super manual", so nothing constructs the superclass unless the body does. The
  // superclass name and its inputs come from the test, which lets each call try another
  // combination.
  host.bind("ScChild.ScChild", [&](Value& object, Value superclass, Values arguments) {
    host.call("_constructSuperclass", object, superclass, arguments);
  });
  EXPECT_EQ(host.value("ScChild", "ScBare").className(), "ScChild");
  // ScBare defines no constructor, so it can be constructed without inputs only, and the extra 1
  // fits nothing.
  EXPECT_THAT([&] { host.value("ScChild", "ScBare", 1); },
              Raises("VELKOR:class:NoMatchingSuperConstructor", HasSubstr("'ScBare'")));
  EXPECT_THAT([&] { host.value("ScChild", "double"); },
              Raises("VELKOR:class:RequireSuperClass",
                     HasSubstr("The class 'double' is not a super-class of class 'ScChild'")));
  host.clearClasses();
}

TEST_F(SuperclassCalls, ALateOneFindsTheObjectGoneFromItsConstruction) {
  NativeClass bare("ScPlain");
  host.writeClass("ScLate",
                  "class ScLate < ScPlain\n property a\n method obj = ScLate()\n super manual");
  host.bind("ScLate.ScLate", [&](Value& object) {
    // The property is set before the superclass is constructed. The later call must neither fail
    // nor set the value back.
    object.set("a", 1);
    host.call("_constructSuperclass", object, "ScPlain");
  });
  EXPECT_EQ(host.value("ScLate").get("a"), Value(1));
  host.clearClasses();
}

TEST_F(SuperclassCalls, AMethodReachesOnlyTheOneThatItOverrides) {
  host.writeClass("ScBase", R"(
    class ScBase
    method x = m(obj, varargin)
    method x = hidden(obj) [Access=private]
  )");
  host.writeClass(
      "ScSub", "class ScSub < ScBase\n method x = m(obj, varargin)\n method x = n(obj, varargin)");
  host.bind("ScBase.m", [] { return "base"; });
  // One body serves both m and n, so the cases below differ only in which method is running when
  // the superclass's method is asked for.
  auto const callSuper = [&](Value object, Value superclass, Value method) {
    return host.callSuper(superclass.text(), method.text(), object);
  };
  host.bind("ScSub.m", callSuper);
  host.bind("ScSub.n", callSuper);
  Value const object = host.value("ScSub");

  EXPECT_EQ(host.value("m", object, "ScBase", "m").text(), "base");
  // From n, the superclass's m is refused although it exists and is accessible, because n does not
  // override it.
  EXPECT_THAT([&] { host.value("n", object, "ScBase", "m"); },
              Raises("VELKOR:class:DifferentBaseClassMethod"));
  EXPECT_THAT([&] { host.value("m", object, "ScBase", "hidden"); },
              Raises("VELKOR:class:InvalidBaseClassMethod",
                     "'hidden' is not a method of base class 'ScBase'."));
  // One name is a real class that is no ancestor of ScSub, and the other is not a class at all.
  // Both end in the same error.
  for (char const* stranger : {"handle", "ScNowhere"}) {
    EXPECT_THAT([&] { host.value("m", object, stranger, "m"); },
                Raises("VELKOR:class:InvalidBaseClass", HasSubstr(stranger)));
  }
}

TEST_F(SuperclassCalls, AHandleThatRunsNothingSaysSo) {
  NativeClass base("ScNative");
  // The body is empty, but the signature still has to be met, so a call can fit and do nothing or
  // not fit at all.
  base.method("m", {"ScNative", "double scalar"}, {}, {});
  host.writeClass("ScOver", "class ScOver < ScNative\n method h = m(obj)");
  host.bind("ScOver.m", [&] { return host.value("_superclassMethod", "m", "ScNative"); });
  {
    Value const object = host.value("ScOver");
    Value const handle = host.value("m", object);
    // The handle was made inside ScOver.m and is used after that method has returned. With the
    // number it fits the signature; without it, below, nothing would run, which must be reported
    // and not passed over in silence.
    handle(object, 1);
    EXPECT_THAT([&] { handle(object); },
                Raises("VELKOR:UndefinedFunction", HasSubstr("'ScNative'")));
    // Two handles made by separate calls for the same superclass method compare as equal.
    EXPECT_TRUE(host.value("isequal", handle, host.value("m", object)).isTrue());
  }
  host.clearClasses();
}

TEST_F(SuperclassCalls, TheGatewaysRefuseCallersOutsideAClass) {
  struct Case {
    char const* gateway;
    Values inputs;
    char const* id;
  };
  // The number of inputs is checked before the caller: _superclassMethod reports minrhs for one
  // input, and complains of being called from outside a class once it has two. For
  // _constructSuperclass even one input is too few.
  for (Case const& c : std::vector<Case>{
           {"_constructedObject", {}, "VELKOR:class:ParseError"},
           {"_superclassMethod", {"delete", "handle"}, "VELKOR:class:InvalidBaseClassCall"},
           {"_constructSuperclassOf", {"handle"}, "VELKOR:internal:noclass"},
           {"_superclassMethod", {"delete"}, "VELKOR:minrhs"},
           {"_metaclassFromName", {}, "VELKOR:minrhs"},
           {"_constructSuperclass", {}, "VELKOR:minrhs"},
           {"_constructSuperclass", {1}, "VELKOR:minrhs"},
           {"_finishConstruction", {}, "VELKOR:minrhs"},
           {"isobject", {1, 2}, "VELKOR:maxrhs"},
       }) {
    EXPECT_THAT([&] { host.call(c.gateway, c.inputs); }, Raises(c.id)) << c.gateway;
  }
}

TEST_F(SuperclassCalls, AMethodOutsideAnyConstructionGetsANewObject) {
  host.writeClass("+scpack/@Maker/Maker",
                  "class Maker\n property a = 3\n declare obj = make() [Static]");
  // The static method runs with no construction under way, so the gateway makes a new object of
  // the method's class, with its default a = 3.
  host.writeFunction("+scpack/@Maker/make", [&] { return host.value("_constructedObject"); });
  Value const object = host.value("scpack.Maker.make");
  EXPECT_EQ(object.className(), "scpack.Maker");
  EXPECT_EQ(object.get("a"), Value(3));

  host.writeClass("ScIdea",
                  "class ScIdea\n method obj = make() [Static]\n declare m(obj) [Abstract]");
  // The static method itself may run on an abstract class. The failure comes when the gateway
  // tries to make an object of it.
  host.bind("ScIdea.make", [&] { return host.value("_constructedObject"); });
  EXPECT_THAT([&] { host.value("ScIdea.make"); },
              Raises("VELKOR:class:abstract",
                     "Creating an instance of the Abstract class 'ScIdea' is not allowed."));
}

TEST_F(SuperclassCalls, TheNewObjectOfAMethodIsWholeAndItsDeleteMethodRuns) {
  host.writeClass("PcMade", R"(
    class PcMade < handle
     method obj = make() [Static]
     method delete(obj)
  )");
  host.bind("PcMade.make", [&] { return host.value("_constructedObject"); });
  std::string deleted;
  host.bind("PcMade.delete", [&] { deleted += "d"; });

  Value const object = host.value("PcMade.make");
  // Asks the object itself and then the host, since both must take the new object for fully
  // constructed.
  EXPECT_TRUE(objectOf(object)->isValid());
  EXPECT_TRUE(host.value("isvalid", object).isTrue());
  host.call("delete", object);
  EXPECT_EQ(deleted, "d");

  { Value const released = host.value("PcMade.make"); }
  // The second object was released at the end of its block and its delete method ran once more.
  // The first is still held here, but had been deleted already.
  EXPECT_EQ(deleted, "dd");
}

TEST_F(SuperclassCalls, AMethodThatAConstructorCallsMakesAnObjectOfItsOwnClass) {
  host.writeClass("PcPart", "class PcPart < handle\n method obj = make() [Static]");
  host.bind("PcPart.make", [&] { return host.value("_constructedObject"); });
  host.writeClass("PcWhole", "class PcWhole < handle\n property part\n method obj = PcWhole()");
  // PcPart.make runs while PcWhole is still being constructed. The gateway must go by the class of
  // the method that calls it, or it would hand out the unfinished PcWhole.
  host.bind("PcWhole.PcWhole", [&](Value& obj) { obj.set("part", host.value("PcPart.make")); });
  Value const whole = host.value("PcWhole");
  EXPECT_EQ(whole.className(), "PcWhole");
  EXPECT_EQ(whole.get("part").className(), "PcPart");
  EXPECT_TRUE(objectOf(whole.get("part"))->isValid());
}

using LanguageCalls = BridgeTest;

TEST_F(LanguageCalls, AFailureArrivesWholeUnlessTheDebuggerQuits) {
  host.writeClass("LcSource", "class LcSource < handle\n event Fired");
  // The length of 10,000 characters would show up any buffer of a smaller fixed size through a cut
  // text.
  std::string const line(10'000, 'x');
  Value const source = host.value("LcSource");
  Value const listener =
      host.value("addlistener", source, "Fired",
                 host.function([&] { standin::raiseError("test:long", line + "__\na__b"); }));

  host.call("notify", source, "Fired");
  // The raised text has "__" just before its line break, and the warning does not. The "__" inside
  // a__b is kept.
  EXPECT_THAT(host.takeWarnings(),
              ElementsAre(standin::Warning{
                  "VELKOR:callback:error",
                  "Error occurred while executing callback:\n" + line + "\na__b"}));

  // From here the hook reports that the debugger is quitting, so the same failure gives no
  // warning. The hook is global and is taken out again on leaving.
  zeloSetIsDbquitSet([] { return true; });
  ScopeExit const unhook([] { zeloSetIsDbquitSet(nullptr); });
  host.call("notify", source, "Fired");
  EXPECT_THAT(host.takeWarnings(), IsEmpty());
}

TEST_F(LanguageCalls, AFailureLeavesTheHostAsItWas) {
  host.writeClass("LcShown", "class LcShown\n property a");
  // Displaying an LcShown object ends up in the host's disp for structs, so replacing that
  // function makes the display fail partway through omDisp.
  host.writeFunction("@struct/disp", [] { standin::raiseError("test:disp", "No."); });
  Value const object = host.value("LcShown");
  Mdispatcher::dro_counter.setActive(true);
  ScopeExit const stopCounting([] { Mdispatcher::dro_counter.setActive(false); });
  // Gathers what a failure that cuts a call short could leave behind: an open context, a changed
  // error mode or another counter bin. Counting is switched on beforehand, so that the bin takes
  // part.
  auto const hostState = [] {
    return std::tuple(standin::openContextCount(), standin::errorMode(),
                      Mdispatcher::dro_counter.currentBin());
  };
  auto const before = hostState();
  EXPECT_THAT([&] { omDisp(object.array()); }, Raises("test:disp", "No."));
  EXPECT_EQ(hostState(), before);
}

TEST_F(LanguageCalls, OnlyAnAccessorItselfReachesTheStoredValue) {
  host.writeClass("LcAccessor",
                  "class LcAccessor < handle\n property a = 1\n method x = get.a(obj)");
  // Inside its own accessor the property gives the stored 1, or this read would call the accessor
  // again without end. Any other reader gets 1 + 1 = 2.
  host.bind("LcAccessor.get.a", [](Value object) { return object.get("a").scalar() + 1; });
  Value const object = host.value("LcAccessor");
  EXPECT_EQ(object.get("a"), Value(2));

  droCallFrame* const topLevel = Mdispatcher::pDMain->get_frame();
  // With no call frame there is no running code to compare with the accessor. The read must then
  // count as coming from outside and still give 2.
  Mdispatcher::pDMain->set_frame(nullptr);
  ScopeExit const restore([&] { Mdispatcher::pDMain->set_frame(topLevel); });
  EXPECT_EQ(read(object, "a"), Value(2));
}

}  // namespace
}  // namespace zelo::test
