#include <cstdlib>
#include <iostream>
#include <limits>
#include <utility>

#include <fuzz/support/attempt.hpp>
#include <fuzz/support/samples.hpp>
#include <fuzz/support/trace.hpp>
#include <zelo/core/scope.hpp>

namespace zelo::fuzz {
namespace {

using standin::Value;
using standin::Values;

constexpr int kMaxDepth = 8;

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

Value Samples::objects() {
  return nested([&] {
    std::size_t const way = choices_.below(8);
    if (way < 4 || made_.empty()) return newObject();
    Value known = choices_.among(made_);
    if (way == 6) return host_.value("horzcat", known, objects());
    if (way == 7) return host_.value("vertcat", known, objects());
    return known;
  });
}

Value Samples::newObject() {
  SampleKind const& kind = choices_.among(sampleKinds());
  trace(indent(), kind.expression);
  Value object = host_.evaluate(kind.expression);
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

  // What is made once and kept, such as a class, makes only the first of two runs grow.
  for (int round = 0; round < 2; ++round) {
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
