#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <utility>

#include <fuzz/support/attempt.hpp>
#include <fuzz/support/samples.hpp>
#include <fuzz/support/trace.hpp>
#include <standin/embedding/saving.hpp>
#include <zelo/core/scope.hpp>

namespace zelo::fuzz {
namespace {

using standin::Value;
using standin::Values;

constexpr int kMaxDepth = 8;
/// User code that meddles runs the walks that run user code again, this deep at the most.
constexpr int kMaxMeddling = 2;
/// A byte at or above this picks one of the later ways, so that an input of the earlier ones keeps
/// its meaning once its bytes for them are lowered by 16.
constexpr std::uint8_t kLaterWays = 240;

/// Long enough that a walk which recurses by the length, or walks its tail again at each link,
/// shows it; short enough that a run with a sound walk stays quick. Building a chain of value
/// objects copies the tail at each link, as a value's write does, so that chain stays shorter than
/// the time limit allows its square to be under the sanitizers.
constexpr std::size_t kChainLengths[] = {2, 30, 300};
constexpr std::size_t kTwiceHeldSizes[] = {2, 30, 300};

// clang-format off
constexpr char const* kNames[] = {
    // Properties, and what may be taken for one.
    "Next", "Name", "Tag", "Fixed", "Secret", "Scratch", "Extra", "Small", "Big", "Flag", "Who",
    "Letter", "Row", "List", "Peer", "Callback", "N", "ne", "TAG", "", ".", "Node.Secret",
    "Bag.Next", "double.Data", "int32.Data", "logical.Data", "function_handle.Data", "Data",
    "GetAccess", "SetAccess", "GetMethod", "SetMethod", "Dependent", "Constant", "Transient",
    "Hidden", "Abstract", "AbortSet", "SetObservable", "DefaultValue", "DynamicName_",
    "DynamicValue_", "DynamicType_", "Source", "Object", "EventName", "Enabled", "AffectedObject",
    // Classes and packages.
    "Node", "SubNode", "Point", "Holder", "Money", "Count", "Level", "Switch", "Side", "Box", "Echo",
    "Built", "Bag", "Touchy", "Twig", "Root", "Left", "Right", "Broken", "Typed", "old", "pkg",
    "meta", "event", "handle", "dynamicprops", "gxsetget", "HeterogeneousHandle", "TreeNode",
    "PartialPropNameFilter", "FileWrapper__", "JavaVisible", "function_handle_workspace",
    "meta.class", "meta.property", "meta.DynamicProperty", "event.listener", "event.proplistener",
    "event.EventData", "event.PropertyEvent", "event.ChildEvent", "double", "int32", "logical",
    "char", "cell", "struct", "function_handle",
    // Types, members, events, methods and patterns.
    "any", "string", "VELKOR array", "double scalar", "int8 scalar", "MemberAccess", "A", "B", "On",
    "private", "none", "Changed", "ObjectBeingDestroyed", "delete", "get", "^n.*e$", "(", "%s%n"};
// clang-format on

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kNumbers[] = {0,   1,          2,     3,         -1,         0.5,
                               300, 0xDD000000, 1e300, kInfinity, -kInfinity, kNaN};

constexpr qvClassID kNumberClasses[] = {kQvDouble, kQvLogical, kQvChar,   kQvSingle, kQvInt8,
                                        kQvUint8,  kQvInt32,   kQvUint32, kQvUint64};

constexpr char const* kDynamicAttributes[] = {"GetAccess", "SetAccess", "GetMethod", "SetMethod",
                                              "Transient", "Hidden",    "Dependent", "AbortSet"};

}  // namespace

template <class Make>
Value Samples::nested(Make make) {
  Value value = Value::empty();
  if (depth_ < kMaxDepth && valuesLeft_-- > 0) {
    ScopedValue const deeper(depth_, depth_ + 1);
    attempt([&] { value = make(); });
    trace(indent(), "=", value);
  }
  return value;
}

std::string Samples::name() {
  std::size_t const index = choices_.byte();
  return index < 240 ? kNames[index % std::size(kNames)] : choices_.text(12);
}

Value Samples::make(bool isPlain) {
  return nested([&]() -> Value {
    switch (choices_.below(isPlain ? 6 : 10)) {
      case 0:
        return number();
      case 1:
        return name();
      case 2:
        return choices_.flag();
      case 3:
        return numbers();
      case 4:
        return container(kQvCell, isPlain);
      case 5:
        return container(kQvStruct, isPlain);
      case 6:
        return function();
      default:
        return objects();
    }
  });
}

double Samples::number() { return choices_.among(kNumbers); }

std::vector<std::size_t> Samples::shape() {
  static std::vector<std::size_t> const shapes[] = {{1, 1}, {1, 2}, {2, 1}, {1, 3},    {2, 2},
                                                    {0, 0}, {1, 0}, {0, 2}, {1, 1, 2}, {6, 1}};
  return choices_.among(shapes);
}

Value Samples::numbers() {
  std::vector<std::size_t> const size = shape();
  qvClassID const classID = choices_.among(kNumberClasses);
  bool const isComplex = classID >= kQvDouble && choices_.below(8) == 7;
  Value value = Value::adopt(qvCreateNumericArray_730(size.size(), size.data(), classID,
                                                      isComplex ? kQvComplex : kQvReal));
  for (std::size_t i = 0; i < value.count() * qvGetElementSize(value.array()); ++i) {
    qvGetData<std::uint8_t>(value.array())[i] =
        classID == kQvLogical ? choices_.flag() : choices_.byte();
  }
  return value;
}

Value Samples::container(qvClassID classID, bool isPlain) {
  std::vector<std::size_t> const size = shape();
  Value value = Value::adopt(qvCreateNumericArray_730(size.size(), size.data(), classID));
  std::size_t slots = value.count();
  if (classID == kQvStruct) {
    for (std::size_t left = choices_.below(4); left > 0; --left) {
      qvAddField(value.array(), name().c_str());
    }
    slots *= qvGetNumberOfFields(value.array());
  }
  for (std::size_t slot = 0; slot < slots; ++slot) {
    if (choices_.below(8) != 7) qvSetCell_730(value.array(), slot, make(isPlain).release());
  }
  return value;
}

Value Samples::function() {
  standin::Host& host = host_;
  switch (choices_.below(7)) {
    case 0:
      return host.handleTo("isempty");
    case 1: {
      // A cycle through what a handle has captured is the host's, and is never collected.
      ScopedValue const strangersOnly(made_, Values());
      return host.handleTo("isequal", {any()});
    }
    case 2:
      return host.handleTo(name());
    case 3:
      return host.function([answer = plain()] { return answer; });
    case 4:
      return host.function([&host](Value object) { return host.call("delete", object), true; });
    case 5:
      return host.function([&host, name = name()](Value object) {
        return host.call("delete", host.value("findprop", object, name)), true;
      });
    default:
      return host.function(
          [name = name(), value = plain()](Value object) { return object.set(name, value), true; });
  }
}

Samples::Samples(Choices& choices)
    : choices_(choices), host_(sampleHost()), outer_(std::exchange(current_, this)) {}

Samples::~Samples() { current_ = outer_; }

Value Samples::objects() {
  return nested([&] {
    std::uint8_t const choice = choices_.byte();
    std::size_t const way = choice < kLaterWays ? choice % 8 : 8 + choice % 2;
    if (way == 8) return valueChain();
    if (way == 9) return twiceHeld();
    if (way < 4 || made_.empty()) return newObject();
    Value known = choices_.among(made_);
    if (way == 6) return host_.value("horzcat", known, objects());
    if (way == 7) return host_.value("vertcat", known, objects());
    return known;
  });
}

Value Samples::newObject() {
  std::uint8_t const choice = choices_.byte();
  std::vector<SampleKind> const& kinds = choice < kLaterWays ? sampleKinds() : meddlingKinds();
  SampleKind const& kind = kinds[choice % kinds.size()];
  trace(indent(), kind.expression);
  Value object = host_.evaluate(kind.expression);
  if (&kinds == &meddlingKinds() && object.isa("handle") && choices_.flag()) listenToEnd(object);
  // The others may be shared with later runs, which must find them as they were.
  if (kind.properties.empty()) return made_.emplace_back(object);

  std::size_t const place = made_.size();
  made_.push_back(object);
  for (std::size_t left = choices_.below(5); left > 0; --left) {
    attempt([&] {
      std::size_t const step = choices_.below(16);
      if (step < 10) {
        char const* const property = choices_.among(kind.properties);
        trace(indent(), "set", property);
        object.set(property, any());
      } else if (step < 13) {
        addDynamicProperty(object);
      } else {
        trace(indent(), step < 15 ? "addChildren" : "delete");
        step < 15 ? host_.call("addChildren", object, objects()) : host_.call("delete", object);
      }
    });
  }
  return made_[place] = object;
}

/// Value objects, each holding the next as it is, in a cell or in a struct: so that each write and
/// read of a link copies the links behind it.
Value Samples::valueChain() {
  std::size_t const length = choices_.among(kChainLengths);
  std::size_t const holding = choices_.below(3);
  trace(indent(), "value chain of", length, "held", holding);
  Value chain = host_.value("Vlink");
  for (std::size_t i = 1; i < length; ++i) {
    Value link = host_.value("Vlink");
    link.set("Next", holding == 0   ? chain
                     : holding == 1 ? Value::cell({chain})
                                    : Value::structure({{"f", chain}}));
    chain = std::move(link);
  }
  return made_.emplace_back(chain);
}

/// Handles each of which holds the one made before it twice, through two properties.
Value Samples::twiceHeld() {
  std::size_t const size = choices_.among(kTwiceHeldSizes);
  trace(indent(), "twice held", size);
  Value below = Value::empty();
  for (std::size_t i = 0; i < size; ++i) {
    Value node = host_.value("Hooky");
    node.set("Next", below);
    node.set("Other", below);
    below = std::move(node);
  }
  return made_.emplace_back(below);
}

/// A listener whose callback meddles as the object ends, from inside whatever end or walk ends it.
void Samples::listenToEnd(Value const& object) {
  trace(indent(), "listen to its end");
  host_.call("addlistener", object, "ObjectBeingDestroyed",
             host_.function([](Value source, Value) { meddle(source); }));
}

void Samples::meddle(Value const& object) {
  if (current_) current_->meddleWith(object);
}

void Samples::meddleWith(Value const& object) {
  if (meddling_ == kMaxMeddling || meddlesLeft_ == 0) return;
  --meddlesLeft_;
  ScopedValue const deeper(meddling_, meddling_ + 1);
  std::size_t const way = choices_.below(10);
  trace(indent(), "meddle", way);
  attempt([&] {
    switch (way) {
      case 0:
        return;
      case 1:
        return void(host_.call("delete", reachableFrom(object)));
      case 2: {
        Value target = reachableFrom(object);
        return target.set("Next", choices_.flag() ? reachableFrom(object) : Value::empty());
      }
      case 3: {
        bool const isParent = choices_.flag();
        Value const other = reachableFrom(object);
        return void(isParent ? host_.call("addChildren", object, other)
                             : host_.call("addChildren", other, object));
      }
      case 4:
        return void(host_.call("addprop", object, name()));
      case 5:
        return void(standin::decode(standin::encode({object})));
      case 6:
        return void(host_.call("isequal", object, reachableFrom(object)));
      case 7:
        return host_.clearClasses();
      case 8: {
        // A value object's copy, changed: its links are copied as the write makes them.
        Value copy = reachableFrom(object);
        return copy.set("Next", object);
      }
      default:
        return void(host_.display(reachableFrom(object)));
    }
  });
}

/// The object itself, what it holds in Next, or an object made before.
Value Samples::reachableFrom(Value const& object) {
  switch (choices_.below(3)) {
    case 0:
      return object;
    case 1:
      return object.get("Next");
    default:
      return made_.empty() ? object : Value(choices_.among(made_));
  }
}

void Samples::addDynamicProperty(Value& object) {
  std::string const propertyName = name();
  trace(indent(), "addprop", propertyName);
  Value property = host_.value("addprop", object, propertyName);
  made_.push_back(property);
  object.set(propertyName, any());
  while (choices_.flag()) {
    char const* const attribute = choices_.among(kDynamicAttributes);
    trace(indent(), "set", attribute);
    property.set(attribute, any());
  }
}

void runWithoutLeftovers(void (*run)(Choices&), Choices const& input) {
  standin::Host& host = sampleHost();
  auto const census = [&] {
    double const objects = host.queryFeature("zelocount").scalar();
    return std::pair(objects, standin::liveArrayCount());
  };
  std::size_t const contexts = standin::openContextCount();

  // What is made once and kept, such as a class, makes only the first round grow. But a run that
  // clears the classes ends what the round before it left loaded, which the first round did not
  // find: the first class to end with its member lists (meta.PropertyList and the like) is the
  // first end of such lists, and their own built-in classes then make their meta-objects, once
  // and for good. So the second round may grow too; a leak grows the third as well.
  for (int round = 0; round < 3; ++round) {
    restoreSampleClasses();
    auto const [objectsBefore, arraysBefore] = census();
    Choices choices = input;
    run(choices);
    host.takeOutput();
    host.takeWarnings();
    auto const [objects, arrays] = census();
    trace("objects", objectsBefore, "->", objects, "arrays", arraysBefore, "->", arrays);
    if (standin::openContextCount() != contexts) break;
    if (objects <= objectsBefore && arrays <= arraysBefore) return;
  }
  std::cerr << "The run left objects, arrays or contexts behind.\n";
  std::abort();
}

}  // namespace zelo::fuzz
