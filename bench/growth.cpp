// How the time for each item grows with the number of items. Every benchmark here is run at two
// sizes (the comparison of graphs at four depths) and reports, besides the time of the whole job,
// the time per item ("per_item"); a job that scales well takes about as long per item at the larger
// size as at the smaller one. What a job needs before it starts is made outside the timed region.
//
// Saving, loading, findobj, concatenation and addlistener go the host's road; the collector, the
// class table and listeners are driven through the native interface.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <standin/qv/control.hpp>
#include <standin/sendra/control.hpp>
#include <tests/support/native_class.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/objects/ref_manager.hpp>

namespace zelo {
namespace {

using standin::Value;
using standin::Values;

/// Reports the time for each of the `items` that one iteration handles.
void perItem(benchmark::State& state, std::int64_t items) {
  state.SetItemsProcessed(state.iterations() * items);
  state.counters["per_item"] =
      benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

/// Runs `prepare` and `finish` of each iteration outside the timed region.
template <class Prepare, class Job, class Finish>
void timeOnly(benchmark::State& state, Prepare prepare, Job job, Finish finish) {
  for (auto _ : state) {
    state.PauseTiming();
    prepare();
    state.ResumeTiming();
    job();
    state.PauseTiming();
    finish();
    if (state.error_occurred()) break;
    state.ResumeTiming();
  }
}

int liveObjects() {
  qvArray* count = nullptr;
  standin::queryFeature("zelocount", 1, &count, 0, nullptr);
  return qvGetScalarInt(standin::ArrayPtr(count).get());
}

// The host's road

struct ItemHost : standin::Host {
  ItemHost() {
    writeClass("GrowthItem", "class GrowthItem < handle\nproperty Tag = 0\nevent Poked");
    writeClass("GrowthShape",
               "class GrowthShape < HeterogeneousHandle\nproperty Tag = 0\n"
               "method obj = getDefaultObject() [Static]");
    writeClass("GrowthLinked", "class GrowthLinked < handle\nproperty Next");
    writeClass("GrowthValueLink", "class GrowthValueLink\nproperty Next");
    writeClass("GrowthHooked",
               "class GrowthHooked < handle\nproperty Next\nmethod o = loadobj(s) [Static]");
    bind("GrowthHooked.loadobj", [](Value s) { return s; });
    writeClass("GrowthTwice",
               "class GrowthTwice < handle\nproperty Left\nproperty Right\nproperty Tag = 0");
    writeClass("GrowthSquare", "class GrowthSquare < GrowthShape");
    writeClass("GrowthCircle", "class GrowthCircle < GrowthShape");
    value("GrowthItem");
  }

  /// A row of `count` objects, of which the last has the tag -1.
  Values items(std::int64_t count) {
    Values items;
    items.reserve(count);
    for (std::int64_t i = 0; i < count; ++i) {
      items.push_back(value("GrowthItem"));
      items.back().set("Tag", i + 1 == count ? -1.0 : static_cast<double>(i));
    }
    return items;
  }

  Value row(std::int64_t count) { return value("horzcat", items(count)); }

  Value chain(std::int64_t length) { return linked(length, "GrowthLinked"); }
  /// A chain whose last object holds the first.
  Value ring(std::int64_t length) { return linked(length, "GrowthLinked", true); }
  /// A chain whose every object has a load hook, which runs only once all that it reaches is
  /// loaded.
  Value hookedChain(std::int64_t length) { return linked(length, "GrowthHooked"); }

  /// Objects that each hold the next; made from the first on, which keeps each step short.
  Value linked(std::int64_t length, char const* className, bool isRing = false) {
    Value const first = value(className);
    Value last = first;
    for (std::int64_t i = 1; i < length; ++i) {
      Value next = value(className);
      last.set("Next", next);
      last = std::move(next);
    }
    last.set("Next", isRing ? first : Value::empty());
    return first;
  }

  /// Value objects from the tail on, each held by the one before it as `hold` makes it: directly,
  /// in a cell or in a struct. Each store copies the list behind it, so this takes time in the
  /// square of the length.
  template <class Hold>
  Value values(std::int64_t length, Hold hold) {
    Value head = Value::empty();
    for (std::int64_t i = 0; i < length; ++i) {
      Value link = value("GrowthValueLink");
      link.set("Next", i == 0 ? Value::empty() : hold(head));
      head = std::move(link);
    }
    return head;
  }

  /// `depth` objects, each of which holds the next twice, as Left and Right: one way down through
  /// the objects, but twice as many ways to the next level as to this one.
  Value twice(std::int64_t depth) {
    Value next = Value::empty();
    for (std::int64_t i = 0; i < depth; ++i) {
      Value node = value("GrowthTwice");
      node.set("Left", next);
      node.set("Right", next);
      next = std::move(node);
    }
    return next;
  }
};

/// What a row of objects or a chain is made of, and whether the loaded value has it.
struct Saved {
  Value (ItemHost::*make)(std::int64_t count);
  bool (*cameBack)(Value const& loaded, std::int64_t count);
};

constexpr Saved kRow{&ItemHost::row, [](Value const& loaded, std::int64_t count) {
                       return loaded.count() == static_cast<std::size_t>(count);
                     }};
/// The objects of a chain refer to each other, so the saved set links them by their numbers.
constexpr Saved kChain{&ItemHost::chain, [](Value const& loaded, std::int64_t) {
                         return loaded.get("Next").isa("GrowthLinked");
                       }};

constexpr Saved kHookedChain{&ItemHost::hookedChain, [](Value const& loaded, std::int64_t) {
                               return loaded.get("Next").isa("GrowthHooked");
                             }};

void saving(benchmark::State& state, Saved const& what) {
  ItemHost host;
  Value const value = (host.*what.make)(state.range(0));
  std::string bytes;
  for (auto _ : state) bytes = standin::toBytes(standin::encode({value}));
  if (bytes.empty()) state.SkipWithError("Nothing was saved.");
  perItem(state, state.range(0));
}

void loading(benchmark::State& state, Saved const& what) {
  ItemHost host;
  std::string const bytes = standin::toBytes(standin::encode({(host.*what.make)(state.range(0))}));
  Values loaded;
  timeOnly(
      state, [] {}, [&] { loaded = standin::decode(standin::fromBytes(bytes)); },
      [&] {
        if (loaded.size() != 1 || !what.cameBack(loaded[0], state.range(0))) {
          state.SkipWithError("The objects did not come back.");
        }
        loaded.clear();
      });
  perItem(state, state.range(0));
}

void growth_save(benchmark::State& state) { saving(state, kRow); }
BENCHMARK(growth_save)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_load(benchmark::State& state) { loading(state, kRow); }
BENCHMARK(growth_load)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_save_chain(benchmark::State& state) { saving(state, kChain); }
BENCHMARK(growth_save_chain)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_load_chain(benchmark::State& state) { loading(state, kChain); }
BENCHMARK(growth_load_chain)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_load_hooked_chain(benchmark::State& state) { loading(state, kHookedChain); }
BENCHMARK(growth_load_hooked_chain)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// Only the last object matches, so every one is tested.
void growth_findobj(benchmark::State& state) {
  ItemHost host;
  Value const row = host.row(state.range(0));
  Value found;
  for (auto _ : state) found = host.value("findobj", row, "Tag", -1);
  if (found.count() != 1 || found != row.at(state.range(0) - 1)) {
    state.SkipWithError("The wrong objects were found.");
  }
  perItem(state, state.range(0));
}
BENCHMARK(growth_findobj)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// Every object matches, so the result is as long as the array.
void growth_findobj_all(benchmark::State& state) {
  ItemHost host;
  Value const row = host.row(state.range(0));
  Value found;
  for (auto _ : state) found = host.value("findobj", row, "-isa", "GrowthItem");
  if (found.count() != row.count()) state.SkipWithError("Not every object was found.");
  perItem(state, state.range(0));
}
BENCHMARK(growth_findobj_all)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// Two graphs of GrowthTwice objects that are equal in every object, at so many levels.
void growth_isequal_shared(benchmark::State& state) {
  ItemHost host;
  Value const a = host.twice(state.range(0));
  Value const b = host.twice(state.range(0));
  bool equal = false;
  for (auto _ : state) equal = host.value("isequal", a, b).isTrue();
  if (!equal) state.SkipWithError("The graphs were not found equal.");
  perItem(state, state.range(0));
}
BENCHMARK(growth_isequal_shared)->Arg(8)->Arg(12)->Arg(16)->Arg(20)->Unit(benchmark::kMillisecond);

/// One horzcat of as many scalar objects.
void growth_concatenate(benchmark::State& state) {
  ItemHost host;
  Values const items = host.items(state.range(0));
  Value row;
  for (auto _ : state) row = host.value("horzcat", items);
  if (row.count() != items.size()) state.SkipWithError("The row has the wrong size.");
  perItem(state, state.range(0));
}
BENCHMARK(growth_concatenate)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// One horzcat of objects of two classes, which makes an array of their common superclass.
void growth_concatenate_unlike(benchmark::State& state) {
  ItemHost host;
  Values items;
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    items.push_back(host.value(i % 2 ? "GrowthCircle" : "GrowthSquare"));
  }
  Value row;
  for (auto _ : state) row = host.value("horzcat", items);
  if (row.count() != items.size() || row.className() != "GrowthShape") {
    state.SkipWithError("The row has the wrong size or class.");
  }
  perItem(state, state.range(0));
}
BENCHMARK(growth_concatenate_unlike)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// So many listeners on one object, each added by its own call.
void growth_addlistener(benchmark::State& state) {
  ItemHost host;
  std::int64_t heard = 0;
  Value const callback = host.function([&] { ++heard; });
  Value source;
  timeOnly(
      state,
      [&] {
        source = host.value("GrowthItem");
        heard = 0;
      },
      [&] {
        for (std::int64_t i = 0; i < state.range(0); ++i) {
          host.call("addlistener", source, "Poked", callback);
        }
      },
      [&] {
        host.call("notify", source, "Poked");
        if (heard != state.range(0)) state.SkipWithError("Not every listener was heard.");
        source = Value();
      });
  perItem(state, state.range(0));
}
BENCHMARK(growth_addlistener)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The collector

RefManager& managerOf(ZELInterface* object) { return dynamic_cast<RefManager&>(*object); }

/// `holder.property = target`.
void refer(ZELInterface* holder, char const* property, ZELInterface* target) {
  standin::ArrayPtr const value(omCreateZELOScalar(target));
  test::setProperty(holder, property, value.get());
}

/// Handle objects that hold each other through Next and Prev, and are in no tree.
struct Links {
  Links() {
    link.info().setConnectivity(ZELConnectivity::None);
    link.property("Next").property("Prev");
    // What the first object brings with it, such as meta-objects, before anything is counted.
    link.make();
    node.info().setConnectivity(ZELConnectivity::Tree);
    node.make();
  }

  /// Each link holds the next in Next and, if asked for, the one before in Prev; the last holds
  /// the first if asked for. Only the first is held from outside.
  ZELInterfacePtr make(std::int64_t length, bool back, bool ring) {
    std::vector<ZELInterfacePtr> held;
    held.reserve(length);
    // Without cycle detection while they are linked and let go of, so that no release walks the
    // links behind it.
    for (std::int64_t i = 0; i < length; ++i) {
      held.push_back(link.make());
      managerOf(held.back()).setCycleDetection(false);
    }
    for (std::int64_t i = 0; i + 1 < length; ++i) {
      refer(held[i], "Next", held[i + 1]);
      if (back) refer(held[i + 1], "Prev", held[i]);
    }
    if (ring) refer(held.back(), "Next", held.front());
    std::vector<ZELInterface*> const links(held.begin(), held.end());
    ZELInterfacePtr first = std::move(held.front());
    held.clear();
    for (ZELInterface* each : links) managerOf(each).setCycleDetection(true);
    return first;
  }

  standin::Host host;
  test::NativeClass link{"GrowthLink"};
  test::NativeClass node{"GrowthTreeLink"};
};

/// The whole job is the release of one object's last reference.
void freeing(benchmark::State& state, bool back, bool ring) {
  Links links;
  std::int64_t const length = state.range(0);
  int const before = liveObjects();
  ZELInterfacePtr first;
  timeOnly(
      state, [&] { first = links.make(length, back, ring); }, [&] { first.release(); },
      [&] {
        if (liveObjects() != before) state.SkipWithError("Not every link was freed.");
      });
  perItem(state, length);
}

void growth_free_chain(benchmark::State& state) { freeing(state, false, false); }
BENCHMARK(growth_free_chain)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_free_ring(benchmark::State& state) { freeing(state, false, true); }
BENCHMARK(growth_free_ring)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_free_list(benchmark::State& state) { freeing(state, true, false); }
BENCHMARK(growth_free_list)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// A structure that a user's loop builds one link at a time, each new link taking over the
/// outside reference from the one before. The whole job is the loop; what it built is let go
/// afterwards.
template <class Build>
void building(benchmark::State& state, Build build) {
  Links links;
  std::int64_t const length = state.range(0);
  int const before = liveObjects();
  ZELInterfacePtr held;
  timeOnly(
      state, [] {}, [&] { held = build(links, length); },
      [&] {
        held.release();
        if (liveObjects() != before) state.SkipWithError("Not every link was freed.");
      });
  perItem(state, length);
}

/// As the language does `head = Link(head)`: each new head takes the old one, and the old head
/// then loses its last outside reference while the whole chain hangs from it. With `ring`, the
/// first link takes the head at the end.
ZELInterfacePtr prependLinks(Links& links, std::int64_t length, bool ring) {
  ZELInterfacePtr head = links.link.make();
  ZELInterface* const first = head.get();
  for (std::int64_t i = 1; i < length; ++i) {
    ZELInterfacePtr next = links.link.make();
    refer(next, "Next", head);
    head = std::move(next);
  }
  if (ring) refer(first, "Next", head);
  return head;
}

void growth_build_chain_by_prepending(benchmark::State& state) {
  building(state,
           [](Links& links, std::int64_t length) { return prependLinks(links, length, false); });
}
BENCHMARK(growth_build_chain_by_prepending)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_build_ring_by_prepending(benchmark::State& state) {
  building(state, [](Links& links, std::int64_t length) {
    ZELInterfacePtr head = prependLinks(links, length, true);
    // Released here, so that the job includes finding the ring.
    head.release();
    return head;
  });
}
BENCHMARK(growth_build_ring_by_prepending)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// A doubly linked list, each new link put before the head or after the tail. Building at the
/// tail, the head is held too.
ZELInterfacePtr buildList(Links& links, std::int64_t length, bool atHead) {
  ZELInterfacePtr end = links.link.make();
  ZELInterfacePtr const head = atHead ? nullptr : end;
  for (std::int64_t i = 1; i < length; ++i) {
    ZELInterfacePtr link = links.link.make();
    ZELInterface* const before = atHead ? link.get() : end.get();
    ZELInterface* const after = atHead ? end.get() : link.get();
    refer(before, "Next", after);
    refer(after, "Prev", before);
    end = std::move(link);
  }
  return atHead ? end : head;
}

void growth_build_list_at_head(benchmark::State& state) {
  building(state, [](Links& links, std::int64_t length) { return buildList(links, length, true); });
}
BENCHMARK(growth_build_list_at_head)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_build_list_at_tail(benchmark::State& state) {
  building(state,
           [](Links& links, std::int64_t length) { return buildList(links, length, false); });
}
BENCHMARK(growth_build_list_at_tail)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

/// Children added one at a time to a node that only its parent holds.
void growth_build_tree_under_unheld_node(benchmark::State& state) {
  building(state, [](Links& links, std::int64_t length) {
    ZELInterfacePtr root = links.node.make();
    {
      ZELInterfacePtr const node = links.node.make();
      root->addChild(ZELGetPublicClient(), node);
    }
    ZELInterface* const node = root->getFirstChild().get();
    for (std::int64_t i = 0; i < length; ++i)
      node->addChild(ZELGetPublicClient(), links.node.make());
    return root;
  });
}
BENCHMARK(growth_build_tree_under_unheld_node)
    ->Arg(1000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

/// One root with as many children.
void growth_delete_wide_tree(benchmark::State& state) {
  standin::Host host;
  test::NativeClass node("GrowthNode");
  node.info().setConnectivity(ZELConnectivity::Tree);
  node.make();
  std::int64_t const width = state.range(0);
  int const before = liveObjects();
  ZELInterfacePtr root;
  timeOnly(
      state,
      [&] {
        root = node.make();
        for (std::int64_t i = 0; i < width; ++i) root->addChild(ZELGetPublicClient(), node.make());
      },
      [&] { root->destroy(ZELGetPublicClient()); },
      [&] {
        root.release();
        if (liveObjects() != before) state.SkipWithError("Not every node was freed.");
      });
  perItem(state, width + 1);
}
BENCHMARK(growth_delete_wide_tree)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Classes and listeners

/// A class of so many properties is defined, made ready, and has one object, whose every property
/// is then found by name.
void growth_class_properties(benchmark::State& state) {
  standin::Host host;
  std::int64_t const count = state.range(0);
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < count; ++i) names.push_back("P" + std::to_string(i));
  std::unique_ptr<test::NativeClass> definition;
  std::size_t found = 0;
  timeOnly(
      state, [&] { found = 0; },
      [&] {
        definition = std::make_unique<test::NativeClass>("GrowthWide");
        for (std::string const& name : names) definition->property(name, "double scalar");
        ZELInterfacePtr const object = definition->make();
        for (std::string const& name : names) found += object->getProperty(name.c_str()) ? 1 : 0;
      },
      [&] {
        if (found != names.size()) state.SkipWithError("A property was not found.");
        definition.reset();
      });
  perItem(state, count);
}
BENCHMARK(growth_class_properties)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

/// So many global classes are defined and made ready, one after the other.
void growth_global_classes(benchmark::State& state) {
  standin::Host host;
  std::int64_t const count = state.range(0);
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < count; ++i) names.push_back("GrowthClass" + std::to_string(i));
  std::vector<std::unique_ptr<test::NativeClass>> classes;
  timeOnly(
      state, [&] { classes.reserve(count); },
      [&] {
        for (std::string const& name : names) {
          classes.push_back(std::make_unique<test::NativeClass>(name.c_str()));
          classes.back()->property("X", "double scalar").cls();
        }
      },
      [&] {
        // The last defined first, as the fixture asks.
        while (!classes.empty()) classes.pop_back();
      });
  perItem(state, count);
}
BENCHMARK(growth_global_classes)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

/// One listener starts hearing an event of so many objects.
void growth_listener_sources(benchmark::State& state) {
  standin::Host host;
  test::NativeClass source("GrowthSource");
  source.event("Poked");
  std::int64_t const count = state.range(0);
  std::vector<ZELInterfacePtr> sources;
  std::unique_ptr<test::NativeListener> listener;
  timeOnly(
      state,
      [&] {
        for (std::int64_t i = 0; i < count; ++i) sources.push_back(source.make());
        listener = std::make_unique<test::NativeListener>([](ZELEventData&) {});
      },
      [&] {
        for (ZELInterfacePtr const& each : sources) listener->hear(each, "Poked");
      },
      [&] {
        listener.reset();
        sources.clear();
      });
  perItem(state, count);
}
BENCHMARK(growth_listener_sources)->Arg(100)->Arg(2000)->Unit(benchmark::kMillisecond);

// Small integers, which a set keeps as their bits alone and a load reads by the saved defaults

/// A row of objects, each with three integer properties away from their defaults.
void growth_load_integers(benchmark::State& state) {
  standin::Host host;
  host.writeClass("GrowthCounts",
                  "class GrowthCounts < handle\nproperty A : int8 scalar = 0\n"
                  "property B : int16 scalar = 0\nproperty C : int32 scalar = 0");
  std::int64_t const count = state.range(0);
  Values objects;
  objects.reserve(count);
  for (std::int64_t i = 0; i < count; ++i) {
    objects.push_back(host.value("GrowthCounts"));
    objects.back().set("A", -5);
    objects.back().set("B", -300);
    objects.back().set("C", static_cast<double>(i + 1));
  }
  std::string const bytes =
      standin::toBytes(standin::encode({host.value("horzcat", std::move(objects))}));
  Values loaded;
  timeOnly(
      state, [] {}, [&] { loaded = standin::decode(standin::fromBytes(bytes)); },
      [&] {
        if (loaded.size() != 1 || loaded[0].count() != static_cast<std::size_t>(count)) {
          state.SkipWithError("The objects did not come back.");
        }
        loaded.clear();
      });
  perItem(state, count);
}
BENCHMARK(growth_load_integers)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The load of linked graphs: handle objects that each hold the next, as a chain and as a ring, and
// value objects that each hold the next, directly, in a cell or in a struct. Each link is built
// once, and a value object's first request gets the link itself; a property that stores it still
// makes a copy of its own, tail and all.

void loadingLinks(benchmark::State& state, Value (*make)(ItemHost&, std::int64_t)) {
  ItemHost host;
  std::string const bytes = standin::toBytes(standin::encode({make(host, state.range(0))}));
  Values loaded;
  timeOnly(
      state, [] {}, [&] { loaded = standin::decode(standin::fromBytes(bytes)); },
      [&] {
        if (loaded.size() != 1 || loaded[0].get("Next").isEmpty()) {
          state.SkipWithError("The links did not come back.");
        }
        loaded.clear();
      });
  perItem(state, state.range(0));
}

void growth_load_handle_chain(benchmark::State& state) {
  loadingLinks(state, [](ItemHost& host, std::int64_t n) { return host.chain(n); });
}
BENCHMARK(growth_load_handle_chain)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_load_handle_ring(benchmark::State& state) {
  loadingLinks(state, [](ItemHost& host, std::int64_t n) { return host.ring(n); });
}
BENCHMARK(growth_load_handle_ring)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_load_value_chain(benchmark::State& state) {
  loadingLinks(state, [](ItemHost& host, std::int64_t n) {
    return host.values(n, [](Value const& next) { return next; });
  });
}
BENCHMARK(growth_load_value_chain)
    ->Arg(1000)
    ->Arg(3000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);

void growth_load_value_chain_in_cells(benchmark::State& state) {
  loadingLinks(state, [](ItemHost& host, std::int64_t n) {
    return host.values(n, [](Value const& next) { return Value::cell({next}); });
  });
}
BENCHMARK(growth_load_value_chain_in_cells)->Arg(1000)->Arg(10'000)->Unit(benchmark::kMillisecond);

void growth_load_value_chain_in_structs(benchmark::State& state) {
  loadingLinks(state, [](ItemHost& host, std::int64_t n) {
    return host.values(n, [](Value const& next) { return Value::structure({{"f", next}}); });
  });
}
BENCHMARK(growth_load_value_chain_in_structs)
    ->Arg(1000)
    ->Arg(10'000)
    ->Unit(benchmark::kMillisecond);

// Letting go of a graph whose objects each hold the one below them twice

/// Each link holds the one below it in both Next and Prev; only the top is held from outside.
ZELInterfacePtr makeDoublyHeldStack(Links& links, std::int64_t size) {
  ZELInterfacePtr top;
  std::vector<ZELInterface*> made;
  made.reserve(size);
  // Without detection while they are stacked, so that no release walks what lies below.
  for (std::int64_t i = 0; i < size; ++i) {
    ZELInterfacePtr link = links.link.make();
    managerOf(link).setCycleDetection(false);
    if (top) {
      refer(link, "Next", top);
      refer(link, "Prev", top);
    }
    made.push_back(link);
    top = std::move(link);
  }
  for (ZELInterface* const each : made) managerOf(each).setCycleDetection(true);
  return top;
}

/// The whole job is the release of the top's last reference.
void growth_free_doubly_held_stack(benchmark::State& state) {
  Links links;
  std::int64_t const size = state.range(0);
  int const before = liveObjects();
  ZELInterfacePtr top;
  timeOnly(
      state, [&] { top = makeDoublyHeldStack(links, size); }, [&] { top.release(); },
      [&] {
        if (liveObjects() != before) state.SkipWithError("Not every link was freed.");
      });
  perItem(state, size);
}
BENCHMARK(growth_free_doubly_held_stack)
    ->Arg(1000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

// The comparison of long chains and of rings of unlike lengths

void comparing(benchmark::State& state, std::int64_t m, std::int64_t n, bool ring) {
  ItemHost host;
  Value const a = ring ? host.ring(m) : host.chain(m);
  Value const b = ring ? host.ring(n) : host.chain(n);
  bool equal = false;
  for (auto _ : state) equal = host.value("isequal", a, b).isTrue();
  if (!equal) state.SkipWithError("The two were not found equal.");
  perItem(state, m + n);
}

/// Two equal chains of so many links.
void growth_isequal_chain(benchmark::State& state) {
  comparing(state, state.range(0), state.range(0), false);
}
BENCHMARK(growth_isequal_chain)
    ->Arg(1000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);

/// Rings of m and m + 1 alike links, which are equal although no link of one has its partner.
void growth_isequal_rings(benchmark::State& state) {
  comparing(state, state.range(0), state.range(0) + 1, true);
}
BENCHMARK(growth_isequal_rings)->Arg(20)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Value chains: each link is a value object that holds the rest of the list by value, so storing
// the list in a new link copies all of it, and reading Next copies the rest. Building a list of n
// links is so n copies of lists up to n long, and its time per link grows with n as the copies
// grow; a read is one copy, which ought to take about as long per link at any length. A list of
// 5,000 takes half a minute to build, so each size runs a fixed number of times.

struct ValueChainHost : standin::Host {
  ValueChainHost() {
    writeClass("GrowthValueLink", "class GrowthValueLink\nproperty Next\nproperty Tag = 0");
    value("GrowthValueLink");
  }

  /// list = GrowthValueLink; for i = 1:length; link = GrowthValueLink; link.Next = list;
  /// list = link; end
  Value chain(std::int64_t length) {
    Value list = value("GrowthValueLink");
    for (std::int64_t i = 0; i < length; ++i) {
      Value link = value("GrowthValueLink");
      link.set("Next", list);
      list = std::move(link);
    }
    return list;
  }
};

void growth_value_chain_build(benchmark::State& state) {
  ValueChainHost host;
  std::int64_t const length = state.range(0);
  Value list;
  timeOnly(
      state, [] {}, [&] { list = host.chain(length); }, [&] { list = {}; });
  perItem(state, length);
}
BENCHMARK(growth_value_chain_build)->Arg(100)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(growth_value_chain_build)->Arg(1000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(growth_value_chain_build)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

void growth_value_chain_read(benchmark::State& state) {
  ValueChainHost host;
  std::int64_t const length = state.range(0);
  Value const list = host.chain(length);
  Value tail;
  timeOnly(
      state, [] {}, [&] { tail = list.get("Next"); }, [&] { tail = {}; });
  perItem(state, length);
}

/// The sizes of a read and of its drop, each timed so many times, since a build takes long.
void readingChains(benchmark::internal::Benchmark* rows) {
  rows->Arg(100)->Arg(1000)->Arg(5000)->Iterations(50)->Unit(benchmark::kMillisecond);
}
BENCHMARK(growth_value_chain_read)->Apply(readingChains);

/// The release of the copy that a read made.
void growth_value_chain_drop(benchmark::State& state) {
  ValueChainHost host;
  std::int64_t const length = state.range(0);
  Value const list = host.chain(length);
  Value tail;
  timeOnly(
      state, [&] { tail = list.get("Next"); }, [&] { tail = {}; }, [] {});
  perItem(state, length);
}
BENCHMARK(growth_value_chain_drop)->Apply(readingChains);

// The end of a class

/// A class whose constant holds so many objects of its own is cleared: whether anything beyond
/// them lives is asked over each of them, and then they go.
void growth_clear_class_holding(benchmark::State& state) {
  standin::Host host;
  std::int64_t const count = state.range(0);
  host.writeClass("GrowthHeld", "class GrowthHeld < handle\nproperty K [Constant] = many");
  host.bindExpression("many", [&] {
    Values objects;
    objects.reserve(count);
    for (std::int64_t i = 0; i < count; ++i) objects.push_back(host.value("GrowthHeld"));
    return host.value("horzcat", objects);
  });
  int before = 0;
  timeOnly(
      state,
      [&] {
        before = liveObjects();
        host.evaluate("GrowthHeld.K");
      },
      [&] { host.clearClasses(); },
      [&] {
        // The first use leaves meta-objects of built-in classes behind, but none of the held.
        if (liveObjects() >= before + count) state.SkipWithError("The class kept its objects.");
      });
  perItem(state, count);
}
BENCHMARK(growth_clear_class_holding)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The save of linked handles: a chain of links, each of which holds the next in Next, and a ring,
// whose last link holds the first. Each iteration makes the saved values and lets them go, which
// ends the set; the bytes of the stand-in's file are left out.

void savingLinks(benchmark::State& state, bool ring) {
  ItemHost host;
  Value first = ring ? host.ring(state.range(0)) : host.chain(state.range(0));
  for (auto _ : state) {
    standin::SavedValues const saved = standin::encode({first});
    if (saved.savedSet.isEmpty()) state.SkipWithError("Nothing was saved.");
  }
  if (ring) first.set("Next", Value::empty());
  perItem(state, state.range(0));
}

void growth_save_handle_chain(benchmark::State& state) { savingLinks(state, false); }
BENCHMARK(growth_save_handle_chain)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void growth_save_handle_ring(benchmark::State& state) { savingLinks(state, true); }
BENCHMARK(growth_save_handle_ring)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The save of value links, each of which holds the next directly, in a cell or in a struct: each
// link is saved once, as it stands, and no copy of the tail is made at any link.

template <class Hold>
void savingValues(benchmark::State& state, Hold hold) {
  ItemHost host;
  Value const first = host.values(state.range(0), hold);
  for (auto _ : state) {
    standin::SavedValues const saved = standin::encode({first});
    if (saved.savedSet.isEmpty()) state.SkipWithError("Nothing was saved.");
  }
  perItem(state, state.range(0));
}

void growth_save_value_chain(benchmark::State& state) {
  savingValues(state, [](Value const& next) { return next; });
}
BENCHMARK(growth_save_value_chain)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void growth_save_value_chain_in_cells(benchmark::State& state) {
  savingValues(state, [](Value const& next) { return Value::cell({next}); });
}
BENCHMARK(growth_save_value_chain_in_cells)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

void growth_save_value_chain_in_structs(benchmark::State& state) {
  savingValues(state, [](Value const& next) { return Value::structure({{"f", next}}); });
}
BENCHMARK(growth_save_value_chain_in_structs)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelo
