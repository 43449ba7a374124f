/*
 * Saves objects with encode, turns the set into bytes and back, loads it with decode, and compares
 * what comes out with what went in. The fixtures hold a host in which tests write small classes
 * and bind lambdas as their methods, so that user code can run, fail or delete objects in the
 * middle of a save or load. Many tests rewrite or remove a class between the two steps, to see how
 * an older set meets a newer class. Warnings collect in the host, and a test has to take those it
 * expects, since the teardown accepts none that are left over.
 */
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <standin/varn/control.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/builtin/values/display/display.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/persist/saved_sets.hpp>

namespace zelo {
namespace {

using namespace standin;
using testing::ElementsAre;
using testing::IsEmpty;

// Node is the plain class of most tests: Next links objects into chains, and Tag has a default, so
// that saved values can be told from defaults. The class is written before any test body runs; a
// test that rewrites it needs clearClasses before the new text counts.
class Persistence : public testing::Test {
 protected:
  Persistence() { host.writeClass("Node", "class Node < handle\nproperty Next\nproperty Tag = 0"); }
  void TearDown() override { EXPECT_THAT(host.takeWarnings(), IsEmpty()); }

  /// Saved and read back from bytes, so that nothing is shared with the originals.
  static SavedValues saved(Values const& values) { return fromBytes(toBytes(encode(values))); }
  // The original is still alive while its copy loads, so equality of a loaded handle with it would
  // mean that the load had found the old object instead of making one.
  static Value roundTrip(Value const& value) { return decode(saved({value}))[0]; }

  /// Saves what `expression` gives, and then replaces or, without a text, removes a class.
  SavedValues savedBeforeChanging(std::string const& expression, std::string const& className,
                                  char const* text = nullptr) {
    // The evaluated objects are temporaries that end with this statement. By the time the class is
    // replaced and cleared, this function holds no object of the old class, just the bytes read
    // back.
    SavedValues result = saved({host.evaluate(expression)});
    text ? host.writeClass(className, text) : host.removeFile(className);
    host.clearClasses();
    return result;
  }

  // Next is assigned after construction, so `next` may be a link, a plain value or a container.
  // The result is a handle or a value object according to the class named.
  Value node(Value const& next, char const* className = "Node") {
    Value made = host.call(className);
    made.set("Next", next);
    return made;
  }

  // Built from the tail: each new link takes the chain so far as its Next and becomes the head.
  // The tail's Next is therefore an empty value, where lengthOf stops, and a length of 0 gives
  // just that empty value.
  Value chain(int length, char const* className = "Node") {
    Value head = Value::empty();
    for (int i = 0; i < length; ++i) head = node(head, className);
    return head;
  }

  /// The blob of a saved set as 32-bit words, in this machine's order.
  static std::vector<std::uint32_t> blobWords(SavedValues const& set) {
    // The first cell of a saved set is the blob. The copy takes blob.count() bytes, so that count
    // has to be a multiple of four for the words to hold them. Callers use some of the leading
    // words as byte offsets to sections, and divide them by four to index this vector.
    Value const blob = set.savedSet.cells()[0];
    std::vector<std::uint32_t> words(blob.count() / 4);
    std::memcpy(words.data(), qvGetData(blob.array()), blob.count());
    return words;
  }

  /// A deleted handle of that class, as one saved deleted loads: one element, not valid, which
  /// `struct` refuses as deleted (an array without elements would be refused as not an object).
  void expectDeletedHandle(Value const& loaded, char const* className) {
    EXPECT_EQ(loaded.className(), className);
    // A fatal assertion leaves this helper but not the test that called it; it guards the calls
    // below, which need an element to ask about.
    ASSERT_NE(omGetArrayElement(loaded.array(), 0), nullptr) << className;
    EXPECT_FALSE(host.value("isvalid", loaded).isTrue()) << className;
    EXPECT_THAT([&] { host.value("struct", loaded); }, Raises("VELKOR:class:InvalidHandle"))
        << className;
    // `struct` warns about being used on an object before it refuses the handle. The match is
    // exact, so a caller must have taken its own warnings before it comes here, and has none of
    // these left to take afterwards.
    EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:structOnObject"));
  }

  /// A set that holds an object of the class Sign whose property P, of that type, is `value`.
  SavedValues savedSign(char const* type, Value const& value) {
    // `type` follows a colon and may carry a default, as in "int8 scalar = 0". Without one the set
    // has no saved default to tell the type by, a difference that the table of small integers
    // depends on. The object is a local, gone before the caller rewrites Sign.
    host.writeClass("Sign", std::string("class Sign < handle\nproperty P : ") + type);
    host.clearClasses();
    Value object = host.call("Sign");
    object.set("P", value);
    return saved({object});
  }

  // Ends at the first empty Next, so it is for chains alone: on a cycle it would not return.
  static int lengthOf(Value link) {
    int length = 0;
    for (; !link.isEmpty(); link = link.get("Next")) ++length;
    return length;
  }

  Host host;
};

// Two nodes that refer to each other, saved directly and again as an array inside a cell. However
// often and wherever the set names an object, the load has to give the same handle.
TEST_F(Persistence, SharedAndCyclicHandlesKeepTheirIdentity) {
  Value a = host.call("Node");
  Value const b = node(a);
  a.set("Next", b);

  SavedValues const set = saved({a, b, Value::cell({host.value("horzcat", b, a)})});
  // The fifth number tells the objects apart: a is 1 and b is 2, in the order in which they were
  // given. The last number is 1 for both, as they share a class.
  EXPECT_THAT(encodedObjects(set.values[0]).numbers(), ElementsAre(0xDD000000, 2, 1, 1, 1, 1));
  EXPECT_THAT(encodedObjects(set.values[1]).numbers(), ElementsAre(0xDD000000, 2, 1, 1, 2, 1));

  Values const loaded = decode(set);
  EXPECT_NE(loaded[0], a);
  EXPECT_EQ(loaded[0].get("Next"), loaded[1]);
  EXPECT_EQ(loaded[1].get("Next"), loaded[0]);
  // The array was joined as b, a, and `at` counts from zero, so place 1 is a again.
  EXPECT_EQ(loaded[2].cells()[0].at(1), loaded[0]);
}

// The child process has none of this one's objects or classes in memory, so it can rely on nothing
// but the file and the class files that its own fixture writes.
TEST_F(Persistence, AnotherProcessLoadsWhatThisOneSaved) {
  std::filesystem::path const file = std::filesystem::absolute("saved_for_another_process");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The other process runs this test from its start, and must not write the file itself.
  if (!std::getenv("ZELO_TEST_HAS_SAVED")) save(file, {node(node(42))});
  // Set after the parent has saved and before the child starts, which inherits it. Set any
  // earlier, it would keep the parent from writing the file too.
  setenv("ZELO_TEST_HAS_SAVED", "1", 1);
  // The child reports through its exit code: the outer node's Next is the inner node, whose Next
  // is 42. std::_Exit runs no destructors, so the child removes its host's folder by hand first.
  EXPECT_EXIT(
      {
        auto const number = static_cast<int>(load(file)[0].get("Next").get("Next").scalar());
        std::filesystem::remove_all(host.folder().path().parent_path());
        std::_Exit(number);
      },
      testing::ExitedWithCode(42), "");
  unsetenv("ZELO_TEST_HAS_SAVED");
  std::filesystem::remove(file);
}

// One inner node is held twice, by a struct in a cell and as the bound argument of a function
// handle, so both ways of reaching it can be compared after the load.
TEST_F(Persistence, ObjectsAreFoundInsideCellsStructsAndFunctionHandles) {
  Value const inner = node(7);
  host.writeFunction("nextOf", [](Value object) { return object.get("Next"); });
  Value const outer = node(
      Value::cell({Value::structure({{"f", inner}}), host.handleTo("nextOf", {inner}), "text"}));

  Values const parts = roundTrip(outer).get("Next").cells();
  // Written through the struct and read through the function handle: the 8 arrives there only if
  // both containers were given the same loaded object, not two copies that each hold 7.
  parts[0].get("f").set("Next", 8);
  EXPECT_EQ(parts[1].invoke({}, 1), 8);
  EXPECT_EQ(parts[2], "text");
}

TEST_F(Persistence, DeletedAndEmptyArraysKeepTheirClassAndShape) {
  Value const pair = host.value("vertcat", node(1), node(2));
  // Deleting through one element ends the object that the array holds as well, so `pair` now has a
  // deleted handle in front of a valid one, and the flags 0, 1 show that each kept its place.
  host.call("delete", pair.at(0));
  Value const loaded = roundTrip(pair);
  EXPECT_THAT(host.value("isvalid", loaded).numbers(), ElementsAre(0, 1));

  Value const empty = roundTrip(host.value("Node.empty", 2, 0, 3));
  EXPECT_EQ(empty.className(), "Node");
  EXPECT_THAT(empty.size(), ElementsAre(2, 0, 3));
}

TEST_F(Persistence, AnObjectWhoseEndHasBegunIsSavedAsDeleted) {
  host.writeClass("GoOwner", "class GoOwner < handle\nproperty Part\nmethod delete(obj)");
  host.writeClass("GoPart", "class GoPart < handle\nmethod delete(obj)");
  // Its own delete method runs before its data go, and that of its part while they go.
  for (char const* saver : {"GoOwner.delete", "GoPart.delete"}) {
    SCOPED_TRACE(saver);
    Value owner = host.call("GoOwner");
    owner.set("Part", host.call("GoPart"));
    SavedValues set;
    // The save runs inside the delete method, when the owner already counts as not valid but its
    // memory is still there. The set is kept in the outer variable and examined after the deletion
    // is over.
    host.bind(saver, [&](Value) {
      EXPECT_FALSE(host.value("isvalid", owner).isTrue());
      set = saved({owner});
    });
    host.call("delete", owner);
    // The lambda refers to `owner` and `set` of this round of the loop. Unbinding it here keeps a
    // later deletion from calling it when those are gone.
    host.bind(saver, {});

    // A size of one also proves that the delete method ran at all; otherwise `set` would still be
    // empty.
    ASSERT_EQ(set.values.size(), 1u);
    // Object number 0 stands for a deleted handle. The last number still names the class, which is
    // how the load can give a deleted handle of GoOwner.
    EXPECT_THAT(encodedObjects(set.values[0]).numbers(), ElementsAre(0xDD000000, 2, 1, 1, 0, 1));
    EXPECT_FALSE(host.value("isvalid", decode(set)[0]).isTrue());
  }
}

// Whichever of its save's user code deletes an object, it loads as what it has become.
TEST_F(Persistence, AnObjectThatItsOwnSaveDeletesIsSavedAsDeleted) {
  host.writeClass("Item", R"(class Item < handle
    property Probe [GetObservable] = 1
    property Count = 2
    method v = get.Probe(obj)
    method s = saveobj(obj))");
  for (std::string const road : {"get.Probe", "PostGet", "saveobj"}) {
    SCOPED_TRACE(road);
    // All three pieces of user code are bound in every round, and the one whose name equals `road`
    // does the deleting. The others do their ordinary work, so the rounds differ in nothing but
    // the moment of the deletion.
    auto const deleteOn = [&](char const* here, Value const& object) {
      if (road == here) host.call("delete", object);
    };
    host.bind("Item.get.Probe", [&](Value obj) { return deleteOn("get.Probe", obj), Value(1); });
    // The hook returns the object itself, so it is saved by its properties, and the get method and
    // the listener of Probe come to run as well.
    host.bind("Item.saveobj", [&](Value obj) { return deleteOn("saveobj", obj), obj; });
    Value item = host.call("Item");
    // Not the default, so there is a value to be saved that the deletion must make irrelevant.
    item.set("Count", 5);
    host.call("addlistener", item, "Probe", "PostGet", host.function([&](Value, Value data) {
      deleteOn("PostGet", data.get("AffectedObject"));
    }));

    Value const loaded = roundTrip(item);
    EXPECT_FALSE(host.value("isvalid", item).isTrue());
    EXPECT_EQ(loaded.className(), "Item");
    EXPECT_THAT(host.value("isvalid", loaded).numbers(), ElementsAre(0));
  }
}

// The target comes first in the list and is still valid then; the get method of the closer, saved
// after it, deletes it. What was already noted for the target must follow that change in all three
// places.
TEST_F(Persistence, OneHandleSavedTwiceIsOneThingAlsoWhenALaterSaveDeletesIt) {
  host.writeClass("Closer",
                  "class Closer < handle\nproperty Target\nproperty Probe = 0\n"
                  "method v = get.Probe(obj)");
  host.bind("Closer.get.Probe",
            [&](Value obj) { return host.call("delete", obj.get("Target")), Value(1); });
  Value const target = host.call("Node");
  Value closer = host.call("Closer");
  closer.set("Target", target);

  Values const loaded = decode(saved({target, closer, target}));
  EXPECT_FALSE(host.value("isvalid", target).isTrue());
  for (Value const& handle : {loaded[0], loaded[1].get("Target"), loaded[2]}) {
    EXPECT_EQ(handle.className(), "Node");
    EXPECT_THAT(host.value("isvalid", handle).numbers(), ElementsAre(0));
    // Compares the elements themselves: three separate deleted handles would pass the checks
    // above, but not this one.
    EXPECT_EQ(omGetArrayElement(handle.array(), 0), omGetArrayElement(loaded[0].array(), 0));
  }
}

// The first get.Tail that runs with a link after it ends that link, deep in the chain.
TEST_F(Persistence, AnObjectWhoseEndBeginsDuringADeepSaveLoadsAsDeleted) {
  host.writeClass("Link", R"(class Link < handle
    property Next
    property Tail
    property Name = 0
    method v = get.Tail(obj))");
  // The places of the valid links that a load of the chain gives, and the class of what follows.
  auto const loadedChain = [&](int length, bool deletesDuringSave, double& deletedAfter) {
    Value head = Value::empty();
    for (int i = length; i > 0; --i) {
      head = node(head, "Link");
      head.set("Name", i);
    }
    host.bind("Link.get.Tail", [&](Value obj) {
      // Zero means that nothing has been deleted yet, and names start at 1, so the deletion
      // happens once however many get methods run.
      if (deletesDuringSave && deletedAfter == 0 && !obj.get("Next").isEmpty()) {
        deletedAfter = obj.get("Name").scalar();
        host.call("delete", obj.get("Next"));
      }
      return Value(0);
    });
    if (!deletesDuringSave) {
      // With deletedAfter at 3, the loop takes two steps from link 1 to link 3, and link 4 is
      // deleted. The load then gives the names 1, 2, 3.
      Value link = head;
      for (int i = 1; i < deletedAfter; ++i) link = link.get("Next");
      host.call("delete", link.get("Next"));
    }
    Value link = roundTrip(head);
    std::vector<double> names;
    for (; host.value("isvalid", link).isTrue(); link = link.get("Next")) {
      names.push_back(link.get("Name").scalar());
    }
    // What ends the chain must be a deleted handle: still of the class Link and with an element,
    // unlike the empty value at the tail of a whole chain.
    EXPECT_EQ(link.className(), "Link");
    EXPECT_NE(omGetArrayElement(link.array(), 0), nullptr);
    return names;
  };

  double deletedAfter = 0;
  std::vector<double> const duringSave = loadedChain(1500, true, deletedAfter);
  // Makes sure that the deletion struck some way into the chain; at the head itself it would say
  // nothing about a deep save.
  ASSERT_GT(deletedAfter, 1);
  // Names count up from 1 at the head, so the number of valid links equals the name of the last
  // one.
  EXPECT_EQ(duringSave.size(), deletedAfter);
  EXPECT_EQ(duringSave, loadedChain(1500, false, deletedAfter));
}

TEST_F(Persistence, AnObjectSavedBeforeItsClassBecameAnEnumerationLoadsAsNothing) {
  for (char const* enumeration : {"class Pc [Enumeration]\nenum A\nenum B",
                                  "class Pc [Enumeration] < int32\nenum A(1)\nenum B(2)"}) {
    SCOPED_TRACE(enumeration);
    host.writeClass("Pc", "class Pc < handle\nproperty X = 0");
    host.clearClasses();
    SavedValues set;
    {
      Value pc = host.call("Pc");
      pc.set("X", 1);
      Value const deleted = host.call("Pc");
      host.call("delete", deleted);
      // One live and one deleted object of the handle class. Both, and the handles to them, end
      // with this block, before Pc is rewritten as an enumeration.
      set = saved({pc, deleted});
    }
    host.writeClass("Pc", enumeration);
    host.clearClasses();

    Values const loaded = decode(set);
    for (Value const& value : loaded) EXPECT_EQ(omGetArrayElement(value.array(), 0), nullptr);
    Warning const notAMember{"VELKOR:load:classError",
                             "Error loading an object of class 'Pc':\nAn instance of an "
                             "enumeration class cannot be constructed directly."};
    // Once for each of the two objects: the deleted one is of the class too, and is reported like
    // the live one.
    EXPECT_THAT(host.takeWarnings(), ElementsAre(notAMember, notAMember));
    // The members themselves come back from what they were saved as.
    Value const members = host.value("horzcat", host.evaluate("Pc.B"), host.evaluate("Pc.A"));
    EXPECT_TRUE(host.value("isequal", roundTrip(members), members).isTrue());
    EXPECT_THAT(host.takeWarnings(), IsEmpty());
  }
}

TEST_F(Persistence, OneValueObjectSavedTwiceLoadsAsTwo) {
  host.writeClass("Pt", "class Pt\nproperty X = 0");
  Value const a = host.call("Pt");
  Values loaded = decode(saved({a, a}));
  // With handles this write would show in both. Value objects are independent once loaded, so the
  // second keeps its default.
  loaded[0].set("X", 1);
  EXPECT_EQ(loaded[1].get("X"), 0);
}

TEST_F(Persistence, NativePropertiesOfEveryFormComeBack) {
  test::NativeClass typed("Typed");
  typed.property("Small", "int8 scalar").property("Flag", "logical scalar");
  typed.property("Real", "double scalar")
      .property("Text", "string")
      .property("Who", "MemberAccess");
  Value object = host.call("Typed");
  // One value for each form that a native property is stored in: a signed small integer, a flag, a
  // floating-point number, a text, and a member of a named set of choices.
  std::pair<char const*, Value> const values[] = {{"Small", host.value("int8", -5)},
                                                  {"Flag", true},
                                                  {"Real", 2.5},
                                                  {"Text", "hi"},
                                                  {"Who", "none"}};
  for (auto const& [name, value] : values) object.set(name, value);

  Value const loaded = roundTrip(object);
  for (auto const& [name, value] : values) EXPECT_EQ(loaded.get(name), value) << name;
}

TEST_F(Persistence, OnlyStoredStateIsSavedAndPrivateNamesakesStayApart) {
  host.writeClass("Base", "class Base < handle\nproperty P [GetAccess=private, SetAccess=private]");
  host.writeClass("Sub", R"(class Sub < Base
    property P
    property Scratch [Transient] = 0
    property Unreadable
    method v = get.Unreadable(obj))");
  // The get method raises during the save. The property is then simply left out: the save neither
  // raises nor, as the teardown checks, warns.
  host.bind("Sub.get.Unreadable", [] { raiseError("test:no", "No."); });
  Value object = host.call("Sub");
  // Both classes have a property P, and Base's is private. Run as Base, the name means Base's own;
  // outside it means Sub's. Two different values show whether the load mixes them up.
  host.runAs("Base", [&] { object.set("P", "base"); });
  object.set("P", "sub");
  object.set("Scratch", 5);

  Value const loaded = roundTrip(object);
  EXPECT_EQ(loaded.get("P"), "sub");
  // Transient, so the 5 is not in the set and the object has the default of a new one.
  EXPECT_EQ(loaded.get("Scratch"), 0);
  host.runAs("Base", [&] { EXPECT_EQ(loaded.get("P"), "base"); });
}

TEST_F(Persistence, AnOmittedPropertyGetsTheDefaultThatItHad) {
  // Tag equals its default of 0 when the node is saved, so the set need not list it with the
  // object. It keeps the class's defaults of that time, and the load takes 0 from there, not the 9
  // of the class as it is now.
  SavedValues const set =
      savedBeforeChanging("Node()", "Node", "class Node < handle\nproperty Tag = 9");
  EXPECT_EQ(decode(set)[0].get("Tag"), 0);
}

// A set saves a small integer as its bits alone. The default that it keeps for the property, an
// array of the type that the property had, tells what they were, and the value then loads as a
// write of it would be taken now; where nothing tells, only a type that saves such bits itself
// takes them.
TEST_F(Persistence, ASmallIntegerLoadsAsItWasSavedAfterItsPropertysTypeChanged) {
  struct Case {
    char const* before;
    char const* after;
    Value written;
    std::optional<Value> loaded;  ///< Without one, the property keeps what a new object has.
  };
  // An empty `after` leaves P untyped, and any other brings its own colon. A number outside the
  // new type's range is clamped: -100000 becomes -128 and 200 becomes 127 in an int8. Where
  // `before` has no default, the bits stand alone: -5 in eight bits is 256 - 5, which an int32
  // property reads as 251.
  Case const cases[] = {
      {"int8 scalar = 0", "", -5, host.value("int8", -5)},
      {"int16 scalar = 0", "", -300, host.value("int16", -300)},
      {"int32 scalar = 0", "", -1, host.value("int32", -1)},
      {"int8 scalar = 0", ": int32 scalar", -5, host.value("int32", -5)},
      {"int32 scalar = 0", ": double scalar", -3, -3},
      {"int16 scalar = 0", ": single scalar", 7, host.value("single", 7)},
      {"char scalar = 'x'", "", "a", "a"},
      {"logical scalar = false", "", true, true},
      {"int32 scalar = 0", ": int8 scalar", -100000, host.value("int8", -128)},
      {"uint8 scalar = 0", ": int8 scalar", 200, host.value("int8", 127)},
      {"int16 scalar = 0", ": MemberAccess", 9, std::nullopt},
      {"int8 scalar", "", -5, std::nullopt},
      {"int32 scalar", ": double scalar", -3, std::nullopt},
      {"int16 scalar", ": single scalar", 7, std::nullopt},
      {"int16 scalar", ": MemberAccess", 9, std::nullopt},
      // Between two types that save bits, nothing tells: they are read as the type now reads them.
      {"int8 scalar", ": int32 scalar", -5, host.value("int32", 251)},
      {"int16 scalar", ": MemberAccess", 1, "protected"},
  };
  for (auto const& [before, after, written, loaded] : cases) {
    SCOPED_TRACE(std::string(before) + " -> " + after);
    SavedValues const set = savedSign(before, written);
    host.writeClass("Sign", std::string("class Sign < handle\nproperty P ") + after);
    host.clearClasses();
    // Where the table names no value, the expected one comes from a new object of the changed
    // class, so the check holds for whatever default the type gives.
    EXPECT_EQ(decode(set)[0].get("P"), loaded ? *loaded : host.call("Sign").get("P"));
  }

  // The struct that a load hook gets holds the value as it was saved too.
  SavedValues const set = savedSign("int8 scalar = 0", -5);
  // P is gone from the class, which makes the load hand its hook a struct. The -5 must arrive
  // there as an int8, told by the saved default, and not as bare bits.
  host.writeClass("Sign", "class Sign < handle\nmethod o = loadobj(s) [Static]");
  host.clearClasses();
  Value given;
  host.bind("Sign.loadobj", [&](Value s) { return given = s, host.call("Sign"); });
  decode(set);
  EXPECT_EQ(given, Value::structure({{"P", host.value("int8", -5)}}));
}

TEST_F(Persistence, AValueThatCannotBeTakenGivesLoadobjAStruct) {
  // Two ways for a saved value to find no place: its property has gone, or it has become a
  // constant, which cannot be written.
  for (char const* next : {"", "property Next [Constant] = 1"}) {
    host.writeClass("Node", "class Node < handle\nproperty Next\nproperty Tag = 0");
    host.clearClasses();
    SavedValues const set = saved({node(5)});
    host.writeClass("Node",
                    std::string("class Node < handle\nmethod o = loadobj(s) [Static]\n") + next);
    host.clearClasses();

    Value given;
    host.bind("Node.loadobj", [&](Value s) { return given = s, host.call("Node"); });
    Value const loaded = decode(set)[0];
    // The struct holds Tag as well, though nobody set it and the new class has no such property:
    // saved defaults are part of what the hook is given.
    EXPECT_EQ(given, Value::structure({{"Next", 5}, {"Tag", 0}}));
    if (*next) {
      EXPECT_EQ(loaded.get("Next"), 1);
    }
  }
}

class CustomPersistence : public Persistence {
 protected:
  CustomPersistence() {
    host.writeClass("Box", R"(class Box < handle
      property Next
      method s = saveobj(obj)
      method obj = loadobj(s) [Static])");
    // The value given for a Box is a struct around its Next, so a chain of boxes nests: the save
    // of one box's value meets the next box. The load hook undoes this by making a new Box from
    // the field, and counts its calls.
    host.bind("Box.saveobj", [](Value obj) { return Value::structure({{"in", obj.get("Next")}}); });
    host.bind("Box.loadobj", [this](Value s) { return ++loads, node(s.get("in"), "Box"); });
  }

  int loads = 0;
};

TEST_F(CustomPersistence, LoadobjGetsWhatSaveobjGaveOnce) {
  Value const box = node(3, "Box");
  SavedValues const set = saved({box, box});

  // Names "any" and "Box"; two classes; then the custom values, and the objects.
  std::vector<std::uint32_t> const words = blobWords(set);
  // words[3] and words[4] are byte offsets, hence the division by four. What is added skips the
  // first two words of the one section and the first six of the other, where the six words of
  // object 1 begin. The fourth of these is 1 because there is a custom value; an object without
  // one has 0 there.
  EXPECT_THAT(std::span(words).subspan(words[3] / 4 + 2, 4), ElementsAre(1, 1, 1, 0));
  EXPECT_THAT(std::span(words).subspan(words[4] / 4 + 6, 6), ElementsAre(1, 0, 0, 1, 0, 1));

  Values const loaded = decode(set);
  // The box is in the set twice but is one object, so its hook runs once and both places get what
  // it returned.
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(loaded[0], loaded[1]);
  EXPECT_EQ(loaded[0].get("Next"), 3);
}

TEST_F(CustomPersistence, AnObjectThatLoadobjDeletesLoadsAsADeletedHandle) {
  host.bind("Box.loadobj", [this](Value s) {
    // The hook's result is already deleted when it is returned. The load has to pass it on as a
    // deleted handle of its class, not as an array without elements.
    Value made = node(s.get("in"), "Box");
    host.call("delete", made);
    return made;
  });
  expectDeletedHandle(roundTrip(node(3, "Box")), "Box");

  // Also when the object was saved by its properties, whose dynamic ones then stay away.
  host.writeClass("Bag", "class Bag < dynamicprops\nmethod o = loadobj(s) [Static]");
  // Bag has no save hook, so `s` is the restored object itself and not a struct. Its dynamic
  // property would be added to an object that no longer exists; the round trip must leave it out
  // without a warning.
  host.bind("Bag.loadobj", [this](Value s) { return host.call("delete", s), s; });
  Value const bag = host.call("Bag");
  host.value("addprop", bag, "Extra");
  expectDeletedHandle(roundTrip(bag), "Bag");
}

TEST_F(CustomPersistence, AnObjectThatSaveobjReturnsIsSavedInstead) {
  // Gives a further Box at each call. The substitute is therefore saved by its properties: were
  // its own hook asked in turn, that would yield yet another substitute, and so on.
  host.bind("Box.saveobj", [this] { return node("substitute", "Box"); });
  // The set now holds an object instead of the struct with the field "in", so the load hook of the
  // fixture would not fit.
  host.bind("Box.loadobj", [](Value obj) { return obj; });
  EXPECT_EQ(roundTrip(node("original", "Box")).get("Next"), "substitute");
}

TEST_F(CustomPersistence, FiveHundredMayNestAndNoMore) {
  // Each box is saved within the custom value of the one before, so a chain of 500 is 500 custom
  // saves deep.
  EXPECT_EQ(lengthOf(roundTrip(chain(500, "Box"))), 500);
  EXPECT_THAT(host.takeWarnings(), IsEmpty());

  // Each save makes a further object, and each object lies deep enough to be put off in the end.
  host.bind("Box.saveobj", [this] { return Value::cell({Value::cell({node(host.call("Box"))})}); });
  encode({host.call("Box")});
  // The hook would go on for ever; the limit ends it, and is reported once, not again for each
  // level on the way out.
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:customSaveRecursionLimit"));
}

// Each value holds the next object some containers deep: what the save takes, the load takes too.
TEST_F(CustomPersistence, FiveHundredNestedValuesLoadWhateverHoldsTheNextObject) {
  constexpr int kCells = 10;
  // Each link puts a struct and ten cells around the next, so 500 links add up to 5500 containers.
  // That is more than the 4200 nested cells that a single value is refused for further down: the
  // nesting must be counted for each value on its own, not summed along the chain.
  host.bind("Box.saveobj", [](Value obj) {
    Value value = Value::structure({{"in", obj.get("Next")}});
    for (int i = 0; i < kCells; ++i) value = Value::cell({value});
    return value;
  });
  host.bind("Box.loadobj", [this](Value value) {
    // Takes off the same ten cells that the save hook put on; the two loops share kCells and have
    // to change together.
    for (int i = 0; i < kCells; ++i) value = value.cells()[0];
    return ++loads, node(value.get("in"), "Box");
  });
  Value const loaded = roundTrip(chain(500, "Box"));
  EXPECT_THAT(host.takeWarnings(), IsEmpty());
  EXPECT_EQ(loads, 500);
  EXPECT_EQ(lengthOf(loaded), 500);
}

TEST_F(Persistence, ACustomSaveThatFailsLeavesAnObjectWithNeitherValueNorProperties) {
  host.writeClass("Lone", "class Lone < handle\nproperty Tag = 0\nmethod s = saveobj(obj)");
  host.bind("Lone.saveobj", [] {
    Value deep = 1;
    // More cells than one value may nest, so the hook itself succeeds and the storing of its
    // result fails.
    for (int i = 0; i < 4200; ++i) deep = Value::cell({deep});
    return deep;
  });
  Value lone = host.call("Lone");
  lone.set("Tag", 5);
  SavedValues const set = saved({lone});
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:nestingLimit"));

  // Object 1: class 1, no custom value, the blank set 0.
  std::vector<std::uint32_t> const words = blobWords(set);
  // The same six words as for a Box with a custom value, except that the fourth is 0 here.
  EXPECT_THAT(std::span(words).subspan(words[4] / 4 + 6, 6), ElementsAre(1, 0, 0, 0, 0, 1));
  // The 5 is not in the set in any form, so Tag has the default. The object itself still loads,
  // valid and of its class.
  EXPECT_EQ(decode(set)[0].get("Tag"), 0);
}

TEST_F(Persistence, AChainOfAnyLengthMakesTheRoundTrip) {
  EXPECT_EQ(lengthOf(roundTrip(chain(5000))), 5000);
  // A save or load that called itself once for each link might still fit the stack at 5000, but is
  // likely to exhaust it at this length.
  EXPECT_EQ(lengthOf(roundTrip(chain(100000))), 100000);
}

// Value objects have no identity: a save reads each link where its property holds it, and keeps no
// copy of the tail behind it.
TEST_F(Persistence, AChainOfValueObjectsIsSavedWithoutCopiesOfItsTail) {
  host.writeClass("Pt", "class Pt\nproperty Next\nproperty Probe = 0\nmethod v = get.Probe(obj)");
  double most = 0;
  host.bind("Pt.get.Probe", [&] {
    // Sampled while each link is saved, since copies that are released before the save returns
    // could not be counted afterwards.
    most = std::max(most, host.queryFeature("zelocount").scalar());
    return Value(0);
  });
  Value const head = chain(1000, "Pt");
  double const before = host.queryFeature("zelocount").scalar();
  EXPECT_EQ(lengthOf(roundTrip(head)), 1000);
  // The bound allows a few temporary objects for each link. If every link kept a copy of its tail,
  // the copies would add up to 999 + 998 + ... + 1, which is nearly 500000.
  EXPECT_LT(most - before, 4 * 1000);
}

/// A chain of value objects, each of which holds the next one inside a container: in a cell, in a
/// struct, or deeper in both.
class ValueChainSave : public Persistence, public testing::WithParamInterface<std::string> {
 protected:
  ValueChainSave() {
    host.writeClass("Vlink",
                    "class Vlink\nproperty Next\nproperty Watch = 0\nmethod v = get.Watch(obj)");
    host.bind("Vlink.get.Watch", [this] {
      most = std::max(most, host.queryFeature("zelocount").scalar());
      return Value(0);
    });
  }

  // The parameter picks the container; any text but the first two means the deep form, a struct
  // around a cell around a cell. There the next link stands behind a 1, in second place. nextOf
  // has to unwrap exactly what is built here.
  Value held(Value const& next) const {
    if (GetParam() == "cell") return Value::cell({next});
    if (GetParam() == "struct") return Value::structure({{"f", next}});
    return Value::structure({{"f", Value::cell({1, Value::cell({next})})}});
  }

  Value linked(int length) {
    Value head = Value::empty();
    for (int i = 0; i < length; ++i) {
      Value link = host.call("Vlink");
      // The first link made, the tail, gets a container around an empty value and not an empty
      // Next. nextOf therefore works on the tail as well, and its empty result is what ends the
      // loop over a loaded chain.
      link.set("Next", held(head));
      head = link;
    }
    return head;
  }

  Value nextOf(Value const& link) const {
    Value const holder = link.get("Next");
    if (GetParam() == "cell") return holder.cells()[0];
    if (GetParam() == "struct") return holder.get("f");
    return holder.get("f").cells()[1].cells()[0];
  }

  double most = 0;  ///< The most objects alive while a link was saved.
};

TEST_P(ValueChainSave, KeepsNoCopyOfTheTail) {
  constexpr int kLength = 1000;
  Value const head = linked(kLength);
  // Taken once the chain stands, so the difference below counts what the save adds and not the
  // chain itself.
  double const before = host.queryFeature("zelocount").scalar();
  saved({head});
  EXPECT_LT(most - before, 4 * kLength);

  // What was saved as it stood loads as it was.
  constexpr int kLoaded = 50;
  int length = 0;
  for (Value link = roundTrip(linked(kLoaded)); !link.isEmpty(); link = nextOf(link)) ++length;
  EXPECT_EQ(length, kLoaded);
}

INSTANTIATE_TEST_SUITE_P(Holders, ValueChainSave, testing::Values("cell", "struct", "nested"));

/// A head over a chain of links whose load hooks replace them: each hook must see what it reaches
/// restored and replaced, and leave the last word, however long the chain.
class DeepPersistence : public Persistence, public testing::WithParamInterface<int> {
 protected:
  DeepPersistence() {
    host.writeClass("Head", "class Head < handle\nproperty Next\nmethod o = loadobj(s) [Static]");
    host.writeClass("Link", R"(class Link < handle
      property Next
      property Tag = 0
      property Upgraded = 0
      method o = loadobj(s) [Static])");
    // Replaces the loaded link by a new one that takes over its Next and Tag. This is right only
    // if the next link has been replaced by then, as the new link would otherwise hold the old one
    // for good.
    host.bind("Link.loadobj", [this](Value s) {
      hooks.push_back(static_cast<int>(s.get("Tag").scalar()));
      Value upgraded = host.call("Link");
      upgraded.set("Next", s.get("Next"));
      upgraded.set("Tag", s.get("Tag"));
      upgraded.set("Upgraded", 1);
      return upgraded;
    });
    // Walks the whole chain from the head's hook and marks what it finds: the first link gets Tag
    // -1, the second -2, and so on, as `seen` has already grown when its size is read. The
    // negative sign tells these from the saved places.
    host.bind("Head.loadobj", [this](Value s) {
      hooks.push_back(0);
      for (Value link = s.get("Next"); !link.isEmpty(); link = link.get("Next")) {
        seen.push_back(link.get("Upgraded").isTrue() ? 1 : 0);
        link.set("Tag", -static_cast<double>(seen.size()));
      }
      return s;
    });
  }

  /// Links numbered from 1, under a head.
  Value headedChain(int length) {
    Value next = Value::empty();
    for (int place = length; place > 0; --place) {
      Value link = node(next, "Link");
      link.set("Tag", place);
      next = link;
    }
    return node(next, "Head");
  }

  std::vector<int> hooks;  ///< The place of each link whose hook ran, and 0 for the head's.
  std::vector<int> seen;   ///< For each link that the head's hook reached, whether it was replaced.
};

TEST_P(DeepPersistence, EachHookSeesWhatItReachesCompleteAndHasTheLastWord) {
  int const length = GetParam();
  Value const head = roundTrip(headedChain(length));

  std::vector<int> expectedHooks;
  // The tail's hook runs first and the head's, logged as 0, last. For 20 links that is 20, 19,
  // ..., 1, 0: each hook runs after those of everything that it can reach.
  for (int place = length; place >= 0; --place) expectedHooks.push_back(place);
  EXPECT_EQ(hooks, expectedHooks);
  EXPECT_EQ(seen, std::vector<int>(length, 1));

  int place = 0;
  int wrong = 0;
  for (Value link = head.get("Next"); !link.isEmpty(); link = link.get("Next")) {
    ++place;
    // A positive Tag would mean that a link was replaced or written after the head's hook had
    // marked it. The errors are counted and checked once, so a failure does not print a line for
    // each of 10000 links.
    wrong += !link.get("Upgraded").isTrue() || link.get("Tag").scalar() != -place;
  }
  EXPECT_EQ(place, length);
  EXPECT_EQ(wrong, 0);
}

// The same expectations for a short chain and for one far too long to treat as a shallow graph, so
// that a different way of handling depth cannot show in the order of the hooks.
INSTANTIATE_TEST_SUITE_P(Depths, DeepPersistence, testing::Values(20, 10000));

/// A chain of links, each of whose get methods logs its place, followed in the set by an object
/// whose get method changes the deepest link, which it does not save: the save must run them, and
/// capture the link, as the recursion would, however long the chain.
class DeepSave : public Persistence, public testing::WithParamInterface<int> {
 protected:
  DeepSave() {
    host.writeClass("Link", R"(class Link < handle
      property Next
      property Tag = 0
      property Probe
      method v = get.Probe(obj))");
    // Target is Transient, so the save does not reach the link through the changer; it is there
    // for the get method to write to.
    host.writeClass("Changer", R"(class Changer < handle
      property Target [Transient]
      property Probe
      method v = get.Probe(obj))");
    host.bind("Link.get.Probe", [this](Value obj) {
      log.push_back(static_cast<int>(obj.get("Tag").scalar()));
      return Value(0);
    });
    // Changes the deepest link after the chain has been saved, as the changer follows it in the
    // list. If the save had put off reading that link, it would find -1 there.
    host.bind("Changer.get.Probe", [this](Value obj) {
      log.push_back(0);
      obj.get("Target").set("Tag", -1);
      return Value(0);
    });
  }

  std::vector<int> log;  ///< The place of each link whose get method ran, and 0 for the changer's.
};

TEST_P(DeepSave, UserCodeRunsAndValuesAreCapturedAsInAShallowGraph) {
  int const length = GetParam();
  Value head = Value::empty();
  Value deepest;
  for (int place = length; place > 0; --place) {
    head = node(head, "Link");
    head.set("Tag", place);
    // The first link made is the tail; it is kept here to be the changer's target.
    if (place == length) deepest = head;
  }
  Value changer = host.call("Changer");
  changer.set("Target", deepest);

  Values const loaded = decode(saved({head, changer}));
  std::vector<int> expected;
  // Next is declared before Probe, so a link's successors are saved before its own Probe is read:
  // the log starts at the deepest place and ends with the changer's 0.
  for (int place = length; place >= 0; --place) expected.push_back(place);
  EXPECT_EQ(log, expected);

  Value link = loaded[0];
  for (int place = 1; place < length; ++place) link = link.get("Next");
  EXPECT_TRUE(link.get("Next").isEmpty());
  // The tail loads with the Tag that it had when its turn came, not with the -1 that the changer
  // wrote during the same save.
  EXPECT_EQ(link.get("Tag").scalar(), length);
}

INSTANTIATE_TEST_SUITE_P(Depths, DeepSave, testing::Values(20, 10000));

TEST_F(Persistence, CellsNestedBeyondTheBoundAreRefusedAloud) {
  Value deep = 1;
  for (int i = 0; i < 4200; ++i) deep = Value::cell({deep});
  // When saving by properties, a value nested too deep fails the whole encode, unlike the result
  // of a save hook, which costs a warning and leaves the object without data.
  EXPECT_THAT([&] { return encode({node(deep)}); }, Raises("VELKOR:class:nestingLimit"));

  SavedValues set = encode({node(1)});
  Values slots = set.savedSet.cells();
  // A set that no save would write: the stored value of Next is exchanged for the deep one by
  // hand. The load refuses that value with a warning, and still gives the object, whose Next stays
  // empty.
  slots[2] = deep;
  set.savedSet = Value::cell(slots);
  EXPECT_TRUE(decode(set)[0].get("Next").isEmpty());
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:load:classError"));
}

TEST_F(Persistence, AnObjectThatLoadobjDeletesIsADeletedHandleInItsReferrers) {
  host.writeClass("L", "class L < handle\nproperty Next\nmethod o = loadobj(s) [Static]");
  host.bind("L.loadobj", [&](Value s) {
    // Only the tail has an empty Next, so exactly one link of the chain is deleted, by its own
    // hook, before its referrer is complete.
    if (s.get("Next").isEmpty()) host.call("delete", s);
    return s;
  });
  for (int depth : {1, 3, 2000}) {
    // The chain has one link more than the steps taken below: with a depth of 3 there are four
    // links, and three steps lead from the head to the deleted one.
    Value last = roundTrip(chain(depth + 1, "L"));
    for (int i = 0; i < depth; ++i) last = last.get("Next");
    expectDeletedHandle(last, "L");
  }

  // The same one wherever the set names it, also where it stands first.
  Value const inner = node(Value::empty(), "L");
  // Here the deleted object is named by the list itself and by two referrers after it; all of them
  // must get one and the same deleted handle.
  Values const loaded = decode(saved({inner, node(inner, "L"), node(inner, "L")}));
  expectDeletedHandle(loaded[0], "L");
  auto const elementOf = [](Value const& value) { return omGetArrayElement(value.array(), 0); };
  EXPECT_EQ(elementOf(loaded[1].get("Next")), elementOf(loaded[0]));
  EXPECT_EQ(elementOf(loaded[2].get("Next")), elementOf(loaded[0]));
}

TEST_F(Persistence, AConstructorRunsOnLoadOnlyOnRequestAndMayFail) {
  host.writeClass("Built",
                  "class Built [ConstructOnLoad] < handle\nproperty Next\nmethod o = Built()");
  int runs = 0;
  host.bind("Built.Built", [&] { ++runs; });
  // Node does not ask for its constructor on load, so this count must not grow for the inner
  // object.
  host.bind("Node.Node", [&] { ++runs; });
  SavedValues const set = saved({node(node(1), "Built")});
  // Making the objects ran constructors as well; from here on the load alone is counted.
  runs = 0;
  EXPECT_EQ(decode(set)[0].get("Next").get("Next"), 1);
  EXPECT_EQ(runs, 1);

  host.bind("Built.Built", [] { raiseError("test:no", "No."); });
  // A constructor that raises leaves nothing to restore into: an array without elements, and the
  // constructor's own message inside the warning.
  EXPECT_EQ(omGetArrayElement(decode(set)[0].array(), 0), nullptr);
  EXPECT_THAT(host.takeWarnings(),
              ElementsAre(Warning{"VELKOR:load:classError",
                                  "Error loading an object of class 'Built':\nNo."}));

  // Made and then deleted: a deleted handle, as if it had been saved so.
  host.bind("Built.Built", [&](Value obj) { host.call("delete", obj); });
  expectDeletedHandle(decode(set)[0], "Built");
  host.takeWarnings();
}

TEST_F(Persistence, AClassThatIsGoneOrBrokenIsReportedOnce) {
  struct {
    char const* text;
    char const* id;
  } const cases[] = {{nullptr, "VELKOR:load:classNotFound"},
                     {"class Pt\nnonsense", "VELKOR:load:classError"},
                     {"class Pt < Missing", "VELKOR:load:classError"}};
  for (auto const& [text, id] : cases) {
    host.writeClass("pkg.Pt", "class Pt");
    SavedValues const set = savedBeforeChanging("pkg.Pt()", "pkg.Pt", text);
    // A class that failed is not taken as sound by the next load.
    EXPECT_EQ(decode(set)[0], Value::empty());
    EXPECT_THAT(host.takeWarningIds(), ElementsAre(id));
    // Loaded a second time without any change, the set has to give the same result and the same
    // warning again.
    EXPECT_EQ(decode(set)[0], Value::empty());
    std::vector<Warning> const warnings = host.takeWarnings();
    ASSERT_EQ(warnings.size(), 1) << id;
    EXPECT_EQ(warnings[0].id, id);
    // The report names the class without its package, Pt and not pkg.Pt.
    EXPECT_THAT(warnings[0].text, testing::StartsWith("Error loading an object of class 'Pt':\n"));
    if (!text) {
      EXPECT_EQ(warnings[0].text,
                "Error loading an object of class 'Pt':\nIts class cannot be found.");
    }
  }
}

TEST_F(Persistence, MetaObjectsAreNotMadeAgain) {
  // These belong to the class system or to the machinery of saved sets. They load as an array
  // without elements, with a warning, instead of as a second copy.
  for (char const* expression : {"?Node", "meta.package.fromName('meta')", "FileWrapper__()"}) {
    Value const loaded = roundTrip(host.evaluate(expression));
    EXPECT_EQ(omGetArrayElement(loaded.array(), 0), nullptr) << expression;
    EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:load:classErrorNoCtor")) << expression;
  }
}

TEST_F(Persistence, DynamicPropertiesComeBackWithTheirAttributes) {
  host.writeClass("Bag", "class Bag < dynamicprops");
  SavedValues set;
  {
    Value bag = host.call("Bag");
    Value const self = host.value("addprop", bag, "Self");
    host.value("addprop", bag, "Scratch").set("Transient", true);
    Value locked = host.value("addprop", bag, "Next");
    bag.set("Self", bag);
    bag.set("Next", 4);
    // Set after the value of Next, because from here on the outside can no longer write it. The
    // load has to bring the value and the attribute back all the same.
    locked.set("SetAccess", "private");
    set = saved({bag, self});
  }
  {
    Values loaded = decode(set);
    EXPECT_EQ(loaded[0].get("Self"), loaded[0]);
    EXPECT_EQ(loaded[0].get("Next"), 4);
    EXPECT_THAT([&] { loaded[0].set("Next", 5); }, Raises("VELKOR:class:SetProhibited"));
    // Transient dynamic properties are left out altogether: not just the value, but the property
    // itself is absent.
    EXPECT_TRUE(host.value("findprop", loaded[0], "Scratch").isEmpty());
    // The meta-object of a dynamic property, saved by itself beside its owner, comes back as a
    // deleted handle.
    EXPECT_THAT([&] { return loaded[1].get("Name"); }, Raises("VELKOR:class:InvalidHandle"));
  }

  // One name is the class's own by now, and the constructor makes the other, which then takes the
  // saved value as from anybody.
  host.writeClass("Bag",
                  "class Bag [ConstructOnLoad] < dynamicprops\nproperty Self\nmethod o = Bag()");
  struct Case {
    char const* access;
    bool takesValue;
  };
  for (Case const& c : {Case{"public", true}, Case{"private", false}}) {
    host.bind("Bag.Bag",
              [&](Value obj) { host.value("addprop", obj, "Next").set("SetAccess", c.access); });
    host.clearClasses();
    Value const next = decode(set)[0].get("Next");
    EXPECT_EQ(next.isEmpty(), !c.takesValue) << c.access;
    if (c.takesValue) {
      EXPECT_EQ(next, 4);
    }
    // The class's own Self always costs one warning. A private Next costs a second, because the
    // saved 4 is refused and Next stays empty; a public one takes the 4 quietly.
    std::size_t const warnings = c.takesValue ? 1 : 2;
    EXPECT_THAT(host.takeWarningIds(),
                testing::AllOf(testing::SizeIs(warnings), testing::Each("VELKOR:load:classError")))
        << c.access;
  }
}

// The dynamic properties of an object are followed as it has them when each one's turn comes: one
// that the save of an earlier one removes is not saved, and one that it adds is.
TEST_F(Persistence, ADynamicPropertyThatTheSaveAddsOrRemovesIsSavedAsTheObjectHasIt) {
  host.writeClass("Bag", "class Bag < dynamicprops");
  host.writeClass("Shifter",
                  "class Shifter < handle\nproperty Probe = 0\nmethod v = get.Probe(obj)");
  Value bag = host.call("Bag");
  for (char const* name : {"First", "Gone", "Kept"}) host.call("addprop", bag, name);
  // First is saved first, and its value is the object whose get method changes the bag, so the
  // change falls before the turns of Gone and Kept.
  bag.set("First", host.call("Shifter"));
  bag.set("Gone", 1);
  bag.set("Kept", 2);
  host.bind("Shifter.get.Probe", [&] {
    // True until Gone has been deleted, so the change is made once even if the get method runs
    // again.
    if (!host.value("findprop", bag, "Gone").isEmpty()) {
      host.call("delete", host.value("findprop", bag, "Gone"));
      host.call("addprop", bag, "Added");
      bag.set("Added", 3);
    }
    return Value(0);
  });

  Value const loaded = roundTrip(bag);
  // Shows that the change did take place during the save; the checks on the loaded bag mean little
  // without it.
  EXPECT_TRUE(host.value("findprop", bag, "Gone").isEmpty());
  EXPECT_TRUE(host.value("findprop", loaded, "Gone").isEmpty());
  EXPECT_TRUE(loaded.get("First").isa("Shifter"));
  EXPECT_EQ(loaded.get("Kept"), 2);
  ASSERT_FALSE(host.value("findprop", loaded, "Added").isEmpty());
  EXPECT_EQ(loaded.get("Added"), 3);
}

// A dynamic property's meta-object is saved with the arrays of its attributes kept whole, and the
// access methods that it has not are empty arrays.
TEST_F(Persistence, ADamagedSetCannotMakeAnObjectItsOwnAccessMethod) {
  host.writeClass("Bag", "class Bag < dynamicprops");
  SavedValues set;
  {
    Value bag = host.call("Bag");
    host.call("addprop", bag, "Self");
    bag.set("Self", 4);
    set = saved({bag});
  }
  Values cells = set.savedSet.cells();
  // The loop covers the cells that hold stored arrays. These begin at the third cell, after the
  // blob, and end before the last one.
  int const lastKept = static_cast<int>(cells.size()) - 2;
  for (int i = 2; i <= lastKept; ++i) {
    if (cells[i].className() == "double" && cells[i].isEmpty())
      cells[i] = Value::cell({set.values[0]});
  }
  SavedValues const damaged{set.values, Value::cell(cells)};
  // Without at least one exchanged cell, the rest of the test would be run on the sound set.
  ASSERT_NE(damaged.savedSet, set.savedSet);

  static_cast<void>(decode(set));  // Makes the meta-objects of the class.
  double const before = host.queryFeature("zelocount").scalar();
  {
    Value const bag = decode(damaged)[0];
    Value const property = host.value("findprop", bag, "Self");
    EXPECT_TRUE(property.get("GetMethod").isEmpty());
    EXPECT_TRUE(property.get("SetMethod").isEmpty());
  }
  // A cycle through an access method would be hidden from the cycle test.
  EXPECT_EQ(host.queryFeature("zelocount").scalar(), before);
}

TEST_F(Persistence, ATreeKeepsItsOrder) {
  test::NativeClass branch("Branch");
  branch.property("Tag").info().setConnectivity(ZELConnectivity::Tree);
  std::vector<ZELInterfacePtr> nodes;
  for (int i = 0; i < 4; ++i) {
    nodes.push_back(branch.make());
    Value::adopt(omCreateZELOScalar(nodes[i])).set("Tag", i);
    // Node 2 goes under node 1, and nodes 1 and 3 go under node 0. Breadth first, that reads 0, 1,
    // 3, 2; had the load lost the nesting or the order of the siblings, the sequence would differ.
    if (i > 0) nodes[i == 2 ? 1 : 0]->addChild(ZELGetPublicClient(), nodes[i]);
  }

  Value const root = roundTrip(Value::adopt(omCreateZELOScalar(nodes[0])));
  std::vector<double> tags;
  for (ZELInterfacePtr const& loaded :
       ZELIterator(omGetArrayElement(root.array(), 0), IteratorType::BreadthFirst)) {
    tags.push_back(Value::adopt(omCreateZELOScalar(loaded)).get("Tag").scalar());
  }
  EXPECT_THAT(tags, ElementsAre(0, 1, 3, 2));
}

// A child that the get method of its elder sibling moves under that sibling is saved there, and
// the rest of the parent's children follow as they are after the move.
TEST_F(Persistence, AChildThatTheSaveMovesLoadsUnderItsNewParent) {
  test::NativeClass branch("Branch");
  branch.property("Tag").info().setConnectivity(ZELConnectivity::Tree);
  host.writeClass("Mover", "class Mover < Branch\nproperty Probe = 0\nmethod v = get.Probe(obj)");
  auto const tag = [](ZELInterfacePtr const& node, int value) {
    Value::adopt(omCreateZELOScalar(node)).set("Tag", value);
  };
  ZELInterfacePtr const root = branch.make();
  ZELInterfacePtr const mover = omGetArrayElement(host.call("Mover").array(), 0);
  ZELInterfacePtr const second = branch.make();
  ZELInterfacePtr const third = branch.make();
  int place = 0;
  for (ZELInterfacePtr const& node : {root, mover, second, third}) {
    tag(node, place);
    // The root has place 0 and is not added to itself; the other three become its children in the
    // order of their tags.
    if (place++ > 0) root->addChild(ZELGetPublicClient(), node);
  }
  host.bind("Mover.get.Probe", [&](Value obj) {
    // Adding a node that has a parent moves it. This runs while the root's first child is being
    // saved, so the second leaves the list of children that the save is still going through.
    omGetArrayElement(obj.array(), 0)->addChild(ZELGetPublicClient(), second);
    return Value(0);
  });

  Value const loaded = roundTrip(Value::adopt(omCreateZELOScalar(root)));
  auto const childTags = [](ZELInterfacePtr const& parent) {
    std::vector<double> tags;
    for (ZELInterfacePtr child = parent->getChild(); child; child = child->getNextSibling()) {
      tags.push_back(Value::adopt(omCreateZELOScalar(child)).get("Tag").scalar());
    }
    return tags;
  };
  ZELInterfacePtr const loadedRoot = omGetArrayElement(loaded.array(), 0);
  // The second is no longer beside the mover, and the third was not skipped on account of the
  // move.
  ASSERT_THAT(childTags(loadedRoot), ElementsAre(1, 3));
  EXPECT_THAT(childTags(loadedRoot->getChild()), ElementsAre(2));
}

class EnumerationPersistence : public Persistence {
 protected:
  EnumerationPersistence() { host.writeClass("Level", kLevel); }

  // One member twice with another between, and not in the order of the class, so that neither
  // repeats nor the declared order can pass for the saved order.
  Value bab(std::string const& name) {
    Value const b = host.evaluate(name + ".B");
    return host.value("horzcat", b, host.evaluate(name + ".A"), b);
  }

  static constexpr char kLevel[] = "class Level [Enumeration] < int32\nenum A(1)\nenum B(2)";
};

TEST_F(EnumerationPersistence, MembersAreSavedByName) {
  SavedValues const set = saved({bab("Level")});
  Value const form = encodedObjects(set.values[0]);
  // Each member is listed once, in the order of first appearance: B is 0 and A is 1, so B, A, B
  // gives 0, 1, 0 with two names.
  EXPECT_THAT(form.get("ValueIndices").numbers(), ElementsAre(0, 1, 0));
  EXPECT_EQ(form.get("ValueNames").count(), 2);

  Value const loaded = decode(set)[0];
  EXPECT_EQ(loaded.className(), "Level");
  EXPECT_THAT(host.value("int32", loaded).numbers(), ElementsAre(2, 1, 2));
  EXPECT_EQ(roundTrip(host.value("Level.empty")).className(), "Level");
}

// Native code may hold each member in an object of its own, rather than one object of all their
// numbers. Each element is then its own object's member, to the display as to the save.
TEST_F(EnumerationPersistence, EachObjectOfAnArrayOfSeveralIsTheMemberThatItWraps) {
  // The array is filled element by element through the native interface, so each place holds a
  // separate object with a single number, unlike what horzcat makes of the members.
  Value const members = Value::adopt(omCreateZELOMatrix(1, 2, "Level"));
  omSetArrayElement(members.array(), 0, omGetArrayElement(host.evaluate("Level.B").array(), 0));
  omSetArrayElement(members.array(), 1, omGetArrayElement(host.evaluate("Level.A").array(), 0));
  auto const shown = [&](Value const& objects) {
    omDisp(objects.array());
    return host.takeOutput();
  };
  EXPECT_EQ(shown(members), "    B    A\n\n");

  SavedValues const set = saved({members});
  EXPECT_THAT(encodedObjects(set.values[0]).get("ValueIndices").numbers(), ElementsAre(0, 1));
  Value const loaded = decode(set)[0];
  EXPECT_EQ(loaded.className(), "Level");
  EXPECT_THAT(host.value("int32", loaded).numbers(), ElementsAre(2, 1));
  EXPECT_EQ(shown(loaded), "    B    A\n\n");
}

// Native code may also put an object of another class there. Whatever number it wraps, it is no
// member, one object alone or among others, as one of another class would be to a handle or value
// enumeration.
TEST_F(EnumerationPersistence, AnObjectOfAnotherClassIsNoMemberWhateverItWraps) {
  host.writeClass("Rival", "class Rival [Enumeration] < int32\nenum X(2)");
  host.writeClass("Count", "class Count < int32\nmethod obj = Count(n)\nsuper int32(n)");
  // Makes an array that claims the class Level whatever its elements are; nothing but the native
  // interface puts a foreign object into one.
  auto const levels = [](Values const& elements) {
    Value array = Value::adopt(omCreateZELOMatrix(1, elements.size(), "Level"));
    for (std::size_t i = 0; i < elements.size(); ++i) {
      omSetArrayElement(array.array(), i, omGetArrayElement(elements[i].array(), 0));
    }
    return array;
  };
  auto const shown = [&](Value const& objects) {
    omDisp(objects.array());
    return host.takeOutput();
  };
  // Both wrap a 2, the number of Level.B. Code that looked at the number alone would show B for
  // them.
  for (Value const& stranger : {host.evaluate("Rival.X"), host.value("Count", 2)}) {
    Value const alone = levels({stranger});
    EXPECT_EQ(shown(alone), "    []\n\n");
    EXPECT_EQ(host.value("char", alone).text(), "[]");

    Value const among = levels({stranger, host.evaluate("Level.A")});
    EXPECT_EQ(shown(among), "    []   A\n\n");
    SavedValues const set = saved({among});
    EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:InvalidEnum"));
    // The stranger gives no name, so just A is saved, and the warning tells of the loss.
    EXPECT_EQ(encodedObjects(set.values[0]).get("ValueNames").count(), 1);
  }
}

// A member's saved value that does not load, or is no member, counts as a changed value.
TEST_F(EnumerationPersistence, AMemberThatDoesNotLoadTakesItsCurrentValue) {
  SavedValues set = saved({bab("Level")});
  Value const form = encodedObjects(set.values[0]);
  Value nothing = Value::adopt(qvCreateNumericMatrix_730(5, 1, kQvUint32));
  // The same layout as a saved object's numbers, but with 0 for the object, so that it yields no
  // member. It replaces the value of B, the first name in the set.
  std::uint32_t const words[] = {0xDD000000, 2, 1, 1, 0};
  std::memcpy(qvGetData(nothing.array()), words, sizeof words);
  Values members = form.get("Values").cells();
  members[0] = nothing;

  std::vector<std::pair<std::string, Value>> fields;
  // The struct is built anew field by field, with just Values exchanged, and marked again as a
  // saved object, since the load would otherwise see a plain struct.
  for (char const* name : {"InterfaceHackTag", "ClassName", "ValueNames", "Values", "ValueIndices",
                           "BuiltinClassName"}) {
    fields.emplace_back(name,
                        std::string(name) == "Values" ? Value::cell(members) : form.get(name));
  }
  set.values[0] = markAsObjects(Value::structure(fields));
  // B gets the 2 that the class gives it now, so the numbers are as if nothing had been damaged,
  // and the warning is the one sign of it.
  EXPECT_THAT(host.value("int32", decode(set)[0]).numbers(), ElementsAre(2, 1, 2));
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:EnumerationValueChanged"));
}

TEST_F(EnumerationPersistence, HandleMembersComeBackAsThemselves) {
  host.writeClass("Side", "class Side [Enumeration]\nenum A\nenum B");
  // Compared with members evaluated afresh: a member of a handle enumeration exists once, so the
  // load must find it instead of making another.
  EXPECT_EQ(roundTrip(node(bab("Side"))).get("Next"), bab("Side"));
}

TEST_F(EnumerationPersistence, AChangedClassGivesItsNewValuesOrTheNames) {
  struct {
    char const* text;
    char const* id;
  } const cases[] = {
      {"class Level [Enumeration] < int32\nenum A(5)\nenum B(2)",
       "VELKOR:class:EnumerationValueChanged"},
      {"class Level [Enumeration] < int32\nenum B(2)", "VELKOR:class:EnumerationNameMissing"},
      {"class Level < int32", "VELKOR:class:EnumNotLoadableAsEnum"},
      {"class Level < Missing", "VELKOR:load:classError"},
      {nullptr, "VELKOR:class:EnumerableClassNotFound"}};
  // Saved once from the first form of Level; the same set then meets each changed class in turn.
  SavedValues const set = saved({bab("Level")});
  for (auto const& [text, id] : cases) {
    text ? host.writeClass("Level", text) : host.removeFile("Level");
    host.clearClasses();
    Value const loaded = decode(set)[0];
    EXPECT_THAT(host.takeWarningIds(), ElementsAre(id));
    // Only the first case still has both names, so the load can give members: B is still 2, and A
    // is now 5. In the others it falls back to a struct with the names and indices, from which no
    // saved information is lost.
    if (text == cases[0].text) {
      EXPECT_THAT(host.value("int32", loaded).numbers(), ElementsAre(2, 5, 2));
    } else {
      EXPECT_THAT(loaded.get("ValueNames").texts(), ElementsAre("B", "A"));
      EXPECT_THAT(loaded.get("ValueIndices").numbers(), ElementsAre(0, 1, 0));
    }
  }
}

TEST_F(EnumerationPersistence, AMemberThatCannotBeNamedIsReported) {
  // NaN is equal to nothing, itself included, so a member that wraps it cannot be found again by
  // comparing numbers.
  host.writeClass("Odd", "class Odd [Enumeration] < double\nenum One(1)\nenum None(NaN)");
  encode({host.evaluate("Odd.None")});
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:InvalidEnum"));
}

class MixedPersistence : public Persistence {
 protected:
  MixedPersistence() {
    host.writeClass("Root",
                    "class Root < HeterogeneousHandle\n"
                    "method o = getDefaultObject() [Static]");
    host.writeClass("A", "class A < Root");
    host.writeClass("B", "class B < Root");
    host.bind("Root.getDefaultObject", [this] { return host.call("A"); });
  }
};

TEST_F(MixedPersistence, EachElementKeepsItsClassOrIsReplaced) {
  SavedValues const set = saved({host.evaluate("horzcat(A(), B(), Root())")});
  auto const classes = [&] {
    Value const loaded = decode(set)[0];
    std::string names = loaded.className() + ":";
    for (std::size_t i = 0; i < loaded.count(); ++i) names += loaded.at(i).className();
    return names;
  };
  // The class of the whole array stands before the colon, and that of each element after it: the
  // joined array is a Root, while its elements remain A, B and Root.
  EXPECT_EQ(classes(), "Root:ABRoot");

  host.removeFile("B");
  host.clearClasses();
  // B's place is taken by the default object, an A, so the count and the places of the others do
  // not change.
  EXPECT_EQ(classes(), "Root:AARoot");
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:DefaultObjectSubstitution"));

  host.bind("Root.getDefaultObject", [] { return 5; });
  // A 5 is no object of Root. With no usable replacement the whole array is given up, and an empty
  // one of the class is left.
  EXPECT_EQ(classes(), "Root:");
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:InvalidDefaultObject"));

  // The inherited getDefaultObject is abstract, and gives nothing.
  host.writeClass("Root", "class Root < HeterogeneousHandle");
  host.clearClasses();
  EXPECT_EQ(classes(), "Root:");
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:InvalidDefaultObject"));
}

TEST_F(MixedPersistence, ElementsThatNoLongerBelongTogetherAreReported) {
  SavedValues const set = savedBeforeChanging("horzcat(A(), B())", "B", "class B < handle");
  // B still exists but has left the family. Both elements are kept, with a warning that the array
  // no longer holds together.
  EXPECT_EQ(decode(set)[0].count(), 2);
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:LoadedHetArrayInvalid"));

  host.writeClass("Root", "class Root < handle");
  host.clearClasses();
  // Root is no longer a class that may hold different ones, so there is no array to put the
  // elements in: what loads is 0 by 1.
  EXPECT_THAT(decode(set)[0].size(), ElementsAre(0, 1));
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:loadInconsistentClass"));
}

TEST_F(Persistence, OldStyleObjectsKeepTheirClassAndTheirObjects) {
  host.folder().writeFunction("@poly/poly", [&](Value inner) {
    return host.value("class", Value::structure({{"inner", inner}}), "poly");
  });
  // Reads the first field of the object's data directly, as the old-style object is a struct
  // underneath with `inner` as its one field.
  host.folder().writeFunction("@poly/inner",
                              [](Value p) { return Value::share(qvGetCell_730(p.array(), 0)); });
  Value const loaded = roundTrip(node(host.value("poly", node(6)))).get("Next");
  EXPECT_EQ(loaded.className(), "poly");
  EXPECT_EQ(host.value("inner", loaded).get("Next"), 6);
}

TEST_F(Persistence, TheHostsHookReplacesWhatIsStored) {
  zeloSetPostLoadObjectFcn(
      [](qvArray* value) { return qvIsChar(value) ? qvCreateString("replaced") : value; });
  // The hook is set for the process and not for this host, so it has to be removed on every way
  // out, a failed assertion included; later tests would otherwise have their texts replaced.
  ScopeExit const uninstall([] { zeloSetPostLoadObjectFcn(nullptr); });
  EXPECT_EQ(roundTrip(node("original")).get("Next"), "replaced");
}

TEST_F(Persistence, AValueThatCannotBeStoredLeavesNoEntry) {
  zeloSetPostLoadObjectFcn([](qvArray* value) {
    if (qvIsChar(value)) raiseError("test:no", "No.");
    return value;
  });
  ScopeExit const uninstall([] { zeloSetPostLoadObjectFcn(nullptr); });
  Value object = node("unstorable");
  object.set("Tag", 5);
  SavedValues const set = saved({object});

  // Set 0 is blank; set 1 has one entry, Tag (name 2) in stored array 0.
  std::vector<std::uint32_t> const words = blobWords(set);
  EXPECT_THAT(std::span(words).subspan(words[5] / 4 + 2, 4), ElementsAre(1, 2, 1, 0));
  // The property whose value could not be stored is just absent from the set: the save goes on,
  // Tag arrives, and Next stays as a new object has it.
  Value const loaded = decode(set)[0];
  EXPECT_EQ(loaded.get("Tag"), 5);
  EXPECT_TRUE(loaded.get("Next").isEmpty());
}

/// Another object system, which has taken over the class "Gone".
struct ForeignObjects {
  static inline qvOpaqueType const* type = nullptr;
  static inline std::vector<double> given;
  static inline bool hadState = false;

  // Registers the foreign type once for the process and leaves it in place. The table is static
  // because the callbacks are needed long after this function returns. For any class but Gone it
  // answers that it has none, so other classes are not affected.
  static void install() {
    static qvOpaqueCallbacks callbacks = [] {
      qvOpaqueCallbacks table{};
      table.createClassArray = [](char const* name) {
        return std::strcmp(name, "Gone") == 0 ? qvCreateOpaqueMatrix(0, 0, type) : nullptr;
      };
      table.searchClassArray = [](char const*) -> qvArray* { return nullptr; };
      table.classExists = [](char const*) { return false; };
      table.findStaticMethod = [](char const*) -> qvArray* { return nullptr; };
      table.destroyData = [](qvArray*) {};
      // Records what it is given and returns a plain 7, which nothing else in the test could
      // produce, so the caller can tell that this function made the result.
      table.load = [](qvArray const*, qvArray const* saved, qvArray** state) {
        given = Value::share(saved).numbers();
        hadState = state != nullptr;
        return qvCreateDoubleScalar(7);
      };
      return table;
    }();
    if (!type) type = qvSubclassOpaqueArray("Foreign", &callbacks);
  }
};

TEST_F(Persistence, AClassThatAnotherObjectSystemHasNowIsLoadedByIt) {
  host.writeClass("Gone", "class Gone < handle");
  SavedValues const set = savedBeforeChanging("Gone()", "Gone");
  ForeignObjects::install();
  EXPECT_EQ(decode(set)[0], 7);
  // The foreign system gets the object's numbers just as they were saved, together with a place
  // for state.
  EXPECT_THAT(ForeignObjects::given, ElementsAre(0xDD000000, 2, 1, 1, 1, 1));
  EXPECT_TRUE(ForeignObjects::hadState);
}

TEST_F(Persistence, NativeCodeReachesIntoASetAndMayAddToIt) {
  SavedValues set = saved({node(1)});
  Value const wrapper = Value::adopt(omGetZELOFileWrapper(set.savedSet.array()));
  omGetZELOInterface(wrapper.array(), 1);
  // A number far beyond the set; the call is made for its own sake and must neither raise nor
  // disturb the steps below.
  omGetZELOInterface(wrapper.array(), 99);
  Value const first = Value::adopt(
      omLoadZELOInterfaceArray(wrapper.array(), encodedObjects(set.values[0]).array()));
  EXPECT_EQ(first.get("Next"), 1);

  qvArray* state = wrapper.array();
  auto const save = [&](Value const& value) {
    // Saving through the callbacks with the wrapper as the state adds the value to that open set,
    // instead of starting a new one.
    return Value::adopt(qvGetCallbacks(state).save(value.array(), &state));
  };
  EXPECT_EQ(save(wrapper), set.savedSet);
  set.values.push_back(markAsObjects(save(node(2))));
  // Has to follow the save of node(2): the wrapper's content is written out here, and the object
  // added after this would not be in it.
  set.savedSet = save(wrapper);
  Values const loaded = decode(set);
  EXPECT_EQ(loaded[0].get("Next"), 1);
  EXPECT_EQ(loaded[1].get("Next"), 2);
}

TEST_F(Persistence, ASaveThatRunsOutOfMemoryNeverLacksDataSilently) {
  Value const original = node(Value::cell({node("inner")}));
  // Lets the first allocation of the save fail, then the second, and so on. Each round must either
  // raise the out-of-memory error or give a set that loads whole; a set that lacks something
  // without an error is the one outcome ruled out.
  for (std::size_t n = 1;; ++n) {
    SavedValues set;
    failAllocation(n);
    try {
      set = encode({original});
    } catch (Quorvane::System::IUserException const& error) {
      EXPECT_EQ(error.GetID(), "VELKOR:class:OutOfMemory");
      continue;
    }
    // Still pending means that the save finished with fewer than n allocations, so each of them
    // has had its turn and the loop may end. It has to be read before the next line clears it.
    bool const isLast = isAllocationFailurePending();
    // Switched off before the load, whose own allocations would otherwise meet the failure.
    failAllocation(0);
    ASSERT_EQ(decode(set)[0].get("Next").cells()[0].get("Next"), "inner") << n;
    if (isLast) break;
  }
}

}  // namespace
}  // namespace zelo
