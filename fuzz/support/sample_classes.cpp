/*
 * Builds the one host of the process and lists the expressions that make sample objects in it.
 * Classes are written as text and method bodies bound as lambdas; one more class, Typed, is
 * defined natively and has to be restored once a run has cleared it. `Samples` picks a kind,
 * evaluates its expression and sets properties listed with it, which may run the bodies. Those of
 * Hooky and Vlink hand control back to the current `Samples`, which reads on in its input to
 * decide what to do to the object.
 */
#include <optional>
#include <utility>

#include <fuzz/support/samples.hpp>
#include <standin/drosk/handle_value.hpp>
#include <tests/support/native_class.hpp>

namespace zelo::fuzz {
namespace {

using standin::Value;

// Bodies are bound in bindBodies by class and method name, so a method renamed here has to be
// renamed there. Hooky and Vlink both need Next, which meddling reads and writes by name.
constexpr std::pair<char const*, char const*> kClassFiles[] = {
    {"Node", R"(class Node < gxsetget
      property Next [SetObservable, GetObservable, AbortSet]
      property Name = 'node'
      property Tag = 0
      property Fixed [Constant] = 1
      property Secret [GetAccess=private, SetAccess=private] = 2
      property Scratch [Transient]
      event Changed)"},
    {"SubNode", "class SubNode < Node\nproperty Secret = {1, 'two'}"},
    {"pkg.Point", "class Point\nproperty Next\nproperty Tag = 0"},
    {"Holder", "class Holder\nproperty Next = pkg.Point()\nproperty Tag = Level.A"},
    {"Money", R"(class Money < double
      property Tag
      method obj = Money(varargin)
      super double(varargin))"},
    {"Count", "class Count < int32\nmethod obj = Count(varargin)\nsuper int32(varargin)"},
    {"Level", "class Level [Enumeration] < int32\nenum A(1)\nenum B(2)"},
    {"Switch", "class Switch [Enumeration] < logical\nenum Off(false)\nenum On(true)"},
    {"Side", "class Side [Enumeration]\nenum A\nenum B"},
    {"Box", R"(class Box < gxsetget
      property Next
      method s = saveobj(obj)
      method obj = loadobj(s) [Static])"},
    {"Echo", "class Echo\nproperty Next\nmethod obj = loadobj(obj) [Static]"},
    {"Built", R"(class Built [ConstructOnLoad] < dynamicprops
      property Next
      method obj = Built(varargin))"},
    {"Bag", "class Bag < dynamicprops & gxsetget\nproperty Next"},
    {"Touchy", R"(class Touchy < gxsetget & PartialPropNameFilter
      property Next
      property Name
      property Tag [Dependent]
      method set.Next(obj, value)
      method value = get.Tag(obj)
      method name = filterAmbiguousPropName(obj, name))"},
    {"Twig", "class Twig < TreeNode & gxsetget\nproperty Next\nproperty Name"},
    {"Root", R"(class Root < HeterogeneousHandle & gxsetget
      property Next
      method obj = getDefaultObject() [Static])"},
    {"Left", "class Left < Root\nproperty Name"},
    {"Right", "class Right < Root & dynamicprops\nproperty Tag"},
    {"Abstract", "class Abstract < handle\ndeclare run(obj) [Abstract]"},
    // Their user code meddles with what it can reach, in the middle of the walk that runs it.
    {"Hooky", R"(class Hooky < TreeNode & dynamicprops
      property Next
      property Other
      property Probe = 0
      method value = get.Probe(obj)
      method set.Other(obj, value)
      method s = saveobj(obj)
      method obj = loadobj(s) [Static]
      method delete(obj))"},
    {"Vlink", R"(class Vlink
      property Next
      property Watch = 0
      method value = get.Watch(obj))"},
    {"Broken", "class Broken < Missing"},
};

// sampleKinds takes its names for Typed from here, so a property added to this table is also set
// by the runs.
constexpr std::pair<char const*, char const*> kTypedProperties[] = {
    {"Next", "any"},          {"Name", "string"},        {"Tag", "double scalar"},
    {"Small", "int8 scalar"}, {"Big", "uint64 scalar"},  {"Flag", "logical scalar"},
    {"Who", "MemberAccess"},  {"Letter", "char scalar"}, {"Row", "single vector"},
    {"List", "cell"},         {"Peer", "handle"},        {"Callback", "function_handle"}};

/// Drops what the handle had captured, once that is loaded: it may be the handle's own holder, and
/// the stand-in does not show zelo such a cycle.
qvArray* loadHandleWithoutCaptures(qvArray const* saved) {
  Value const name = Value::share(saved ? qvGetField_730(saved, 0, "function") : nullptr);
  Value const bare = Value::structure({{"function", name}, {"captured", Value::cell({})}});
  return standin::namedHandleCodec().fromSavedStruct(bare.array());
}

class SampleHost : public standin::Host {
 public:
  SampleHost() {
    setFeature("TreeConnect", 1);
    for (auto const& [name, text] : kClassFiles) writeClass(name, text);
    defineTypedIfCleared();
    bindBodies();
    standin::setFunctionHandleCodec(
        {standin::namedHandleCodec().toSavedStruct, loadHandleWithoutCaptures});
  }

  /// A native class is gone once a run has cleared the classes, as a file's class would be, but
  /// no file brings it back: so each run defines it again, and finds what the last one found.
  void defineTypedIfCleared() {
    // Does not hold on the first call, when nothing is defined yet, nor after the classes were
    // cleared, when the definition is still held but the lookup no longer finds it.
    if (typed_ && ZELClass::getClass(typed_->name())) return;
    typed_.reset();
    test::NativeClass& typed = typed_.emplace("Typed");
    typed.superclass("gxsetget");
    for (auto const& [name, type] : kTypedProperties) typed.property(name, type);
    typed.info().setConnectivity(ZELConnectivity::Tree);
    // With truncation and any case allowed, `ne` can stand for Next and `TAG` for Tag, while `N`
    // fits both Next and Name.
    typed.info().setPropertyTruncationAllowed(true);
    typed.info().setPropertiesCaseInsensitive(true);
  }

 private:
  void bindBodies() {
    bind("Box.saveobj", [](Value box) { return Value::structure({{"Next", box.get("Next")}}); });
    bind("Box.loadobj", [this](Value saved) {
      Value box = call("Box");
      box.set("Next", saved.get("Next"));
      return box;
    });
    bind("Built.Built", [this](Value built) { call("addprop", built, "Extra"); });
    bind("Root.getDefaultObject", [this] { return call("Left"); });

    bind("Touchy.set.Next", [this](Value touchy, Value next) {
      // The value picks the outcome: a logical deletes the object inside its own setter, a text is
      // refused with an error, and anything else is stored.
      if (qvIsLogical(next.array())) return void(call("delete", touchy));
      if (qvIsChar(next.array())) standin::raiseError("fuzz:refused", "No texts.");
      touchy.set("Next", next);
    });
    bind("Touchy.get.Tag", [this](Value touchy) {
      // Read before the delete, so that there is still a value to return once the object is gone.
      Value name = touchy.get("Name");
      if (qvIsLogical(name.array())) call("delete", touchy);
      return name;
    });
    // Goes through get.Tag, so the answer is whatever Name holds, text or not, and merely asking
    // can delete the object.
    bind("Touchy.filterAmbiguousPropName", [](Value touchy) { return touchy.get("Tag"); });

    bind("Hooky.get.Probe", [](Value hooky) {
      // A user error raised by the meddling ends in there, so the getter still answers 0.
      Samples::meddle(hooky);
      return Value(0.0);
    });
    bind("Hooky.set.Other", [](Value hooky, Value other) {
      // Comes before the write, which may therefore meet an object that has just been deleted.
      Samples::meddle(hooky);
      hooky.set("Other", other);
    });
    bind("Hooky.saveobj", [](Value hooky) {
      Samples::meddle(hooky);
      return hooky;
    });
    bind("Hooky.loadobj", [](Value hooky) {
      Samples::meddle(hooky);
      return hooky;
    });
    bind("Hooky.delete", [](Value hooky) { Samples::meddle(hooky); });
    bind("Vlink.get.Watch", [](Value link) {
      Samples::meddle(link);
      return Value(0.0);
    });

    folder().writeFunction("@old/old", [this](Value next) {
      return value("class", Value::structure({{"Next", next}}), "old");
    });
  }

  std::optional<test::NativeClass> typed_;
};

std::vector<char const*> typedPropertyNames() {
  std::vector<char const*> names;
  for (auto const& property : kTypedProperties) names.push_back(property.first);
  return names;
}

}  // namespace

standin::Host& sampleHost() {
  static SampleHost host;
  return host;
}

void restoreSampleClasses() { static_cast<SampleHost&>(sampleHost()).defineTypedIfCleared(); }

std::vector<SampleKind> const& sampleKinds() {
  // A byte modulo the number of kinds picks one, so 30 picks Twig() among these 26, and a kind
  // added or moved changes what existing inputs mean. With an empty property list, newObject also
  // skips the steps that add children to the object or delete it.
  static std::vector<SampleKind> const kinds = {
      {"Node()", {"Next", "Name", "Tag"}},
      {"SubNode()", {"Next", "Secret"}},
      {"Typed()", typedPropertyNames()},
      {"Bag()", {"Next"}},
      {"Twig()", {"Next", "Name"}},
      {"Left()", {"Next", "Name"}},
      {"Right()", {"Next", "Tag"}},
      {"Touchy()", {"Next", "Name"}},
      {"Box()", {"Next"}},
      {"Built()", {"Next", "Extra"}},
      {"pkg.Point()", {"Next", "Tag"}},
      {"Holder()", {"Next", "Tag"}},
      {"Echo()", {"Next"}},
      {"Money([1 2; 3 4])", {"Tag"}},
      {"Count([5 6 7])", {}},
      {"Level.A", {}},
      {"horzcat(Level.B, Level.A, Level.B)", {}},
      {"Switch.On", {}},
      {"vertcat(Side.A, Side.B)", {}},
      {"Node.empty(0, 3)", {}},
      {"Root.empty()", {}},
      {"Level.empty()", {}},
      {"old(Node())", {}},
      {"?Node", {}},
      {"findprop(Node(), 'Tag')", {}},
      {"addlistener(Node(), 'Changed', @disp)", {"Enabled", "Recursive"}},
  };
  return kinds;
}

std::vector<SampleKind> const& meddlingKinds() {
  // Has to be the same object at each call: newObject compares its address to tell which list it
  // chose from. Bytes from 240 up choose here, 240 giving Hooky() and 241 Vlink().
  static std::vector<SampleKind> const kinds = {
      {"Hooky()", {"Next", "Other", "Probe"}},
      {"Vlink()", {"Next", "Watch"}},
  };
  return kinds;
}

}  // namespace zelo::fuzz
