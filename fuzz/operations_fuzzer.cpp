// Runs a series of operations on live objects: construct, set, listen, notify, add properties,
// link trees, concatenate, convert, delete, edit and clear classes, save and load, and let go of
// chains longer than destructions may nest. The callbacks of the listeners and the delete method
// of the class Live run further operations of the same series, on the object that called them
// among others, so that each operation also meets objects that are half made, half destroyed or
// of a class that has just changed. A delete method that runs twice for one object is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include <fuzz/support/attempt.hpp>
#include <fuzz/support/samples.hpp>
#include <fuzz/support/trace.hpp>
#include <standin/embedding/saving.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>

namespace zelo::fuzz {
namespace {

using standin::Value;
using standin::Values;

// The versions of the class that the series edits. The first is the one that a series starts
// and ends with.
constexpr char const* kLiveTexts[] = {
    R"(class Live < dynamicprops
      property Next [SetObservable, GetObservable]
      property Tag = 0
      event Poked
      method delete(obj))",
    R"(class Live < dynamicprops
      property Next [SetObservable, AbortSet]
      property Extra = 'extra'
      event Poked
      event Other
      method delete(obj))",
    R"(class Live < TreeNode & gxsetget
      property Next
      event Poked
      method delete(obj))",
    "class Live\nproperty Next\nproperty Tag = 1",
};

constexpr char const* kEvents[] = {
    "Poked", "Other", "ObjectBeingDestroyed", "PropertyAdded", "Changed", "ChildAdded", "Next"};
constexpr char const* kPropertyEvents[] = {"PreSet", "PostSet", "PreGet", "PostGet"};
constexpr char const* kJoins[] = {"horzcat", "vertcat", "cat"};
/// What reads all of an object: conversions, and findobj, which may match any property.
constexpr char const* kWholeReaders[] = {"struct",  "double",     "char",
                                         "logical", "fieldnames", "findobj"};
constexpr char const* kLinkClasses[] = {"Live", "Node"};
constexpr char const* kLinkProperties[] = {"Next", "Tag", "Extra"};

constexpr int kMaxDepth = 3;
constexpr std::size_t kMaxObjects = 24;
/// Destructions nest this deep, and then wait in a queue.
constexpr std::size_t kNestingBound = 100;
constexpr int kMaxChains = 2;

class Series {
 public:
  Series(Choices& choices, Samples& samples)
      : choices_(choices), samples_(samples), host_(sampleHost()) {}

  void run() {
    while (!choices_.exhausted() && steps_ < 64) step();
  }

  /// What a callback or a delete method does: a step or two, with `source` among the objects.
  void reenter(Value const& source) {
    if (depth_ >= kMaxDepth) return;
    ScopedValue const deeper(depth_, depth_ + 1);
    keep(source);
    for (std::size_t left = 1 + choices_.below(2); left > 0; --left) step();
  }

  /// What the delete method of Live does first. Its one run for an object comes before that
  /// object's end is over.
  void noteDeleteMethod(Value const& live) {
    std::erase_if(ending_, [](Value const& ending) {
      return omGetArrayElement(ending.array(), 0)->isDestroyed();
    });
    ZELInterface const* const object = omGetArrayElement(live.array(), 0).get();
    for (Value const& ending : ending_) {
      if (omGetArrayElement(ending.array(), 0).get() != object) continue;
      std::cerr << "A delete method ran twice for one object.\n";
      std::abort();
    }
    ending_.push_back(live);
  }

 private:
  /// A copy, since a callback may add to the objects while this is in use.
  Value some() {
    if (objects_.empty()) objects_.push_back(samples_.objects());
    return choices_.among(objects_);
  }

  void keep(Value const& value) {
    if (objects_.size() < kMaxObjects) objects_.push_back(value);
  }

  Value callback() {
    return host_.function([](Value source) {
      if (current) current->reenter(source);
    });
  }

  void step() {
    ++steps_;
    // The later moves have the highest bytes, so that an input of the earlier ones keeps its
    // meaning once its bytes for them are lowered by 16.
    std::uint8_t const choice = choices_.byte();
    std::size_t const way = choice < 240 ? choice % 16 : 16 + choice % 2;
    trace(std::string(2 * depth_, ' '), "step", way);
    attempt([&] { act(way); });
  }

  // Each choice is made in its own statement, so that an input means the same with any compiler.
  void act(std::size_t way) {
    bool const isOnAnObject = (way >= 2 && way <= 9) || way == 13 || way == 14 || way == 16;
    Value const object = isOnAnObject ? some() : Value();
    switch (way) {
      case 0:
        return keep(host_.call("Live"));
      case 1:
        return keep(samples_.objects());
      case 2: {
        std::string const name = samples_.name();
        return Value(object).set(name, samples_.any());
      }
      case 3: {
        char const* const event = choices_.among(kEvents);
        return listen(host_.value("addlistener", object, event, callback()));
      }
      case 4: {
        std::string const name = samples_.name();
        char const* const event = choices_.among(kPropertyEvents);
        return listen(host_.value("addlistener", object, name, event, callback()));
      }
      case 5:
        return void(host_.call("notify", object, choices_.among(kEvents)));
      case 6:
        return keep(host_.value("addprop", object, samples_.name()));
      case 7:
        return void(host_.call("addChildren", object, some()));
      case 8: {
        char const* const join = choices_.among(kJoins);
        return keep(host_.value(join, object, some()));
      }
      case 9:
        return void(host_.call("delete", object));
      case 10:
        return host_.writeClass("Live", choices_.among(kLiveTexts));
      case 11:
        return host_.clearClasses();
      case 12:
        for (Value const& value : standin::decode(standin::encode({some(), some()}))) keep(value);
        return;
      case 13:
        return void(object.get(samples_.name()));
      case 14:
        return void(host_.display(object));
      case 15:
        return drop();
      case 16:
        return keep(host_.value(choices_.among(kWholeReaders), object));
      default:
        return chain();
    }
  }

  /// Links a chain that is longer than destructions nest, with a ring or a side link in it as the
  /// choices say. Its first link is kept, and may let go of the rest at once.
  void chain() {
    // Each link's delete method calls back, so only the series itself makes chains, and few.
    if (depth_ > 0 || chains_ == kMaxChains) return;
    ++chains_;
    char const* const linkClass = choices_.among(kLinkClasses);
    std::size_t const length = kNestingBound + choices_.below(12);
    Values links{host_.value(linkClass)};
    while (links.size() < length) {
      Value const link = host_.value(linkClass);
      Value(links.back()).set("Next", link);
      links.push_back(link);
    }
    for (std::size_t left = choices_.below(4); left > 0; --left) {
      bool const toNewLink = choices_.flag();
      if (toNewLink) links.push_back(host_.value(linkClass));
      Value const& target = toNewLink ? links.back() : choices_.among(links);
      Value from = choices_.among(links);
      from.set(choices_.among(kLinkProperties), target);
    }
    keep(links.front());
    bool const letGo = choices_.flag();
    trace("chain of", links.size(), linkClass, letGo ? "let go" : "kept");
    Value first = links.front();
    links.clear();
    if (letGo) first.set("Next", Value::empty());
  }

  /// A listener lives as long as its source, which may be shared with later runs, such as a
  /// class's meta-object: so the run deletes the listeners that it made.
  void listen(Value const& listener) {
    listeners_.push_back(listener);
    keep(listener);
  }

 public:
  ~Series() {
    for (Value const& listener : listeners_) attempt([&] { host_.call("delete", listener); });
  }

 private:
  /// Dropping a reference may free a group of objects, whose delete methods add to the objects:
  /// so the reference goes only once the vector is whole again.
  void drop() {
    if (objects_.empty()) return;
    auto const place =
        objects_.begin() + static_cast<std::ptrdiff_t>(choices_.below(objects_.size()));
    Value const dropped = std::move(*place);
    objects_.erase(place);
  }

 public:
  static inline Series* current = nullptr;

 private:
  Choices& choices_;
  Samples& samples_;
  standin::Host& host_;
  Values objects_;
  Values listeners_;
  Values ending_;  ///< Objects whose delete method has run, while their end is under way.
  int depth_ = 0;
  int steps_ = 0;
  int chains_ = 0;
};

void bindLive() {
  standin::Host& host = sampleHost();
  host.writeClass("Live", kLiveTexts[0]);
  host.bind("Live.delete", [](Value live) {
    if (!Series::current) return;
    Series::current->noteDeleteMethod(live);
    Series::current->reenter(live);
  });
}

void run(Choices& choices) {
  // The samples go before the classes are cleared: an instance that they hold would keep its class
  // and its superclasses, so that the next run met them as this one left them.
  {
    Samples samples(choices);
    Series series(choices, samples);
    ScopedValue const running(Series::current, &series);
    series.run();
  }
  // The next run starts from the first version, with nothing left of this one's classes.
  standin::Host& host = sampleHost();
  attempt([&] {
    host.writeClass("Live", kLiveTexts[0]);
    host.clearClasses();
  });
}

}  // namespace
}  // namespace zelo::fuzz

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  static bool const bound = (zelo::fuzz::bindLive(), true);
  static_cast<void>(bound);
  zelo::fuzz::runWithoutLeftovers(zelo::fuzz::run, zelo::fuzz::Choices(data, size));
  return 0;
}
