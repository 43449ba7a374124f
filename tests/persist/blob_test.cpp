// The bytes of a saved set: as they are written, as older versions wrote them, and damaged.

#include <algorithm>
#include <cstring>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <tests/support/native_class.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/persist/saved_sets.hpp>

namespace zelo {
namespace {

using namespace standin;
using testing::ElementsAre;
using testing::IsEmpty;

using Words = std::vector<std::uint32_t>;
using Bytes = std::vector<std::uint8_t>;

// The first word of an encoded object array. The words after it are the number of dimensions, the
// dimensions, the object numbers and the class number.
constexpr std::uint32_t kMark = 0xDD000000;
constexpr char kInconsistent[] = "VELKOR:load:FileInconsistent";

// Gives an N-by-1 uint8 or uint32 matrix, picked by the element size alone, so T has to be a
// one-byte or a four-byte unsigned type.
template <class T>
Value column(std::vector<T> const& numbers) {
  Value result = Value::adopt(
      qvCreateNumericMatrix_730(numbers.size(), 1, sizeof(T) == 1 ? kQvUint8 : kQvUint32));
  std::ranges::copy(numbers, qvGetData<T>(result.array()));
  return result;
}

// Encodes a 1-by-1 array: two dimensions, 1 and 1, then the object and its class. Both numbers
// count from 1, since record 0 of each table is the blank one.
Value objectNumbered(std::uint32_t number, std::uint32_t classNumber = 1) {
  return column(Words{kMark, 2, 1, 1, number, classNumber});
}

/// A set put together by hand. Each table lacks its blank record; a record is its words.
struct HandMade {
  // Lays the set out as a 40-byte header, the names, and then the tables in the order of their
  // offsets in the header. The default set takes 168 bytes: names end at 48, classes at 80,
  // objects at 128 and property sets at 168.
  Bytes blob() const {
    Bytes bytes(40);
    // Rounds the size up to a multiple of 8 with zero bytes: 47 becomes 48, and 48 stays.
    auto const pad = [&] { bytes.resize((bytes.size() + 7) / 8 * 8); };
    // Writes the low 32 bits of a word at a byte offset in the chosen byte order, growing the blob
    // when the offset is its end. In big-endian order 3 becomes 0, 0, 0, 3.
    auto const put = [&](std::size_t at, std::size_t word) {
      bytes.resize(std::max(bytes.size(), at + 4));
      for (int i = 0; i < 4; ++i) bytes[at + (bigEndian ? 3 - i : i)] = word >> (8 * i);
    };
    auto const section = [&](std::size_t header, Words const& blank, std::vector<Words> table) {
      // The offset is noted even for an empty table, whose section then starts where the next one
      // does.
      put(header, bytes.size());
      // The blank record takes place 0, so that the records given by hand are numbered from 1. An
      // empty table gets none.
      if (!table.empty()) table.insert(table.begin(), blank);
      for (Words const& record : table) {
        for (std::uint32_t const word : record) put(bytes.size(), word);
        // Padding follows each record, not just the table: a property set of two entries has 7
        // words, 28 bytes, and takes 32.
        pad();
      }
    };

    bytes[0] = major;
    bytes[1] = minor;
    bytes[2] = bigEndian ? 2 : 0;
    put(4, names.size());
    // Copies each name with its terminating zero, which is all that parts it from the next. Names
    // are numbered from 1 in this order.
    for (std::string const& name : names)
      bytes.insert(bytes.end(), name.c_str(), &name[name.size()] + 1);
    pad();
    section(8, Words(4), classes);
    section(12, {0}, customValues);
    section(16, Words(6), objects);
    section(20, {0}, sets);
    section(24, {0}, lists);
    // An empty section writes no records, only its offset, so the last header field holds the end
    // of the tables.
    section(28, {0}, {});
    return bytes;
  }

  // Builds the cell around the blob: the blob, a second slot, the stored values and, for versions
  // other than 1.0 and 1.1, the defaults. In 1.0 and 1.2 the second slot carries the value itself.
  // Stored value 0 is therefore slot 2 of the cell.
  SavedValues saved() const {
    bool const isOld = major == 1 && minor != 1;
    Values cell = {column(blob()), isOld ? Value::cell({value}) : Value::empty()};
    cell.insert(cell.end(), stored.begin(), stored.end());
    if (major != 1 || minor == 2) cell.push_back(defaults);
    return {{markAsObjects(value)}, Value::cell(cell)};
  }

  std::uint8_t major = 2;
  std::uint8_t minor = 0;
  bool bigEndian = false;
  std::vector<std::string> names = {"Pt", "X", "Y"};
  // A record starts with the name numbers of the package and of the class; 0 stands for no
  // package.
  std::vector<Words> classes = {{0, 1, 0, 0}};
  std::vector<Words> customValues;
  // A record's words are its class, first child, next sibling, constructor arguments, property set
  // and dynamic-property list. All are numbers into tables, and 0 means none.
  std::vector<Words> objects = {{1, 0, 0, 0, 1, 0}};
  // A record is a count and then three words an entry: the property's name number, a kind and a
  // value. Kind 0 takes the value as a name number, 1 as a place in the stored values, 2 as the
  // integer itself and 3 as an object number. Here X is stored value 0, which is 3, and Y is the
  // integer 4.
  std::vector<Words> sets = {{2, /*X*/ 2, 1, 0, /*Y*/ 3, 2, 4}};
  std::vector<Words> lists;
  Values stored = {3};
  Value defaults = Value::empty();
  Value value = objectNumbered(1);
};

class Blob : public testing::Test {
 protected:
  Blob() { host.writeClass("Pt", "class Pt\nproperty X = 0\nproperty Y = 0"); }
  // Makes an unexpected warning fail any test here. A test that provokes one has to take it before
  // it ends.
  void TearDown() override { EXPECT_THAT(host.takeWarnings(), IsEmpty()); }

  /// The hand-made set holds Y as the bits of an integer, which only a property whose type saves
  /// such bits takes where the set has no default to tell what they were.
  void useIntegerY() {
    host.writeClass("Pt", "class Pt\nproperty X = 0\nproperty Y : int32 scalar = 0");
  }

  /// A set of the old layout gives its one value at once, in place of the state.
  Value load(HandMade const& set) {
    SavedValues const saved = set.saved();
    // Versions 1.0 and 1.2 go past this line: their cell carries the value, so the load callback
    // is given the whole set rather than an encoded array.
    if (set.major != 1 || set.minor == 1) return decode(saved)[0];
    qvArray* state = nullptr;
    return Value::adopt(
        qvGetCallbacks(host.call("Pt").array()).load(nullptr, saved.savedSet.array(), &state));
  }

  Host host;
};

TEST_F(Blob, IsWrittenToTheByte) {
  Value point = host.call("Pt");
  point.set("X", 3);
  point.set("Y", 4);
  SavedValues const saved = encode({point});

  // The offsets follow from the sizes. Seven bytes of names pad to 8, so classes start at 48; two
  // records of 16 bytes end at 80, where the empty argument table and the objects both start. Two
  // of 24 end at 128, property sets of 8 and 32 bytes at 168, and two lists of 8 at 184.
  Words const words = {2,          3,          48, 80, 80, 128, 168, 184, 0, 0,  // header
                       0x00590058, 0x00007450,                                   // "X", "Y", "Pt"
                       0,          0,          0,  0,  0,  3,   0,   0,          // classes
                       0,          0,          0,  0,  0,  0,   1,   0,   0, 0, 1, 1,  // objects
                       0,          0,          2,  1,  1,  0,   2,   1,   1, 0,  // property sets
                       0,          0,          0,  0};  // dynamic-property lists
  // The words are compared as they lie in memory, so the expected bytes are right only on a
  // little-endian host.
  auto const* const bytes = reinterpret_cast<std::uint8_t const*>(words.data());
  Values const cell = saved.savedSet.cells();
  EXPECT_EQ(encodedObjects(saved.values[0]), objectNumbered(1));
  EXPECT_THAT(saved.savedSet.size(), ElementsAre(5, 1));
  EXPECT_EQ(cell[0], column(Bytes(bytes, bytes + 184)));
  EXPECT_EQ(qvGetCell_730(saved.savedSet.array(), 1), nullptr);
  EXPECT_EQ(cell[2], 3);
  EXPECT_EQ(cell[3], 4);
  // The defaults have a slot for each class record, the blank one included, which is why an empty
  // 1-by-0 struct comes first.
  EXPECT_THAT(cell[4].cells(), ElementsAre(Value::adopt(qvCreateStructMatrix_730(1, 0, 0, nullptr)),
                                           Value::structure({{"X", 0}, {"Y", 0}})));

  // Bound only after the point was made and saved, so that it is the load alone that must not call
  // it.
  host.bind("Pt.Pt", [] { ADD_FAILURE() << "The constructor ran."; });
  Value const loaded = decode(saved)[0];
  EXPECT_EQ(loaded.get("X"), 3);
  EXPECT_EQ(loaded.get("Y"), 4);
}

/// The names of a set, in their order.
std::vector<std::string> namesOf(SavedValues const& saved) {
  // Reads the count in the host's byte order and steps over the 40-byte header, so it suits sets
  // that encode() has just made.
  Value const blob = saved.savedSet.cells()[0];
  auto const* const bytes = qvGetData<char>(blob.array());
  std::uint32_t count = 0;
  std::memcpy(&count, bytes + 4, sizeof count);
  std::vector<std::string> names;
  for (char const* name = bytes + 40; names.size() < count; name += names.back().size() + 1) {
    names.emplace_back(name);
  }
  return names;
}

// An object is saved the moment it is met, before the rest of what meets it: the names, classes
// and stored arrays of what it holds come before those of its referrer and of its own class.
TEST_F(Blob, NumbersEachThingWhereADepthFirstSaveMeetsIt) {
  host.writeClass("Outer", "class Outer < handle\nproperty P");
  host.writeClass("Inner", "class Inner < handle\nproperty Q");
  Value inner = host.call("Inner");
  inner.set("Q", 7);
  Value outer = host.call("Outer");
  outer.set("P", inner);
  SavedValues const saved = encode({outer});

  // P is named first, then saving its value names Q and Inner, and Outer comes last. Classes are
  // numbered in that order too, while objects are numbered when met: the outer one is object 1 of
  // class 2, the inner one object 2 of class 1.
  EXPECT_THAT(namesOf(saved), ElementsAre("P", "Q", "Inner", "Outer"));
  EXPECT_EQ(encodedObjects(saved.values[0]), objectNumbered(1, 2));
  Values const cell = saved.savedSet.cells();
  ASSERT_EQ(cell.size(), 5u);
  // Names end at 56, three class records at 104, three object records at 176, property sets of 8,
  // 16 and 16 bytes at 216, and three lists of 8 at 240.
  EXPECT_EQ(cell[0].count(), 240u);
  EXPECT_EQ(cell[2], 7);
  EXPECT_EQ(cell[3], objectNumbered(2, 1));

  Value const loaded = decode(saved)[0];
  EXPECT_EQ(loaded.get("P").get("Q"), 7);
}

// The package is a single name, dots included, and names that differ only in case are kept apart.
TEST_F(Blob, AClassInAPackageIsNamedAfterItsProperties) {
  host.writeClass("a.b.Deep", "class Deep < handle\nproperty Val = 0\nproperty val = 0");
  Value deep = host.call("a.b.Deep");
  deep.set("Val", 1);
  deep.set("val", 2);
  EXPECT_THAT(namesOf(encode({deep})), ElementsAre("Val", "val", "Deep", "a.b"));
}

TEST_F(Blob, EveryVersionLoadsInBothByteOrders) {
  useIntegerY();
  // Version 7.7 stands for one newer than any known here, and is expected to load like 2.0.
  for (auto const& [major, minor] : {std::pair{1, 0}, {1, 1}, {1, 2}, {2, 0}, {7, 7}}) {
    for (bool const bigEndian : {false, true}) {
      HandMade set;
      set.major = major;
      set.minor = minor;
      set.bigEndian = bigEndian;
      Value const loaded = load(set);
      EXPECT_EQ(loaded.get("X"), 3) << major << '.' << minor;
      EXPECT_EQ(loaded.get("Y"), host.value("int32", 4)) << major << '.' << minor;
    }
  }
}

TEST_F(Blob, TheOldLayoutHasConstructorArgumentsAndDynamicPropertiesOfItsOwn) {
  host.writeClass("Bag",
                  "class Bag [ConstructOnLoad] < dynamicprops\nproperty X\nmethod o = Bag(x)");
  host.bind("Bag.Bag", [](Value& bag, Value x) { bag.set("X", x); });
  HandMade set;
  set.major = 1;
  set.names = {"Bag", "VELKOR array", "Extra", "text"};
  // One argument: name 2, then kind 1 and stored value 0, so the constructor gets 3. The property
  // set below is empty, which leaves the constructor as the only source of X.
  set.customValues = {{1, 2, 1, 0}};
  set.objects = {{1, 0, 0, 1, 1, 1}};
  set.sets = {{0}};
  // An entry here has four words, and its last two are the kind and the value: Extra has kind 0
  // and name 4, "text".
  set.lists = {{1, 3, 99, 0, 4}};

  Value const loaded = load(set);
  EXPECT_EQ(loaded.get("X"), 3);
  EXPECT_EQ(loaded.get("Extra"), "text");
}

TEST_F(Blob, IsWrittenBackWithItsDataBlocksInItsOwnOrder) {
  HandMade set;
  set.bigEndian = true;
  Bytes bytes = set.blob();
  bytes[2] = 1;
  // A block past the end that the header gives: its length, 3, in the set's big-endian order,
  // three bytes, and a zero that fills it up to 8. A set that nothing was added to must come back
  // with these bytes and its byte order unchanged.
  bytes.insert(bytes.end(), {0, 0, 0, 3, 'a', 'b', 'c', 0});

  Value const wrapper = Value::adopt(omGetZELOFileWrapper(
      Value::cell({column(bytes), Value::empty(), 3, Value::empty()}).array()));
  qvArray* state = nullptr;
  Value const written = Value::adopt(qvGetCallbacks(wrapper.array()).save(wrapper.array(), &state));
  EXPECT_EQ(written.cells()[0], column(bytes));
}

TEST_F(Blob, AnOlderVersionIsWrittenAgainAsTheCurrentOneOrAsItWas) {
  useIntegerY();
  for (std::uint8_t const minor : {0, 1, 2}) {
    HandMade set;
    set.major = 1;
    set.minor = minor;
    SavedValues saved = set.saved();
    Value const wrapper = Value::adopt(omGetZELOFileWrapper(saved.savedSet.array()));
    qvArray* state = nullptr;
    Value const written =
        Value::adopt(qvGetCallbacks(wrapper.array()).save(wrapper.array(), &state));
    if (minor != 1) {
      // Its cell carries its one value, and is kept as it was.
      EXPECT_EQ(written, saved.savedSet);
      continue;
    }
    std::vector<double> const bytes = written.cells()[0].numbers();
    EXPECT_THAT(std::span(bytes).first(2), ElementsAre(2, 0));
    // The 1.1 cell had three slots: blob, empty slot and one stored value. The fourth is the slot
    // for defaults, which the current version has.
    EXPECT_EQ(written.count(), 4);
    saved.savedSet = written;
    EXPECT_EQ(decode(saved)[0].get("Y"), host.value("int32", 4));
  }
}

// Its cell cannot stay as it was, and whatever it held keeps its meaning in the one written.
TEST_F(Blob, AnOldSetThatIsAddedToKeepsAllThatItHeld) {
  host.writeClass("Bag",
                  "class Bag [ConstructOnLoad] < dynamicprops\nproperty X\nmethod o = Bag(x)");
  host.bind("Bag.Bag", [](Value& bag, Value x) { bag.set("X", x); });
  for (std::uint8_t const minor : {0, 2}) {
    HandMade set;
    set.major = 1;
    set.minor = minor;
    set.names = {"Bag", "VELKOR array", "Extra", "text"};
    set.customValues = {{1, 2, 1, 0}};
    set.objects = {{1, 0, 0, 1, 1, 1}};
    set.sets = {{0}};
    set.lists = {{1, 3, 99, 0, 4}};
    SavedValues const old = set.saved();

    Value const wrapper = Value::adopt(omGetZELOFileWrapper(old.savedSet.array()));
    Value const first = Value::adopt(
        omLoadZELOInterfaceArray(wrapper.array(), encodedObjects(old.values[0]).array()));
    EXPECT_EQ(first.get("Extra"), "text");
    // Passing the wrapper as the state makes save() add to the set that it holds, rather than
    // begin a new one. The pointer is borrowed, so the wrapper must outlive the saves.
    qvArray* state = wrapper.array();
    auto const save = [&](Value const& value) {
      return Value::adopt(qvGetCallbacks(state).save(value.array(), &state));
    };
    Value point = host.call("Pt");
    point.set("X", 5);
    // The order matters, and a braced list keeps it from left to right: the point must join the
    // set before the wrapper is written out.
    SavedValues added = {{markAsObjects(save(point))}, save(wrapper)};
    EXPECT_EQ(added.savedSet.cells()[1], old.savedSet.cells()[1]);

    added.values.push_back(old.values[0]);
    // The trip through bytes shows that the mixed set survives being written to a file's form, not
    // just being held in memory.
    Values const loaded = decode(fromBytes(toBytes(added)));
    EXPECT_EQ(loaded[0].get("X"), 5);
    EXPECT_EQ(loaded[1].get("X"), 3);
    EXPECT_EQ(loaded[1].get("Extra"), "text");
  }
}

// The set has a record of the class from each save, with the defaults that held then.
TEST_F(Blob, AnObjectAddedToASetTakesTheDefaultsThatItWasSavedWith) {
  HandMade set;
  set.defaults = Value::cell({Value::adopt(qvCreateStructMatrix_730(1, 0, 0, nullptr)),
                              Value::structure({{"X", 9}, {"Y", 0}})});
  // Only Y is stored, as 3, so the X of the old object can come from nowhere but the defaults, 9
  // in the set against 0 in the class.
  set.sets = {{1, /*Y*/ 3, 1, 0}};
  SavedValues const old = set.saved();

  Value const wrapper = Value::adopt(omGetZELOFileWrapper(old.savedSet.array()));
  qvArray* state = wrapper.array();
  auto const save = [&](Value const& value) {
    return Value::adopt(qvGetCallbacks(state).save(value.array(), &state));
  };
  Value point = host.call("Pt");
  point.set("Y", 5);
  Values const loaded = decode({{markAsObjects(save(point)), old.values[0]}, save(wrapper)});
  EXPECT_EQ(loaded[0].get("X"), 0);
  EXPECT_EQ(loaded[0].get("Y"), 5);
  EXPECT_EQ(loaded[1].get("X"), 9);
  EXPECT_EQ(loaded[1].get("Y"), 3);
}

// The set that a custom save gives stands in the place of the properties, and has no record.
TEST_F(Blob, AnObjectThatSavesItselfHasNoPropertySet) {
  host.writeClass("Lone", "class Lone < handle\nproperty Tag = 0\nmethod s = saveobj(obj)");
  host.bind("Lone.saveobj", [] { return Value::structure({{"in", 1}}); });
  SavedValues const saved = encode({host.call("Lone")});
  Value const blob = saved.savedSet.cells()[0];
  Words words(blob.count() / 4);
  std::memcpy(words.data(), qvGetData(blob.array()), blob.count());
  // Words 4 to 6 of the header are the offsets of the objects, property sets and dynamic-property
  // lists. Equal offsets mean that the property sets lack even a blank record.
  EXPECT_EQ(words[6] - words[5], 0U);
  // The objects' records, and then the blank dynamic-property list and the object's.
  EXPECT_EQ(words[5] - words[4], 2U * 24);
  EXPECT_EQ(blob.count() - words[6], 2U * 8);
}

TEST_F(Blob, AnArrayWithoutASetLoadsAsNothing) {
  auto const& callbacks = qvGetCallbacks(host.call("Pt").array());
  Value const encoded = objectNumbered(1);
  for (Value state : {Value(), Value(5), host.call("Pt")}) {
    // The callback may read or replace what the slot holds, so ownership is given up for the call
    // and taken back after it, whatever the slot then holds.
    qvArray* slot = state.release();
    EXPECT_EQ(callbacks.load(nullptr, encoded.array(), &slot), nullptr);
    Value::adopt(slot);
  }
}

// Our own load entry would take the array for a saved set, and answer nothing without a word.
TEST_F(Blob, AnArrayIsNeverHandedBackToThisObjectSystem) {
  HandMade set;
  set.names = {"meta", "package"};
  // Package name 1 and class name 2 make this the class meta.package.
  set.classes = {{1, 2, 0, 0}};
  set.objects = {{1, 0, 0, 0, 0, 0}};
  set.sets = {};
  set.value = column(Words{kMark, 2, 1, 1, 1});
  EXPECT_EQ(load(set), Value::empty());
  EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:load:classErrorNoCtor"));
}

// Each cell spoils one thing in a sound set. The load must give an empty value and exactly one
// warning, with no part of the set used.
TEST_F(Blob, AMalformedCellIsRefusedWhole) {
  Values const sound = HandMade().saved().savedSet.cells();
  auto const with = [&](std::size_t slot, Value const& value) {
    Values cell = sound;
    cell[slot] = value;
    return Value::cell(cell);
  };
  // Replaces a table by one record that is only a count, with none of the entries it promises.
  auto const withCount = [&](std::vector<Words> HandMade::*table, std::uint32_t count) {
    HandMade set;
    set.*table = {{count}};
    return set.saved().savedSet;
  };
  Values cells = {Value::cell({}),
                  Value::cell({sound[0]}),
                  with(0, 5),
                  with(3, 5),
                  with(3, Value::cell({Value::empty()})),
                  with(3, Value::cell({5, 5})),
                  withCount(&HandMade::sets, 0x15555555),
                  withCount(&HandMade::lists, 0x3FFFFFFE)};
  Bytes const blob = HandMade().blob();
  // Tries every shorter length, 0 to 167 bytes. Even a cut that loses only padding must be
  // refused, as the header says that the tables end at 168.
  for (std::size_t size = 0; size < blob.size(); ++size) {
    cells.push_back(with(0, column(Bytes(blob.data(), blob.data() + size))));
  }

  for (Value const& cell : cells) {
    EXPECT_EQ(decode({{markAsObjects(objectNumbered(1))}, cell})[0], Value::empty());
    EXPECT_THAT(host.takeWarningIds(), ElementsAre(kInconsistent)) << cell;
  }
}

TEST_F(Blob, AMalformedValueIsRefused) {
  // Builds the struct form of a saved value. Each call below departs in one argument from a uint32
  // class number 1, name 1 and value index 0; the indices count from 0, so 1 is already past the
  // single value.
  auto const form = [](Value const& classNumber, Value const& names, Value const& indices) {
    return Value::structure({{"ClassName", classNumber},
                             {"ValueNames", names},
                             {"Values", Value::cell({objectNumbered(1)})},
                             {"ValueIndices", indices}});
  };
  Value const zero = column(Words{0});
  Value const one = column(Words{1});
  // In the encoded arrays, words run out before the dimensions or object numbers do. The four
  // dimensions of 65536 multiply to 2^64, which wraps to 0 in 64 bits and would pass for an empty
  // array.
  for (Value const& value :
       {Value(5), column(Words{kMark}), column(Words{kMark, 9, 1}),
        column(Words{kMark, 2, 1, 2, 1}), column(Words{kMark, 4, 65536, 65536, 65536, 65536, 1}),
        Value::structure({{"ClassName", one}}), form(1, one, zero),
        form(column(Words{9}), one, zero), form(one, column(Words{9}), zero),
        form(one, column(Words{}), zero), form(one, one, one)}) {
    HandMade set;
    set.value = value;
    EXPECT_EQ(load(set), Value::empty());
    EXPECT_THAT(host.takeWarningIds(), ElementsAre(kInconsistent)) << value;
  }
}

TEST_F(Blob, AnEntryThatMakesNoSenseIsAMiss) {
  test::NativeClass other("Other");
  other.property("A").property("B").property("X");
  test::NativeClass typed("Typed");
  typed.property("X", "string");

  // In turn: a name, a stored value and a text past their tables, an integer and an object for a
  // string property, an unknown kind, a property of another class, and one of a class that does
  // not exist. X must keep its default, "", and no warning may be given.
  for (Words const& entry : {Words{9, 1, 0},
                             {2, 1, 9},
                             {2, 0, 9},
                             {2, 2, 7},
                             {2, 3, 1},
                             {2, 4, 0},
                             {3, 1, 0},
                             {4, 1, 0}}) {
    HandMade set;
    set.names = {"Typed", "X", "Other.X", "Nobody.X"};
    set.stored = {"text"};
    set.sets = {{1, entry[0], entry[1], entry[2]}};
    EXPECT_EQ(load(set).get("X"), "") << testing::PrintToString(entry);
  }
}

// Only an encoded array that has all its words, or a marked struct, stands for something.
TEST_F(Blob, AStoredValueThatOnlyLooksSavedStaysAsItIs) {
  Value const emptyForm = Value::adopt(qvCreateStructMatrix_730(0, 0, 0, nullptr));
  qvAddField(emptyForm.array(), "InterfaceHackTag");
  // As the saved value itself, arrays like these are refused with a warning; held in a property,
  // they are plain data and must load unchanged and silently.
  for (Value const& stored : {column(Words{kMark}), column(Words{kMark, 9, 1}),
                              column(Words{kMark, 2, 1, 2, 1}), column(Words{}), emptyForm}) {
    HandMade set;
    set.stored = {stored};
    EXPECT_EQ(load(set).get("X"), stored);
  }
  HandMade set;
  // A null slot is no value at all, so X falls back to its default.
  set.stored = {Value()};
  EXPECT_EQ(load(set).get("X"), 0);
}

TEST_F(Blob, NumbersBeyondTheirTablesLeadNowhere) {
  HandMade set;
  // Object 1 has a sound class and nothing else that exists, so it loads with defaults. Object 2
  // has no class, and so loads as an empty value below, as does object 9, which has no record.
  set.objects = {{1, 9, 9, 9, 9, 9}, {9, 0, 0, 0, 0, 0}};
  EXPECT_EQ(load(set).get("X"), 0);
  for (std::uint32_t const object : {2, 9}) {
    set.value = objectNumbered(object, 9);
    EXPECT_EQ(load(set), Value::empty());
  }
  HandMade named;
  // The first entry is skipped alone: X, which comes after it, must still be read.
  named.sets = {{2, /*past the names*/ 0x7FFFFFFF, 1, 0, /*X*/ 2, 1, 0}};
  EXPECT_EQ(load(named).get("X"), 3);
}

TEST_F(Blob, LoopsAmongChildrenAreBroken) {
  test::NativeClass branch("Twig");
  branch.info().setConnectivity(ZELConnectivity::Tree);
  HandMade set;
  set.names = {"Twig"};
  // 2 and 3 are each other's next sibling; 3 claims itself as a child.
  set.objects = {{1, 2, 0, 0, 0, 0}, {1, 0, 3, 0, 0, 0}, {1, 3, 2, 0, 0, 0}};

  // The loaded array is gone after this statement, so the pointer must keep the object alive for
  // the walk.
  ZELInterfacePtr const root = omGetArrayElement(load(set).array(), 0);
  EXPECT_EQ(root->getParent(), nullptr);
  int count = 0;
  // The walk would not end if a loop were left among the siblings; three steps show that each
  // object was linked in once.
  for (ZELIterator walk(root, IteratorType::DepthFirst); walk.hasMoreElements(); ++count) {
    walk.nextElement();
  }
  EXPECT_EQ(count, 3);

  // Each is the other's child, and only one can be.
  set.objects = {{1, 2, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}};
  EXPECT_EQ(omGetArrayElement(load(set).array(), 0)->getFirstChild(), nullptr);
}

TEST_F(Blob, ValueObjectsThatDoubleAtEveryLevelDoNotFillTheMemory) {
  HandMade set;
  set.objects.clear();
  set.sets.clear();
  // Object k holds object k + 1 in both X and Y. Value objects are copied where they are held, so
  // 60 levels would unfold to 2^60 - 1 objects. The load must stop early with a warning, yet still
  // give a Pt.
  for (std::uint32_t k = 1; k <= 60; ++k) {
    set.objects.push_back({1, 0, 0, 0, k, 0});
    set.sets.push_back({2, 2, 3, k + 1, 3, 3, k + 1});
  }
  EXPECT_EQ(load(set).className(), "Pt");
  EXPECT_THAT(host.takeWarningIds(), testing::Contains(kInconsistent));
}

// Only a damaged set can say so; each reference to it from inside it loads as no object.
TEST_F(Blob, AValueObjectCannotHoldItself) {
  HandMade set;
  set.stored = {Value::cell({objectNumbered(1), objectNumbered(1)})};
  set.sets = {{1, /*X*/ 2, 1, 0}};
  Value const loaded = load(set);
  EXPECT_THAT(host.takeWarningIds(), testing::Contains(kInconsistent));
  Values const parts = loaded.get("X").cells();
  ASSERT_EQ(parts.size(), 2U);
  for (Value const& part : parts) EXPECT_EQ(omGetArrayElement(part.array(), 0), nullptr);

  // Saved again, it is the one object that it is.
  Value const blob = encode({loaded}).savedSet.cells()[0];
  Words words(blob.count() / 4);
  std::memcpy(words.data(), qvGetData(blob.array()), blob.count());
  // Records of 24 bytes: the blank one and one object. The lost references must not have added
  // any.
  EXPECT_EQ((words[5] - words[4]) / 24, 1U + 1U);
}

// An object of a value class stands for an array of numbers. A damaged set may say that one holds
// a handle that holds it back, a cycle that nothing would ever collect.
TEST_F(Blob, AValueObjectHoldsNoObjectWhateverTheSetSays) {
  host.writeClass("Hold", "class Hold < handle\nproperty Next");
  host.writeClass("Cnt", "class Cnt < int32");
  HandMade set;
  set.names = {"Hold", "Next", "Cnt", "int32.Data"};
  set.classes = {{0, 1, 0, 0}, {0, 3, 0, 0}};
  set.objects = {{1, 0, 0, 0, 1, 0}, {2, 0, 0, 0, 2, 0}};
  // Hold's Next is object 2, the Cnt, whose data is stored value 0, a reference back to the Hold.
  // The link to the Cnt is kept, and its data must load as an empty int32 matrix.
  set.sets = {{1, /*Next*/ 2, 3, 2}, {1, /*int32.Data*/ 4, 1, 0}};
  set.stored = {objectNumbered(1)};
  // Loads both classes before the count is taken, so that their meta-objects do not show up as
  // leaked ones.
  host.call("Hold");
  host.call("Cnt");

  double const before = host.queryFeature("zelocount").scalar();
  {
    Value const count = load(set).get("Next");
    EXPECT_EQ(count.className(), "Cnt");
    EXPECT_EQ(host.value("int32", count), Value::adopt(qvCreateNumericMatrix_730(0, 0, kQvInt32)));
  }
  // The scope above has dropped the loaded value, so an object still alive here would be one held
  // by the cycle.
  EXPECT_EQ(host.queryFeature("zelocount").scalar(), before);
}

}  // namespace
}  // namespace zelo
