// The hook on a dispatcher of its own, where it can be detached and freed.

#include <gmock/gmock.h>

#include <standin/drosk/control.hpp>
#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>
#include <zelo/dispatch/builtin_info_accessor.hpp>
#include <zelo/dispatch/object_system.hpp>

namespace {

using standin::Value;
using testing::ElementsAre;
using testing::IsEmpty;

// The tests compare the handles that a lookup finds and never run them, so one empty body serves
// all.
void doNothing(int, qvArray**, int, qvArray const**) {}

// For example, bits(30, 24, 21) is 0x41200000.
constexpr std::uint32_t bits(int first, int second, int third) {
  return 1u << first | 1u << second | 1u << third;
}

// Gives each test a fresh hook and dispatcher beside the main ones of the process. Classes
// registered through the helpers get their records in this hook, while their identifiers are
// shared with the main hook.
class ObjectSystem : public testing::Test {
 protected:
  ObjectSystem() {
    dispatcher_.set_object_system(&hook_);
    hook_.attachDispatcher(&dispatcher_);
  }
  // Runs before the members are destroyed, so the hook goes while its dispatcher and the host
  // still exist.
  ~ObjectSystem() override { zelo::droFreeDefaultObjectSystem(&hook_); }

  int opaque(char const* name, std::vector<char const*> const& superclasses = {}) {
    int const id = hook_.registerOpaqueClass(name, true);
    // The order of the names matters, because inheritance is searched in the order in which
    // superclasses were added.
    for (char const* const superclass : superclasses) hook_.addSuperclassByName(name, superclass);
    return id;
  }

  /// An object that only this hook has counted.
  Value tagged(char const* name) {
    Value object = Value::structure({});
    // The tag goes on while the array is still a struct, and the type is changed after it. A test
    // that wants the instance count to fall calls arrayDestroyed() on the hook itself.
    hook_.tagOldStyleObject(object.array(), hook_.registerClassName(name));
    qvSetArrayType(object.array(), kQvObject);
    return object;
  }

  Mfh_VELKOR_fn* implement(char const* name, std::uint32_t attributes, int classID = kQvDouble) {
    return standin::addBuiltin(dispatcher_, name, doNothing, classID, attributes);
  }
  int indexOf(char const* name) { return dispatcher_.set_sfuncname_to_funcidx(name); }
  Mfunction_handle* builtinFor(char const* name, std::uint32_t attributes) {
    return hook_.lookupBuiltinForClass(kQvDouble, indexOf(name), attributes);
  }

  // Declared first, so that the host is up before the dispatcher is made and outlives it.
  standin::Host host_;
  Mdispatcher dispatcher_;
  Mobject_system& hook_ = *zelo::droMakeDefaultObjectSystem();
};

TEST_F(ObjectSystem, AllHooksAgreeOnIdentifiersThroughDetachAndAttach) {
  Mobject_system& main = *droGetObjectSystem();
  int const early = hook_.registerClassName("HookEarly");
  Value const survivor = tagged("HookSurvivor");
  hook_.detachDispatcher();
  // Registered while the hook is detached. Attaching again has to bring both to the same number,
  // which the opaque registration below confirms.
  int const late = main.registerClassName("HookLate");
  hook_.attachDispatcher(&dispatcher_);

  EXPECT_GT(early, kQvObject);
  EXPECT_EQ(main.findClassID("HookEarly"), early);
  EXPECT_EQ(opaque("HookLate"), late);
  EXPECT_TRUE(hook_.isOpaqueClass(late));
  // Identifiers are common to the hooks, but the record that a class is opaque belongs to the hook
  // that made it.
  EXPECT_FALSE(main.isOpaqueClass(late));
  EXPECT_STREQ(hook_.getClassName(kQvFunctionHandle), "function_handle");
  EXPECT_EQ(hook_.registerClassName(":all:"), 0);
  EXPECT_EQ(hook_.registerClassName("object"), kQvObject);

  // The survivor was counted before the detach. Taking it away and adding one new object must
  // leave 1, whereas a survivor still counted would leave 2.
  hook_.arrayDestroyed(survivor.array());
  Value const fresh = tagged("HookSurvivor");
  EXPECT_EQ(hook_.getInstanceCount(qvGetTypeID(fresh.array())), 1u);
  EXPECT_EQ(hook_.getInstanceCount(1'000'000), 0u);
}

TEST_F(ObjectSystem, OnlyOldStyleAndComNamesIgnoreCase) {
  int const old = qvGetTypeID(tagged("HookOld").array());
  int const com = opaque("COM.HookThing");
  opaque("HookOpaque");
  opaque("com.");  // the prefix alone is no name of that system

  EXPECT_EQ(hook_.findClassID("hookold"), old);
  EXPECT_EQ(hook_.findClassID("COM.hookthing"), com);
  // The prefix "COM." has to match exactly, and only the rest of such a name ignores case. Opaque
  // and builtin names must match as a whole.
  for (char const* const name : {"com.HookThing", "hookopaque", "DOUBLE", "COM."}) {
    EXPECT_EQ(hook_.findClassID(name), 0) << name;
  }
  dispatcher_.set_exact_names(true);
  EXPECT_EQ(hook_.findClassID("hookold"), 0);
}

TEST_F(ObjectSystem, AnIdentifierServesOneKindOfClassUntilItIsCleared) {
  opaque("HookKind");
  EXPECT_THAT([&] { tagged("HookKind"); },
              Raises("VELKOR:dispatcher:InvalidObjtagReuse",
                     "Cannot redefine class 'HookKind' without a call to 'clear classes'."));
  // Dropping the opaque record frees the identifier for an old-style class.
  hook_.clearOpaqueClass("HookKind");
  Value const object = tagged("HookKind");

  // Neither call frees the identifier: the class still has an instance, and its record is not an
  // opaque one. It takes both the loss of the object and another freeUnusedOldStyleTypes() before
  // the name can change its kind.
  hook_.freeUnusedOldStyleTypes();
  hook_.clearOpaqueClass("HookKind");
  EXPECT_THAT([&] { opaque("HookKind"); }, Raises("VELKOR:dispatcher:InvalidObjtagReuse"));
  hook_.arrayDestroyed(object.array());
  hook_.freeUnusedOldStyleTypes();
  EXPECT_TRUE(hook_.isOpaqueClass(opaque("HookKind")));
}

TEST_F(ObjectSystem, InheritanceIsWalkedDepthFirstAndGoesWithARecord) {
  int const a = opaque("HookA");
  int const b = opaque("HookB");
  int const p = opaque("HookP", {"HookB"});
  int const q = opaque("HookQ", {"HookA"});
  int const c = opaque("HookC", {"HookP", "HookQ"});
  // HookC already reaches HookA through HookQ, so this link would close a circle. It has no
  // effect, as isa(a, c) shows.
  hook_.addSuperclassByName("HookA", "HookC");

  EXPECT_TRUE(hook_.isa(c, a));
  EXPECT_FALSE(hook_.isa(a, c));
  // The walk from HookC visits HookP, HookB, HookQ and HookA. Both candidates are two steps up,
  // but HookB is met first.
  EXPECT_EQ(hook_.findNearerClass(c, a, b), b);
  // Looks at direct superclasses only, ignores case here and answers with the spelling of the
  // class. HookA is an ancestor but no direct one, so it gives null.
  EXPECT_STREQ(hook_.findSuperclassName(c, "hookq"), "HookQ");
  EXPECT_EQ(hook_.findSuperclassName(c, "HookA"), nullptr);
  EXPECT_THAT(hook_.getSuperclasses(c), ElementsAre(p, q));

  // The links go on both sides: HookC loses a parent and HookB loses its subclass.
  hook_.clearOpaqueClass("HookP");
  EXPECT_THAT(hook_.getSuperclasses(c), ElementsAre(q));
  EXPECT_THAT(hook_.getSubclasses(b), IsEmpty());
  EXPECT_THAT(hook_.getSuperclasses(-1), IsEmpty());
}

TEST_F(ObjectSystem, PrecedenceIsRankedForBuiltinTypesAndDeclaredForOthers) {
  int const a = opaque("HookLow");
  int const b = opaque("HookHigh");
  EXPECT_TRUE(hook_.isInferior(kQvDouble, kQvSingle));
  EXPECT_TRUE(hook_.isSuperior(kQvCell, kQvInt8));
  // The integer types have no rank among themselves.
  EXPECT_FALSE(hook_.isInferior(kQvInt8, kQvUint8));
  EXPECT_TRUE(hook_.isInferior(kQvOpaque, a));

  // A class cannot be ranked against itself or a builtin type, nor against an order already
  // declared the other way. Declaring the same order twice is accepted.
  EXPECT_FALSE(hook_.setInferior(a, a));
  EXPECT_FALSE(hook_.setInferior(a, kQvDouble));
  EXPECT_TRUE(hook_.setInferior(a, b));
  EXPECT_TRUE(hook_.setInferior(a, b));
  EXPECT_FALSE(hook_.setSuperior(a, b));
  EXPECT_TRUE(hook_.isSuperior(b, a));
  // Without this the reverse order would be refused, as it was two lines above.
  hook_.forgetPrecedence(a);
  EXPECT_TRUE(hook_.setInferior(b, a));
}

TEST_F(ObjectSystem, TheDominantArgumentChoosesTheBuiltin) {
  Mfh_VELKOR_fn* const ofStruct = implement("pick", Mtypeidx_attributes::kAny, kQvStruct);
  Mfh_VELKOR_fn* const ofDouble = implement("pick", Mtypeidx_attributes::kAny);
  // Starts as found, so the false seen later must have been written by the lookup.
  droLookupFailure failure{true, 0, 0};
  auto const lookup = [&](std::vector<qvArray*> arguments) {
    return hook_.lookupBuiltinForArguments(indexOf("pick"), static_cast<int>(arguments.size()),
                                           arguments.data(), &failure);
  };
  Value const number = 1;
  Value const x = tagged("HookX");
  Value const y = tagged("HookY");
  Value const z = tagged("HookZ");

  EXPECT_EQ(lookup({Value(true).array(), number.array()}), ofDouble);
  // The old-style object outranks the double. Its class has no "pick" of its own, so the one for
  // struct serves it.
  EXPECT_EQ(lookup({number.array(), x.array()}), ofStruct);
  EXPECT_EQ(lookup({}), nullptr);
  // The cell outranks the double but has no "pick". The lookup does not fall back on the weaker
  // argument, and it reports the cell's class in `failure`.
  EXPECT_EQ(lookup({number.array(), Value::cell({}).array()}), nullptr);
  EXPECT_FALSE(failure.found);
  EXPECT_EQ(failure.classID, kQvCell);

  // Ranks x below y, y below z and z below x, so none of the three dominates the others.
  for (auto const& [low, high] : {std::pair{&x, &y}, {&y, &z}, {&z, &x}}) {
    hook_.setInferior(qvGetTypeID(low->array()), qvGetTypeID(high->array()));
  }
  EXPECT_THAT(
      [&] {
        lookup({x.array(), y.array(), z.array()});
      },
      Raises("VELKOR:dispatcher:precedence"));
}

TEST_F(ObjectSystem, AnImplementationServesTheAttributesBelowItsOwn) {
  Mfh_VELKOR_fn* const low = implement("f", bits(30, 24, 21));
  Mfh_VELKOR_fn* const high = implement("f", bits(31, 26, 22));
  // Has the same attributes as the one before it, which keeps serving: the table expects `high`
  // and never this one.
  implement("f", bits(31, 26, 22));
  Mfh_VELKOR_fn* const fallback = implement("f", Mtypeidx_attributes::kAny);

  // Each of the three bits is compared within its own group. Bit 22 is above the 21 of `low`, so
  // {30, 24, 22} goes to `high`; bit 27 is above the 26 of `high`, so {30, 27, 21} goes to the
  // fallback. The stray bit 0 is covered by neither.
  for (auto const& [attributes, expected] : std::vector<std::pair<std::uint32_t, Mfh_VELKOR_fn*>>{
           {bits(30, 24, 21), low},
           {0, low},
           {bits(30, 24, 22), high},
           {bits(31, 23, 21), high},
           {bits(30, 24, 21) | 1u << 26, high},
           {bits(30, 27, 21), fallback},
           {bits(30, 24, 21) | 1u, fallback},
           {Mtypeidx_attributes::kAny, fallback}}) {
    EXPECT_EQ(builtinFor("f", attributes), expected) << std::hex << attributes;
  }

  implement("g", bits(31, 23, 22));
  EXPECT_NE(builtinFor("g", bits(30, 23, 21)), nullptr);
  // Bit 29 is above 23 and "g" has no fallback, so nothing is found.
  EXPECT_EQ(builtinFor("g", bits(30, 29, 21)), nullptr);
}

TEST_F(ObjectSystem, ALateImplementationIsSeenOnlyAfterAnInvalidation) {
  droCallRecord const call{kQvDouble, kQvDouble, bits(30, 25, 21)};
  // Its middle bit, 23, is below the 25 of the call, so it does not serve, and both kinds of
  // lookup remember that they found nothing.
  implement("late", bits(30, 23, 21));
  EXPECT_EQ(hook_.lookupMethod(indexOf("late"), call, nullptr), nullptr);
  EXPECT_EQ(builtinFor("late", call.attributes), nullptr);

  Mfh_VELKOR_fn* const added = implement("late", call.attributes);
  EXPECT_EQ(hook_.lookupMethod(indexOf("late"), call, nullptr), nullptr);
  hook_.invalidateMethod(kQvDouble, indexOf("late"));
  EXPECT_EQ(hook_.lookupMethod(indexOf("late"), call, nullptr), added);
  // The invalidation reaches what lookupMethod() remembers, not what lookupBuiltinForClass() does.
  EXPECT_EQ(builtinFor("late", call.attributes), nullptr);
}

TEST_F(ObjectSystem, TheAccessorListsTheMethodsOfABuiltinType) {
  Mfh_VELKOR_fn* const implementation = implement("only", Mtypeidx_attributes::kAny);
  auto const accessor = zelo::BuiltinInfoAccessorI::create(&hook_);
  std::vector<int> functions;
  std::vector<Mfh_VELKOR_fn*> implementations;

  EXPECT_EQ(accessor->selectType("nothing", functions), nullptr);
  EXPECT_NE(accessor->selectType("double", functions), nullptr);
  EXPECT_THAT(functions, ElementsAre(indexOf("only")));
  accessor->getImplementations(indexOf("only"), implementations);
  // An absent function neither adds to the list nor clears it, so the one handle from the call
  // before remains.
  accessor->getImplementations(indexOf("absent"), implementations);
  EXPECT_THAT(implementations, ElementsAre(implementation));
}

}  // namespace
