/*
 * Exercises the ways in which a compiler, an external module and Java reach into the class system.
 * The compiler's tests ask the static functions of the JIT interface about classes, properties and
 * functions, and compare the answers with what the host itself does. The module's test follows a
 * lock count, and the Java tests follow a hook, converters and listeners that call back into
 * counters. Hooks, converters and the registered JIT peer outlast a single call, so the tests take
 * them back themselves, and each test uses class names of its own.
 */
#include <memory>

#include <standin/wopin/control.hpp>
#include <tests/bridge/fixture.hpp>
#include <zelo/bridge/java.hpp>
#include <zelo/core/access_points.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/types/repository.hpp>

namespace zelo::test {
namespace {

using JIT = ZELJITInterface;

class Compiler : public BridgeTest {
 protected:
  /// The dispatcher's function behind a method `probe(obj)` of the class.
  Mfh_VELKOR_fn* functionOf(std::string const& className) {
    Mfh_VELKOR_fn* function = nullptr;
    // The class has to declare `probe`. Its body is supplied here and notes the scope that is
    // executing while the call runs; if the call never got there, the result would stay null.
    host.bind(className + ".probe",
              [&] { function = Mdispatcher::pDMain->GetCurrentlyExecutingFunctionScope(); });
    host.call("probe", host.value(className));
    return function;
  }
};

TEST_F(Compiler, HearsOfChangesWhileItIsRegistered) {
  struct Peer : JIT {
    void classDefinitionsChanged() override { ++changes; }
    // Clearing classes must be reported as a change of classes only, so a call of this one fails
    // the test.
    void functionDefinitionsChanged() override { ADD_FAILURE(); }
    int changes = 0;
  } peer;
  JIT::registerZELJITInterface(&peer);
  host.clearClasses();
  // The count is reset while it is checked, so the later zero speaks only of what came after
  // deregistering.
  EXPECT_GT(std::exchange(peer.changes, 0), 0);
  // The peer is a local object, so it has to be dropped before the test returns.
  JIT::deregisterZELJITInterface(nullptr);
  host.clearClasses();
  EXPECT_EQ(peer.changes, 0);
}

TEST_F(Compiler, LearnsHowClassesAreRelated) {
  NativeClass top("JitTop");
  NativeClass left("JitLeft");
  NativeClass right("JitRight");
  NativeClass both("JitBoth");
  left.superclass("JitTop");
  right.superclass("JitTop");
  // The order counts: JitLeft comes first, and through it JitTop is reached before JitRight.
  both.superclass("JitLeft").superclass("JitRight");
  Value const object = arrayOf(both.make());

  EXPECT_EQ(JIT::getZeloID(qvGetTypeID(object.array())), both.name());
  EXPECT_EQ(JIT::getDispatcherID("JitBoth"), qvGetTypeID(object.array()));
  EXPECT_TRUE(JIT::getClassID("JitNowhere").isNULL());
  EXPECT_TRUE(JIT::isArrayHandle(object.array()));
  // The element is a JitBoth. Being derived from JitTop is not enough to be homogeneous in it.
  EXPECT_FALSE(JIT::isArrayHomogeneous(object.array(), "JitTop"));
  // Depth first, and so not the nearest.
  EXPECT_EQ(JIT::findMostSpecificCommonAncestor("JitBoth", "JitRight"), top.name());
  // With the arguments swapped the search begins at JitRight itself, which is already an ancestor
  // of JitBoth, so the result depends on their order.
  EXPECT_EQ(JIT::findMostSpecificCommonAncestor("JitRight", "JitBoth"), right.name());
  EXPECT_TRUE(JIT::findMostSpecificCommonAncestor("JitBoth", "JitNowhere").isNULL());
}

TEST_F(Compiler, ReachesAPropertyWhereItIsStored) {
  host.writeClass("JitStoreBase",
                  "class JitStoreBase < handle\n property first = 1\n property second = 2");
  host.writeClass("JitStore", R"(
    class JitStore < JitStoreBase
    property number [SetObservable] : double scalar
    property list : cell
    property guarded
    property Limit [Constant] = 9
    method x = get.guarded(obj)
  )");
  Value const object = host.value("JitStore");
  ZELPropertyJITInfo const info = JIT::getPropertyInfo("JitStore", "second");
  // The property is inherited, so the answer names the base class. The offset counts from that
  // class's part of the object, which is why the base pointer below is asked for with
  // `definingClass`.
  EXPECT_STREQ(info.definingClass.c_str(), "JitStoreBase");
  EXPECT_TRUE(info.directGet && info.directSet);

  void* const data = JIT::getObjectBasePointer(object.array(), 0, info.definingClass, true);
  auto* const objectAddress = reinterpret_cast<char*>(objectOf(object).get());
  // At the class's offset the object stores a pointer to that class's data, and this has to be the
  // very address that getObjectBasePointer returns.
  EXPECT_EQ(
      *reinterpret_cast<void**>(objectAddress + JIT::getClassOffset("JitStore", "JitStoreBase")),
      data);
  // A reference to the pointer inside the object, not a copy of it, so that the exchange below
  // changes the property itself.
  qvArray*& slot = *reinterpret_cast<qvArray**>(static_cast<char*>(data) + info.offset);
  EXPECT_EQ(qvGetScalar(slot), 2);
  // The copy is in place before the old value is destroyed, so the slot never points to a dead
  // array. The object owns the copy from then on.
  JIT::destroyPropertyValueArray(
      std::exchange(slot, JIT::copyArrayForPropertyValue(Value(5).array())));
  EXPECT_EQ(object.get("second"), Value(5));
  // The object has no part that belongs to `double`, so there is no address to give.
  EXPECT_EQ(JIT::getObjectBasePointer(object.array(), 0, "double", true), nullptr);
  EXPECT_EQ(qvGetScalar(*JIT::getStaticPropertyPointer("JitStore", "Limit")), 9);

  ZELPropertyJITInfo const number = JIT::getPropertyInfo("JitStore", "number");
  EXPECT_EQ(number.kind, ZELPropertyJITInfo::Kind::Scalar);
  EXPECT_EQ(number.hostClass, kQvDouble);
  // SetObservable rules out only the direct write; the value may still be read in place.
  EXPECT_TRUE(number.directGet && !number.directSet);
  EXPECT_EQ(JIT::getPropertyInfo("JitStore", "list").hostClass, kQvCell);
  EXPECT_TRUE(JIT::getPropertyInfo("meta.class", "Name").definingClass.isNULL());
  EXPECT_EQ(JIT::getPropertyID("JitStore", "number"), ZELNameID("number"));
  EXPECT_TRUE(JIT::getPropertyID("JitStore", "jitNeverNamedAnywhere").isNULL());
  // Asking for the ID of an unknown property must not enter its name in the dictionary. The check
  // works only while no other code uses this name.
  EXPECT_TRUE(ZELDictionary::queryNameID("jitNeverNamedAnywhere").isNULL());
  EXPECT_EQ(JIT::copyArrayForPropertyValue(nullptr), nullptr);

  // Both start as the opposite of what is expected, so a call that left them alone would be
  // noticed.
  bool directGet = true;
  bool directSet = false;
  JIT::isDirectAccessAllowed(object.array(), 0, "guarded", directGet, directSet);
  EXPECT_TRUE(!directGet && directSet);
}

TEST_F(Compiler, IsGrantedWhatTheRunningCodeWouldBe) {
  host.writeClass("JitOwner", R"(
    class JitOwner
    property p [GetAccess=protected, SetAccess=private]
    property q [SetAccess=private]
    method probe(obj)
  )");
  host.writeClass("JitHeir", "class JitHeir < JitOwner\n method probe(obj)");
  // Returns the right to read, then the right to write. The property is sought through JitHeir
  // each time; only the caller varies.
  auto const access = [](char const* property, Mfh_VELKOR_fn const* caller) {
    std::pair<bool, bool> allowed;
    JIT::getPropertyAccess("JitHeir", property, caller, allowed.first, allowed.second);
    return allowed;
  };
  EXPECT_EQ(access("q", functionOf("JitHeir")), std::pair(true, false));
  // A method of the subclass may read what is protected in JitOwner, but not write what is private
  // there. The defining class, next, may do both.
  EXPECT_EQ(access("p", functionOf("JitHeir")), std::pair(true, false));
  EXPECT_EQ(access("p", functionOf("JitOwner")), std::pair(true, true));
  // Without a calling function the request counts as coming from outside the classes, where
  // neither protected nor private access is granted. An unknown property is likewise denied both
  // ways and raises no error.
  EXPECT_EQ(access("p", nullptr), std::pair(false, false));
  EXPECT_EQ(access("nowhere", nullptr), std::pair(false, false));
}

TEST_F(Compiler, FindsTheFunctionBehindAMethodHandle) {
  host.writeClass("JitBody", "class JitBody < handle\n method probe(obj)");
  Mfh_VELKOR_fn* const body = functionOf("JitBody");
  Value const object = host.value("JitBody");
  auto const behind = [&](char const* name) {
    Mdispatcher& dispatcher = *Mdispatcher::pDMain;
    qvArray const* const input = object.array();
    // The object is passed as input, so the name is resolved for its class and the handle found is
    // that of the method.
    auto* const handle =
        dispatcher.lookup(nullptr, dispatcher.set_sfuncname_to_funcidx(name), 1, &input);
    return JIT::getMFunctionFromOpaque(handle->as_velkor_fn(), nullptr);
  };
  EXPECT_EQ(behind("probe"), body);
  // JitBody does not declare `isvalid`, and no VELKOR function stands behind the handle, so the
  // answer is null.
  EXPECT_EQ(behind("isvalid"), nullptr);
}

using ExternalModule = BridgeTest;

TEST_F(ExternalModule, IsLockedFromItsFirstUserToItsLast) {
  std::unique_ptr<WopinFileInterface> module;
  int calls = 0;
  // The function uses `module` by reference, and that is still null here; it must not be called
  // before the module is created below.
  host.writeFunction("emModule", [&] {
    ++calls;
    module->applyLockState();
  });
  module.reset(WopinFileInterface::create("emModule"));
  // The count belongs to the whole process, so the test compares with its value at this point
  // instead of with zero.
  int const locks = standin::moduleLockCount();

  module->lock();
  module->lock();
  module->applyLockState();
  module->unlock();
  // Only the first lock ran the function, whose applyLockState took one module lock. The second
  // user and the repeated applyLockState added nothing, and the first unlock still leaves one
  // user.
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(standin::moduleLockCount(), locks + 1);
  module->unlock();
  // The last unlock runs the function once more, and this time applyLockState gives the lock back.
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(standin::moduleLockCount(), locks);

  // No function has this name, yet locking and unlocking must pass without an error and without a
  // call of the earlier function.
  module.reset(WopinFileInterface::create("emNowhere"));
  module->lock();
  module->unlock();
  EXPECT_EQ(calls, 2);
}

class Java : public BridgeTest {
 protected:
  struct Peer {
    int events = 0;
    int releases = 0;
  };

  ZELOJListener* listen(std::vector<ZELInterface*> const& objects, char const* event,
                        bool autoDestroy) {
    // The callbacks capture nothing and reach the counters through `data`, the address of `peer`.
    // The same objects are passed for both lists.
    return omCreateZELOJListener(
        [](void* data, ZELEventData*) { ++static_cast<Peer*>(data)->events; },
        [](void* data) { ++static_cast<Peer*>(data)->releases; }, &peer, objects, objects, event,
        autoDestroy);
  }

  void fire(ZELInterfacePtr const& object) { host.call("notify", arrayOf(object), "Ping"); }

  Peer peer;
};

TEST_F(Java, AVisibleObjectIsWhatTheHookMakesOfIt) {
  host.writeClass("JvBean", "class JvBean < JavaVisible");
  Value const bean = host.value("JvBean");
  // With no hook set, the call succeeds but yields no value.
  EXPECT_FALSE(host.call("java", bean).hasValue());

  zeloSetJavaFcn(
      [](ZELInterface* object) { return qvCreateString(object->getClass()->getName().c_str()); });
  // The hook is global; this takes it back even if the test ends early by an exception.
  ScopeExit const unhook([] { zeloSetJavaFcn(nullptr); });
  EXPECT_EQ(host.call("java", bean), Value("JvBean"));
}

TEST_F(Java, TheMostSpecificConverterIsChosen) {
  struct Converter : JavaTypeConversion {
    // The name is set before the body registers the object, and the destructor removes it under
    // the same name. It also serves as the Java class name, so the test can tell which converter
    // was chosen.
    explicit Converter(char const* type) : type(type) { addConversion(type, this); }
    ~Converter() override { ZELTypeRepository::removeConversion(javaTypeName, type); }
    ZELValue convertToExternal(ZELValue value) const override { return value; }
    ZELValue convertToInternal(ZELValue value) const override { return value; }
    char const* getJavaClassName() const override { return type; }
    char const* type;
  };
  EXPECT_EQ(JavaTypeConversion::getConversion("double"), nullptr);
  // The elements are built in place and never copied, so the `this` that each one registered stays
  // valid until the array ends.
  Converter const converters[] = {Converter("any"), Converter("handle scalar"),
                                  Converter("handle vector"), Converter("JvOwn scalar")};
  host.writeClass("JvOwn", "class JvOwn < handle");
  host.writeClass("JvHandle", "class JvHandle < handle");
  host.writeClass("JvValue", "class JvValue");

  // The class's own entry wins over that of its superclass, and "any" is the last resort.
  // "scalars" and a missing shape match neither of the handle entries, and JvValue is no handle at
  // all.
  for (auto const& [type, chosen] : std::vector<std::pair<char const*, char const*>>{
           {"JvOwn scalar", "JvOwn scalar"},
           {"JvHandle scalar", "handle scalar"},
           {"JvHandle vector", "handle vector"},
           {"JvHandle scalars", "any"},
           {"JvHandle", "any"},
           {"JvValue scalar", "any"},
       }) {
    EXPECT_STREQ(JavaTypeConversion::getConversion(type)->getJavaClassName(), chosen) << type;
  }
}

TEST_F(Java, AListenerOutlivesItsObjectsWithoutKeepingThem) {
  int deleted = 0;
  NativeClass cls("JvSource");
  cls.event("Ping").onDelete([&](ZELInterface&) { ++deleted; });
  ZELInterfacePtr first = cls.make();
  ZELInterfacePtr const second = cls.make();
  ZELOJListener* const listener = listen({first, second}, "Ping", false);
  fire(first);
  EXPECT_EQ(peer.events, 1);

  omEnableJavaListener(listener, false);
  omEnableJavaListener(listener, false);
  EXPECT_FALSE(omIsEnabledJavaListener(listener));
  fire(first);
  first.release();
  // The test held the only reference, so the deletion shows that the listener, which still exists,
  // keeps none.
  EXPECT_EQ(deleted, 1);
  // Asked twice, it registers once.
  omEnableJavaListener(listener, true);
  omEnableJavaListener(listener, true);
  EXPECT_TRUE(omIsEnabledJavaListener(listener));
  fire(second);
  // One event from before, none while disabled, and one now although the listener was enabled
  // twice: 1 + 0 + 1 = 2.
  EXPECT_EQ(peer.events, 2);

  omDeleteJavaListener(listener);
  fire(second);
  EXPECT_EQ(peer.events, 2);
  EXPECT_EQ(peer.releases, 1);
}

TEST_F(Java, AListenerCanEndWithItsContainers) {
  NativeClass cls("JvMortal");
  cls.event("Ping");
  ZELInterfacePtr first = cls.make();
  ZELInterfacePtr second = cls.make();
  // The returned pointer is dropped, since the listener ends by itself. `first` is listed twice
  // but must count as one object: its release leaves the listener alive until `second` goes too.
  listen({first, second, first}, "Ping", true);
  first.release();
  EXPECT_EQ(peer.releases, 0);
  second.release();
  EXPECT_EQ(peer.releases, 1);

  first = cls.make();
  second = cls.make();
  listen({first, second}, "ObjectBeingDestroyed", true);
  first.release();
  second.release();
  // Ping was never fired, so this counts destructions only. Two objects die but one event arrives:
  // the listener ends with its last container and does not report that one.
  EXPECT_EQ(peer.events, 1);
  EXPECT_EQ(peer.releases, 2);
}

TEST_F(Java, AListenerThatIsRefusedHoldsNothing) {
  int deleted = 0;
  NativeClass cls("JvGuarded");
  cls.event("Ping", [](ZELGenericEvent& event) { event.setListenAccess(MemberAccess::Protected); })
      .onDelete([&](ZELInterface&) { ++deleted; });
  ZELInterfacePtr object = cls.make();
  // The test is no method of the class, so it may not listen to a protected event. The next
  // attempt fails for another reason: the class has no event Pong.
  EXPECT_THAT([&] { listen({object}, "Ping", true); }, Raises("VELKOR:class:ListenRestricted"));
  EXPECT_THAT([&] { listen({object}, "Pong", true); }, Raises("VELKOR:class:invalidEvent"));
  object.release();
  // The object dies with the test's own reference, so neither failed attempt kept one. The release
  // callback has not run either, because no listener took over the data.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(peer.releases, 0);
}

}  // namespace
}  // namespace zelo::test
