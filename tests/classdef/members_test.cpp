// The members of a class file at work.

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/classes/generic/generic_members.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/class_info.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>

namespace zelo::test {
namespace {

using standin::Host;
using standin::raiseError;
using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

// The suite aliases below name this one type, so each suite reports under its own name while
// sharing the fixture. Host is declared last and so is destroyed first: a bound body that runs
// while it goes still finds log alive.
class Members : public testing::Test {
 protected:
  std::vector<std::string> log;
  Host host;
};

using Properties = Members;
using Methods = Members;
using Destructors = Members;
using Enumerations = Members;

TEST_F(Properties, AccessorsReachTheStoredValueAndFireNoFurtherEvents) {
  host.writeClass("C", R"(
    class C < handle
    property R [SetObservable, GetObservable] = 1
    method set.R(obj, value)
    method value = get.R(obj)
  )");
  // Inside its own accessor a property means the stored value. Were the set here to call set.R
  // again, the body would never end.
  host.bind("C.set.R", [](Value obj, Value value) { obj.set("R", 2 * value.scalar()); });
  host.bind("C.get.R", [](Value obj) { return obj.get("R").scalar() + 100; });
  Value c = host.call("C");
  for (char const* event : {"PostSet", "PostGet"}) {
    // The pointer is captured by value and names a string literal, so it stays good after the loop
    // has moved on. The listeners count outside accesses only: the set and get inside the
    // accessors must add no entries.
    host.call("addlistener", c, "R", event, host.function([this, event] { log.push_back(event); }));
  }

  // Setting 2 stores 2 * 2 = 4, and reading gives 4 + 100 = 104.
  c.set("R", 2);
  EXPECT_EQ(c.get("R").scalar(), 104);
  EXPECT_THAT(log, ElementsAre("PostSet", "PostGet"));

  // Binding again swaps the body for an object that already exists. The %s in the text must come
  // through as it is, which would fail if the message were used as a format on its way out.
  host.bind("C.get.R", [] { raiseError("my:id", "100%s"); });
  EXPECT_THAT([&] { c.get("R"); }, Raises("my:id", "100%s"));
}

TEST_F(Properties, ADependentPropertyStoresNothing) {
  host.writeClass("C", R"(
    class C < handle
    property A [Dependent]
    property B [Dependent]
    property R
    method value = get.B(obj)
    method set.B(obj, value)
    method set.R(obj, value)
  )");
  // Both accessors of B go back to B itself. Since a Dependent property has no stored value to
  // reach, that must end in an error of its own kind, not in endless recursion or a silent empty.
  host.bind("C.get.B", [](Value obj) { return obj.get("B"); });
  host.bind("C.set.B", [](Value obj, Value value) { obj.set("B", value); });
  host.bind("C.set.R", [](Value obj, Value value) { obj.set("R", 2 * value.scalar()); });
  Value c = host.call("C");
  // R is an ordinary property among Dependent ones and still stores: 2 goes in, set.R doubles it,
  // and 4 comes out.
  c.set("R", 2);
  EXPECT_EQ(c.get("R").scalar(), 4);

  // A has neither accessor, so reading and setting fail for lack of a method, under other
  // identifiers than the failures inside B's accessors.
  EXPECT_THAT([&] { c.get("A"); },
              Raises("VELKOR:class:noGetMethod",
                     "In class 'C', no get method is defined for Dependent property 'A'.  A "
                     "Dependent property needs a get method to access its value."));
  EXPECT_THAT([&] { c.set("A", 1); }, Raises("VELKOR:class:noSetMethod"));
  EXPECT_THAT([&] { c.get("B"); },
              Raises("VELKOR:class:DependentGet",
                     HasSubstr("class 'C', the get method for Dependent property 'B'")));
  EXPECT_THAT([&] { c.set("B", 1); }, Raises("VELKOR:class:DependentSet"));
}

TEST_F(Properties, AccessorsMayGiveNothingAndAbstractFalseAllowsThem) {
  host.writeClass("Quiet", R"(
    class Quiet < handle
    property P [Abstract=false] = 1
    method v = get.P(obj)
    method set.P(obj, v)
  )");
  // The getter declares an output but its body gives none. The read then yields an empty value,
  // not the default 1 and not the 5 that was set.
  host.bind("Quiet.get.P", [] {});
  host.bind("Quiet.set.P", [&] { log.push_back("set"); });
  Value q = host.call("Quiet");
  q.set("P", 5);
  EXPECT_THAT(log, ElementsAre("set"));
  EXPECT_EQ(q.get("P"), Value::empty());
}

TEST_F(Properties, TheSetMethodOfAValueClassMustReturnTheObject) {
  host.writeClass("V", R"(
    class V
    property X = 0
    property Y = 0
    method obj = set.X(obj, value)
    method set.Y(obj, value)
  )");
  // The object is taken by reference because a value class hands its changed copy back as the
  // output of set.X. A change made to a plain copy would be lost.
  host.bind("V.set.X", [](Value& obj, Value value) { obj.set("X", value.scalar() + 1); });
  Value v = host.call("V");
  // A second copy taken before the set. It must still read 0 afterwards, or the two would share
  // state as handles do.
  Value const before = v;
  v.set("X", 4);
  EXPECT_EQ(v.get("X").scalar(), 5);
  EXPECT_EQ(before.get("X").scalar(), 0);

  // set.Y is declared without an output, so the set is refused by its declaration; no body is
  // bound for it at all.
  EXPECT_THAT([&] { v.set("Y", 1); },
              Raises("VELKOR:class:SetFunctionReturn",
                     "The set function for property 'Y' must return an instance of class 'V'."));
  // Here the output is declared but holds a char. The two refused sets must leave the object as it
  // was, so X still reads 5 at the end.
  host.bind("V.set.X", [] { return "text"; });
  EXPECT_THAT([&] { v.set("X", 1); },
              Raises("VELKOR:class:SetFunctionReturn",
                     HasSubstr("output object is 'char'; the class of the input object is 'V'")));
  EXPECT_EQ(v.get("X").scalar(), 5);
}

TEST_F(Properties, TheSetMethodOfAHandleClassMayReturnItsObjectOrAnother) {
  host.writeClass("H", "class H < handle\n property X = 0\n method obj = set.X(obj, value)");
  host.bind("H.set.X", [](Value obj, Value value) {
    obj.set("X", value.scalar() + 1);
    return obj;
  });
  Value h = host.call("H");
  h.set("X", 4);
  EXPECT_EQ(h.get("X").scalar(), 5);

  // Another object of the class hands its state over; the object stays the same handle.
  Value const alias = h;
  // The returned object is a fresh H whose X is the default 0. Reading through alias shows that
  // the state moved into the old handle: had h merely been pointed at the new object, alias would
  // still read 5.
  host.bind("H.set.X", [&] { return host.call("H"); });
  h.set("X", 4);
  EXPECT_EQ(alias.get("X").scalar(), 0);
}

TEST_F(Properties, AnAccessorMayChangeThePathWhileItRuns) {
  host.writeClass("Roaming", "class Roaming < handle\n property P = 7\n method v = get.P(obj)");
  // The path changes between entering the getter and its read of the stored value, so whatever the
  // running access relies on must survive that change. The second read repeats this once the path
  // has already changed.
  host.bind("Roaming.get.P", [&](Value obj) {
    host.addPath(host.makeFolder("extra"));
    return obj.get("P");
  });
  Value const object = host.call("Roaming");
  EXPECT_EQ(object.get("P").scalar(), 7);
  EXPECT_EQ(object.get("P").scalar(), 7);
}

TEST_F(Properties, ADefaultIsSharedCheckedAndTriedAgainAfterAFailure) {
  // The constructor is private, yet the class's own default may call it. That makes Master the one
  // instance that other code can get, which the comparison of the two Owner objects relies on.
  host.writeClass("Token",
                  "class Token < handle\n method obj = Token() [Access=private]\n property Master "
                  "[Constant] = Token()");
  host.writeClass("Owner", "class Owner\n property T = fetch");
  host.writeClass("Typed", "class Typed\n property Flag : logical scalar = 'no'");
  // The first attempt fails on purpose. Its error is reported as one of the initial value, with
  // the original text kept inside.
  host.bindExpression("fetch", [] { raiseError("my:id", "not yet"); });
  EXPECT_THAT([&] { host.call("Owner"); },
              Raises("VELKOR:class:IllegalInitialValue", HasSubstr("not yet")));
  EXPECT_THAT([&] { host.call("Typed"); },
              Raises("VELKOR:class:IllegalInitialValue", HasSubstr("logical")));

  // Counts only the runs after the failure. One run for two objects means that the failure was not
  // remembered and that the good value was, so both objects hold the same Token.
  int evaluations = 0;
  host.bindExpression("fetch", [&] {
    ++evaluations;
    return host.evaluate("Token.Master");
  });
  EXPECT_EQ(host.call("Owner").get("T"), host.call("Owner").get("T"));
  EXPECT_EQ(evaluations, 1);
}

// A default that holds one of the host's handles runs the host's code when an object takes its
// copy, and an error of that is the default's, however the other defaults are stored.
TEST_F(Properties, ADefaultThatTheHostConvertsIsStoredAsAnInitialValue) {
  // Static because the hooks are lambdas without captures, as plain function pointers need; a
  // static local can be used in them without capture.
  static bool refuse = false;
  // A static keeps its value when the test is repeated in one process, so it is set back before
  // the hooks can read it.
  refuse = false;
  // Every uint16 array counts as a handle of the host. Held is therefore converted by the hooks
  // below, while Plain, a double, is not.
  zeloSetIsHandleFcn([](qvArray const* value) { return value->get_class_id() == kQvUint16; });
  zeloSetExtIntConvFcns([](qvArray*) {},
                        [](qvArray*) {
                          if (refuse) raiseError("host:refused", "Refused.");
                        });
  // The hooks are set through free functions, not on host, so they would stay in force for later
  // tests. The guard also takes them out when a failure leaves the test early.
  ScopeExit const unhook([] {
    zeloSetIsHandleFcn(nullptr);
    zeloSetExtIntConvFcns(nullptr, nullptr);
  });
  host.writeClass("HostHeld",
                  "class HostHeld < handle\n property Plain = 1\n property Held = uint16(3)");
  Value const first = host.call("HostHeld");
  EXPECT_EQ(first.get("Plain").scalar(), 1);
  EXPECT_EQ(first.get("Held").scalar(), 3);

  // The first object was made without trouble, so the defaults themselves are known to be good.
  // What fails now is the copy for the second object, and it must carry the same identifier as a
  // bad default.
  refuse = true;
  EXPECT_THAT([&] { host.call("HostHeld"); },
              Raises("VELKOR:class:IllegalInitialValue", HasSubstr("Refused.")));
}

TEST_F(Properties, AConstantsGetMethodRunsWhenItIsReadAndNotBefore) {
  host.writeClass("F", "class F\n property K [Constant] = 5\n method v = get.K()\n property N = 1");
  int runs = 0;
  // Counts and then raises, so that a call made too early shows up twice: as a wrong count and as
  // a failed construction. On a real read the error arrives under its own identifier, not wrapped
  // as one of an initial value.
  host.bind("F.get.K", [&] {
    ++runs;
    raiseError("my:id", "get.K ran");
  });
  EXPECT_EQ(host.call("F").get("N").scalar(), 1);
  EXPECT_EQ(runs, 0);
  EXPECT_THAT([&] { host.evaluate("F.K"); }, Raises("my:id", "get.K ran"));
  EXPECT_EQ(runs, 1);
}

TEST_F(Properties, AConstantThatReadsItselfIsRefused) {
  host.writeClass("Loop", "class Loop\n property K [Constant] = Loop.K");
  // Making an object is enough to set the constant up; nobody has to read K first. The nested read
  // meets a value still being worked out and must be stopped there.
  EXPECT_THAT([&] { host.call("Loop"); },
              Raises("VELKOR:class:IllegalInitialValue",
                     HasSubstr("cannot be used in its own class definition")));
}

// A class whose only instance is its own Constant is asked to let go of its values. If another
// object holds the instance, that shows only once they are let go: the class stays, and must set
// its properties up again.
TEST_F(Properties, AreSetUpAgainAfterAFailedAttemptToClearTheClass) {
  host.writeClass("Kept", R"(
    class Kept < handle
    property Only [Constant] = Kept()
    property Limit [Constant] = limit
    property P [GetMethod=answer]
  )");
  // The instance is held by a property of another object, not by a variable of the test, so that
  // clearing gets as far as letting the values go.
  host.writeClass("KeptHolder", "class KeptHolder < handle\n property Ref");
  host.bindExpression("limit", [] { return 1; });
  host.bindExpression("answer", [&] { return host.function([] { return 42; }); });
  Value holder = host.call("KeptHolder");
  holder.set("Ref", host.evaluate("Kept.Only"));
  // Fetches the instance anew for each use. A Value kept across the clearing would share it, and
  // the class would then keep its values, which is the case of the next test.
  auto const only = [&] { return holder.get("Ref"); };
  EXPECT_EQ(only().get("P").scalar(), 42);

  // Raising from here on makes the second setup visible. P still works, so one constant that fails
  // must not take the other properties down with it.
  host.bindExpression("limit", [] { raiseError("my:id", "no limit"); });
  host.clearClasses();
  EXPECT_EQ(only().get("P").scalar(), 42);
  EXPECT_THAT([&] { only().get("Limit"); }, Raises("my:id"));
  // Asked twice on purpose: the first failure must not leave something half set up that a second
  // read would take for a value.
  EXPECT_THAT([&] { only().get("Limit"); }, Raises("my:id"));
  // Once the expression works again, the next read gives 2. An old 1 would mean that the values
  // were never let go.
  host.bindExpression("limit", [] { return 2; });
  EXPECT_EQ(only().get("Limit").scalar(), 2);
}

// Where a host array shares the instance, the class is not asked to let go at all: it keeps its
// values, and every road finds them as before.
TEST_F(Properties, AreKeptWhenAVariableSharesWhatTheClassHolds) {
  host.writeClass("KeptShared", R"(
    class KeptShared < handle
    property Only [Constant] = KeptShared()
    property Limit [Constant] = limit
  )");
  host.bindExpression("limit", [] { return 1; });
  // This variable lives across the clearing and is what shares the instance.
  Value const only = host.evaluate("KeptShared.Only");
  // Any new evaluation of Limit would now raise, so reading 1 below proves that the first value
  // was kept.
  host.bindExpression("limit", [] { raiseError("my:id", "no limit"); });
  host.clearClasses();
  EXPECT_EQ(only.get("Limit").scalar(), 1);
  EXPECT_TRUE(host.value("eq", host.evaluate("KeptShared.Only"), only).isTrue());
}

TEST_F(Methods, ConstructorsChainAndAccessFollowsTheRunningFunction) {
  host.writeClass("Base", R"(
    class Base
    property Name
    property Shared [Access=protected] = 1
    property Own [Access=private] = 2
    method obj = Base(name)
    method text = describe(obj)
    method value = peek(obj, name)
  )");
  // Sub hands name on to Base and keeps size for itself. For Sub("box", 3), Base's body sets Name
  // to "box" and Sub's sets Size to 3.
  host.writeClass("Sub", R"(
    class Sub < Base
    property Size
    method obj = Sub(name, size)
    super Base(name)
    method text = describe(obj)
    method value = pry(obj, name)
  )");
  host.bind("Base.Base", [](Value& obj, Value name) { obj.set("Name", name); });
  host.bind("Sub.Sub", [](Value& obj, Value, Value size) { obj.set("Size", size); });
  host.bind("Base.describe", [](Value obj) { return obj.get("Name"); });
  // The superclass method gives "box" for the same object, so the whole answer is "big box".
  host.bind("Sub.describe",
            [&](Value obj) { return "big " + host.callSuper("Base", "describe", obj).text(); });
  // One body serves both methods. What differs in the results can then come only from the class
  // whose method is running, not from the code.
  auto const read = [](Value obj, Value name) { return obj.get(name.text()); };
  host.bind("Base.peek", read);
  host.bind("Sub.pry", read);

  Value const sub = host.call("Sub", "box", 3);
  EXPECT_EQ(sub.get("Size").scalar(), 3);
  EXPECT_EQ(host.call("describe", sub).text(), "big box");
  // peek belongs to Base and may read Base's private property, although the object is a Sub.
  EXPECT_EQ(host.call("peek", sub, "Own").scalar(), 2);
  EXPECT_EQ(host.call("pry", sub, "Shared").scalar(), 1);
  // From Sub a private property of Base looks as if it did not exist, while the protected one read
  // from outside any method is known but prohibited; hence two identifiers.
  EXPECT_THAT([&] { host.call("pry", sub, "Own"); }, Raises("VELKOR:class:InvalidProperty"));
  EXPECT_THAT([&] { sub.get("Shared"); }, Raises("VELKOR:class:GetProhibited"));
}

TEST_F(Methods, TheDeclarationLimitsArgumentsAndABodyMayBeMissing) {
  host.writeClass("Tools", R"(
    class Tools
    method varargout = spread(varargin) [Static]
    method one(obj)
    declare absent(obj)
  )");
  host.bind("Tools.spread", [](Values inputs) { return inputs; });
  // Six outputs are asked for, and varargout gives as many as the body returns, one for each
  // input.
  EXPECT_THAT(host.values(6, "Tools.spread", 1, 2, 3, 4, 5, 6), ElementsAre(1, 2, 3, 4, 5, 6));

  Value const tools = host.call("Tools");
  // The object counts as an input, so this call passes two where the declaration takes one. No
  // body is bound, so the limit has to be checked before a body is looked for.
  EXPECT_THAT([&] { host.call("one", tools, 1); }, Raises("VELKOR:maxrhs"));
  EXPECT_THAT([&] { host.call("absent", tools); },
              Raises("VELKOR:class:undefinedMethod",
                     HasSubstr("Method 'absent' is not defined for class 'Tools'")));
}

TEST_F(Destructors, RunOnceForEachObjectWhateverTheOthersRaise) {
  host.writeClass(
      "Doomed",
      "class Doomed < handle\n property Name\n method obj = Doomed(name)\n method delete(obj)");
  host.bind("Doomed.Doomed", [](Value& obj, Value name) { obj.set("Name", name); });
  host.bind("Doomed.delete", [&](Value obj) {
    // The name is logged before anything is thrown, so that failing runs are counted too.
    log.push_back(obj.get("Name").text());
    if (log.back() == "failing") raiseError("my:id", "100%s");
    if (log.back() == "interrupted") throw Quorvane::System::InterruptException();
  });
  // All three sit in one array and end in its order. The quiet one comes last, to show that
  // neither an error nor an interrupt stops the rest.
  Value const all = host.call("horzcat", host.call("Doomed", "failing"),
                              host.call("Doomed", "interrupted"), host.call("Doomed", "quiet"));

  host.call("delete", all);
  host.call("delete", all);
  EXPECT_THAT(log, ElementsAre("failing", "interrupted", "quiet"));
  EXPECT_THAT(host.call("isvalid", all).numbers(), ElementsAre(0, 0, 0));
  auto const warnings = host.takeWarnings();
  // Only the ordinary error becomes a warning; the interrupt leaves none. The %s of the message
  // again has to stay as it is.
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].id, "VELKOR:class:DestructorError");
  EXPECT_EQ(warnings[0].text,
            "The following error was caught while executing 'Doomed' class destructor:\n100%s");
}

TEST_F(Destructors, ObjectsMayDeleteEachOther) {
  host.writeClass("Twin", "class Twin < handle\n property Other\n method delete(obj)");
  host.bind("Twin.delete", [&](Value obj) {
    log.push_back("delete");
    // Deleting a runs its destructor, which deletes b, whose destructor asks for a again. As a is
    // already ending, that request does nothing, and the log stops at two entries.
    host.call("delete", obj.get("Other"));
  });
  Value a = host.call("Twin");
  Value b = host.call("Twin");
  a.set("Other", b);
  b.set("Other", a);

  host.call("delete", a);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

TEST_F(Destructors, RunOnceWhenAnEndIsAskedForAgainFromWithin) {
  host.writeClass("Pal", "class Pal < handle\n property Name\n property Peer\n method delete(obj)");
  host.bind("Pal.delete", [&](Value obj) { log.push_back(obj.get("Name").text()); });
  // Both ways to end an object are tried: dropping the last references to the ring, and an
  // explicit delete.
  for (bool const letGo : {true, false}) {
    log.clear();
    Value a = host.call("Pal"), b = host.call("Pal");
    a.set("Name", "a");
    b.set("Name", "b");
    a.set("Peer", b);
    b.set("Peer", a);
    // The list copies both values, but only for the length of the loop, so it holds no reference
    // when the ring is let go.
    for (Value const& pal : {a, b}) {
      // The listener runs before the object's own destructor. With delete(a), a's listener deletes
      // b, b's listener asks for a in vain, b logs, and then a logs: "b", "a".
      host.call("addlistener", pal, "ObjectBeingDestroyed",
                host.function([&](Value source) { host.call("delete", source.get("Peer")); }));
    }

    if (letGo) {
      // b first, so that the cycle test ends the ring at a.
      b = Value();
      a = Value();
    } else {
      host.call("delete", a);
    }
    EXPECT_THAT(log, ElementsAre("b", "a")) << (letGo ? "let go" : "delete(a)");
  }
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());
}

TEST_F(Destructors, ASuperclassOneCalledFromASubclassOneRunsAtItsOwnTurn) {
  host.writeClass("Base", "class Base < handle\n method delete(obj)");
  host.writeClass("Heir", "class Heir < Base\n method delete(obj)");
  host.bind("Base.delete", [&] { log.push_back("Base"); });
  host.bind("Heir.delete", [&](Value obj) {
    log.push_back("Heir");
    // The call neither runs Base's destructor on the spot nor makes it run twice. "Heir done" is
    // logged first, and Base follows when the end of the object reaches it.
    host.callSuper("Base", "delete", obj);
    log.push_back("Heir done");
  });

  host.call("delete", host.call("Heir"));
  EXPECT_THAT(log, ElementsAre("Heir", "Heir done", "Base"));
}

// Native code that calls them asks for the object's end, which runs each of them once.
TEST_F(Destructors, ANativeCallRunsEachOnceAtTheEndsOwnTurn) {
  host.writeClass("Base", "class Base < handle\n method delete(obj)");
  host.writeClass("Heir", "class Heir < Base\n method delete(obj)");
  host.bind("Base.delete", [&] { log.push_back("Base"); });
  host.bind("Heir.delete", [&] { log.push_back("Heir"); });
  // Takes the first element out of the array and goes straight to its class, past the host's
  // delete function.
  auto const callDeleteMethods = [](Value const& objects) {
    ZELInterfacePtr const object = omGetArrayElement(objects.array(), 0);
    object->getClass()->callDeleteMethods(object);
  };

  Value const live = host.call("Heir");
  callDeleteMethods(live);
  EXPECT_THAT(log, ElementsAre("Heir", "Base"));
  EXPECT_EQ(host.call("isvalid", live).scalar(), 0);

  log.clear();
  Value const ending = host.call("Heir");
  // Here the native call comes while the object is already ending. It must not start a second
  // round, so each destructor still logs once.
  host.call("addlistener", ending, "ObjectBeingDestroyed",
            host.function([&](Value source) { callDeleteMethods(source); }));
  host.call("delete", ending);
  EXPECT_THAT(log, ElementsAre("Heir", "Base"));
}

TEST_F(Destructors, OnlyAHandleClassHasOneAndOnlyOfOneShape) {
  host.writeClass("Plain", "class Plain\n method delete(obj)");
  host.writeClass("Wide", "class Wide < handle\n method delete(obj, why)");
  // Filed declares no delete in its class file; the method lies in a file of its own in the class
  // folder and counts all the same.
  host.writeClass("@Filed/Filed", "class Filed < handle");
  host.bind("Plain.delete", [&] { log.push_back("Plain"); });
  host.bind("Wide.delete", [&] { log.push_back("Wide"); });
  host.writeFunction("@Filed/delete", [&] { log.push_back("Filed"); });

  // Each object is a temporary that goes at once. Plain is a value class and Wide's method takes a
  // second input, so neither delete runs as a destructor.
  for (char const* name : {"Plain", "Wide", "Filed"}) host.call(name);
  EXPECT_THAT(log, ElementsAre("Filed"));
  // In a value class delete is still an ordinary method, and an explicit call runs it.
  host.call("delete", host.call("Plain"));
  EXPECT_THAT(log, ElementsAre("Filed", "Plain"));
}

TEST_F(Enumerations, MembersWithoutDataAreDistinctHandles) {
  host.writeClass("Color", "class Color [Enumeration]\n enum Red\n enum Green");
  Value const red = host.evaluate("Color.Red");
  EXPECT_TRUE(red.isa("handle"));
  EXPECT_EQ(red, host.evaluate("Color.Red"));
  EXPECT_NE(red, host.evaluate("Color.Green"));
  EXPECT_THAT([&] { host.call("Color"); }, Raises("VELKOR:class:MethodRestricted"));

  // A member held outside the class must still be the same one after clearing, or comparisons with
  // values kept earlier would break.
  host.clearClasses();
  EXPECT_EQ(red, host.evaluate("Color.Red"));
}

TEST_F(Enumerations, ArgumentsGoToTheFirstSuperclassAndOnlyMembersCanBeMade) {
  host.writeClass("Tag", "class Tag\n method obj = Tag(varargin)");
  // double comes first and takes the 1 and the 5. Tag is constructed without inputs, and the body
  // of Level's own constructor is not run.
  host.writeClass("Level",
                  "class Level [Enumeration] < double & Tag\n enum Low(1)\n enum High(5)\n method "
                  "obj = Level(n)");
  host.bind("Tag.Tag",
            [&](Value&, Values inputs) { log.push_back(std::to_string(inputs.size())); });
  host.bind("Level.Level", [&] { log.push_back("own body"); });

  EXPECT_EQ(host.call("double", host.evaluate("Level.High")).scalar(), 5);
  // Asking for High alone makes both members, hence two entries of "0" and no "own body".
  EXPECT_THAT(log, ElementsAre("0", "0"));
  EXPECT_EQ(host.call("char", host.call("Level", 1)).text(), "Low");
  // The row holds 1, which is Low, and 2, which belongs to no member; the one bad element refuses
  // the whole call.
  EXPECT_THAT([&] { host.call("Level", Value::row({1, 2})); }, Raises("VELKOR:class:InvalidEnum"));
}

// A complex number is a member only of the same complex value. Kept: NaN finds no member, nor
// does -0 find the one that holds 0.
TEST_F(Enumerations, AValueIsTheMemberThatHoldsExactlyIt) {
  // The array keeps the two parts of its number side by side, real part first, so both can be
  // written through one pointer to double.
  auto const complex = [](double real, double imaginary) {
    Value value = Value::adopt(qvCreateDoubleMatrix_730(1, 1, kQvComplex));
    qvGetData<double>(value.array())[0] = real;
    qvGetData<double>(value.array())[1] = imaginary;
    return value;
  };
  // A member's arguments are evaluated as the text of a cell array, so Turn(turn) asks for
  // "{turn}".
  host.bindExpression("{turn}", [&] { return Value::cell({complex(2, 3)}); });
  host.writeClass("FeReal",
                  "class FeReal [Enumeration] < double\n enum Zero(0)\n enum One(1)\n "
                  "enum Turn(turn)");
  // The pairs differ in one part at a time. 1+2i shares its real part with One and is refused, and
  // 2-3i misses Turn by a sign, while 1+0i is One because its imaginary part is zero.
  struct {
    Value value;
    char const* member;  ///< None: the value is no member.
  } const cases[] = {
      {complex(1, 2), nullptr}, {complex(0, 1), nullptr},
      {complex(2, 0), nullptr}, {complex(1, 0), "One"},
      {complex(2, 3), "Turn"},  {complex(2, -3), nullptr},
      {Value(1), "One"},        {Value(2), nullptr},
      {Value(-0.0), nullptr},   {Value(std::nan("")), nullptr},
  };
  for (auto const& [value, member] : cases) {
    if (member) {
      EXPECT_EQ(host.call("char", host.call("FeReal", value)).text(), member);
    } else {
      EXPECT_THAT([&] { host.call("FeReal", value); }, Raises("VELKOR:class:InvalidEnum"));
    }
  }
}

TEST_F(Enumerations, AnUnsetArgumentIsEmpty) {
  // The cell has one element that is never set. The constructor still has to get an input, and
  // what arrives is of class double.
  host.bindExpression("{unset}", [] { return Value::adopt(qvCreateCellMatrix_730(1, 1)); });
  host.writeClass("Noted", "class Noted < handle\n method obj = Noted(note)");
  host.writeClass("Remark", "class Remark [Enumeration] < Noted\n enum Blank(unset)");
  host.bind("Noted.Noted", [&](Value&, Value note) { log.push_back(note.className()); });
  host.evaluate("Remark.Blank");
  EXPECT_THAT(log, ElementsAre("double"));
}

// The arguments are evaluated in the class file, and only a cell array gives the constructor
// inputs. A value that is reset is made again, also where the constructor checks its result.
TEST_F(Enumerations, ArgumentsOtherThanACellGiveNoInputsAndAResetValueIsMadeAgain) {
  // The expression gives a bare 5, not a cell, so Red's constructor gets no inputs. Blue's text
  // gives a cell of two.
  host.bindExpression("{plain}", [] { return Value(5); });
  host.writeClass("Tag", "class Tag < handle\n method obj = Tag(varargin)");
  host.writeClass("Hue", "class Hue [Enumeration] < Tag\n enum Red(plain)\n enum Blue(2, 3)");
  host.bind("Tag.Tag",
            [&](Value&, Values inputs) { log.push_back(std::to_string(inputs.size())); });
  std::vector<std::string> evaluations;
  // Records each evaluated text together with the class it is evaluated in. Other texts may be
  // evaluated as well, so the check below asks only that these two are among them.
  host.onEvaluate = [&](std::string const& text, std::string const& context) {
    evaluations.push_back(text + " in " + context);
  };

  Value const red = host.evaluate("Hue.Red");
  host.evaluate("Hue.Blue");
  // The hook refers to a local vector that is gone before host is, so it is taken off once it has
  // served.
  host.onEvaluate = nullptr;
  EXPECT_THAT(log, ElementsAre("0", "2"));
  EXPECT_THAT(evaluations, testing::IsSupersetOf({"{plain} in Hue", "{2, 3} in Hue"}));

  // As after an attempt to clear the class that the objects outside kept from succeeding.
  Value const meta = host.evaluate("?Hue").get("EnumeratedValues").cells().front();
  // Resets Red, the first of the enumerated values. The cast to a reference throws if the member
  // is of another type, so the test cannot go on with a wrong one.
  dynamic_cast<ZELGenericEnumI&>(*zeliToEnum(omGetArrayElement(meta.array(), 0))).resetValue();
  EXPECT_NE(host.evaluate("Hue.Red"), red);
  // Only one entry is new: Red was made again, with no inputs as before, and Blue was left alone.
  EXPECT_THAT(log, ElementsAre("0", "2", "0"));
}

// Calls the save and load steps of the class info directly, with one object as their subject. Both
// methods are private, so the steps must reach them without the access of an ordinary caller.
class SaveHooks : public Members {
 protected:
  void SetUp() override {
    host.writeClass("Stored", R"(
      class Stored < handle
      method saved = saveobj(obj) [Access=private]
      method obj = loadobj(saved) [Static, Access=private]
    )");
    original = host.call("Stored");
  }

  static ZELClassInfo& info() { return *ZELClass::getClass("Stored")->getClassInfo(); }

  /// Whether the object is replaced, and by what.
  std::pair<bool, Value> save() {
    // The flag and the value are separate answers: when saveobj gives the object itself back, the
    // value is that object although nothing is replaced.
    ZELValue value;
    ZELDataTypePtr type;
    bool const replaced = info().customSave(omGetArrayElement(original.array(), 0), value, type);
    return {replaced, Value::adopt(value.as<qvArray*>())};
  }

  Value load(Value const& saved) {
    // A local pointer that customLoad may point at another object. The result wraps whatever it
    // names afterwards, so original comes back when nothing took its place.
    ZELInterfacePtr object = omGetArrayElement(original.array(), 0);
    info().customLoad(object, saved.array(), ZELDataTypePtr("any"));
    return Value::adopt(omCreateZELOScalar(object));
  }

  // Belongs to the derived fixture and so is released before the host in the base is destroyed.
  Value original;
};

TEST_F(SaveHooks, SaveobjReplacesTheObjectUnlessItGivesOneOrFails) {
  host.bind("Stored.saveobj", [] { return 5; });
  EXPECT_EQ(save(), std::pair(true, Value(5)));
  host.bind("Stored.saveobj", [](Value obj) { return obj; });
  EXPECT_EQ(save(), std::pair(false, original));
  host.bind("Stored.saveobj", [] {});
  EXPECT_EQ(save(), std::pair(false, Value()));
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());

  // A failing saveobj does not stop the save: the object is kept, and the error turns into a
  // warning that keeps its identifier and names the class.
  host.bind("Stored.saveobj", [] { raiseError("my:id", "full"); });
  EXPECT_EQ(save(), std::pair(false, Value()));
  auto const warnings = host.takeWarnings();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings[0].id, "my:id");
  EXPECT_EQ(warnings[0].text, "Error saving an object of class 'Stored':\nfull");
}

TEST_F(SaveHooks, LoadobjReplacesTheObjectOnlyByAnother) {
  host.bind("Stored.loadobj", [](Value saved) { return saved; });
  Value const other = host.call("Stored");
  EXPECT_EQ(load(other), other);
  // An empty array of the right class holds no object to take over, so the original stays, and
  // without a warning.
  EXPECT_EQ(load(host.call("Stored.empty")), original);
  EXPECT_THAT(host.takeWarningIds(), IsEmpty());

  // A number and no output at all are treated alike: the original stays, and each case gives one
  // warning.
  EXPECT_EQ(load(5), original);
  host.bind("Stored.loadobj", [] {});
  EXPECT_EQ(load(5), original);
  EXPECT_THAT(host.takeWarningIds(),
              ElementsAre("VELKOR:class:mustReturnObject", "VELKOR:class:mustReturnObject"));
}

}  // namespace
}  // namespace zelo::test
