#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <pthread.h>
#include <random>
#include <set>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include <gmock/gmock.h>

#include <standin/qv/control.hpp>
#include <standin/varn/control.hpp>
#include <zelo/core/data_type.hpp>
#include <zelo/core/exception.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {
namespace {

// Gives the bare pointer, so that a check can tell null from empty and see whether two strings
// share their characters.
char const* textOf(ZELString const& string) { return string; }

TEST(String, NullAndEmptyDifferButAreEqual) {
  EXPECT_EQ(textOf(ZELString()), nullptr);
  EXPECT_STREQ(textOf(""), "");
  EXPECT_TRUE(ZELString() == ZELString(""));
}

TEST(String, JoinsWithTheSeparatorOnlyBetweenTwoTexts) {
  struct {
    char const *first, *second, *joined;
  } const cases[] = {{"a", "b", "a.b"},
                     {"abc", "", "abc"},
                     {nullptr, "xyz", "xyz"},
                     {nullptr, "", ""},
                     {nullptr, nullptr, nullptr}};
  for (auto const& [first, second, joined] : cases) {
    EXPECT_STREQ(textOf(ZELString(first, second, '.')), joined);
  }
}

TEST(String, ARangeEndsAtAZero) {
  // The end is exclusive: positions 2 and 3 of "abcdef" are "cd".
  EXPECT_STREQ(ZELString("abcdef", 2, 4), "cd");
  EXPECT_STREQ(ZELString("abc\0ef", 1, 6), "bc");
}

TEST(String, LoweringLeavesCopiesAlone) {
  ZELString text = "AbC";
  ZELString const copy = text;
  // Equal pointers show that the copy shares the characters, so lowerCase() must part from them
  // before it writes.
  EXPECT_EQ(textOf(text), textOf(copy));
  text.lowerCase();
  EXPECT_STREQ(text, "abc");
  EXPECT_STREQ(copy, "AbC");
}

TEST(Value, WidensByTheSignOfWhatItIsGiven) {
  EXPECT_EQ(ZELValue(std::int8_t{-1}).as<int>(), -1);
  // The sign fills the upper bits, and reading the low byte alone gives 255. The unsigned 255 on
  // the next line gets zeros instead and stays 255 at 64 bits.
  EXPECT_EQ(ZELValue(std::int8_t{-1}).as<std::uint8_t>(), 255);
  EXPECT_EQ(ZELValue(std::uint8_t{255}).as<std::int64_t>(), 255);
  EXPECT_EQ(ZELValue(1L << 40).as<long>(), 1L << 40);
  EXPECT_EQ(ZELValue(1.5F).as<double>(), 1.5);
  // Negative zero equals zero as a number but has its sign bit set, so a numeric test against zero
  // would give false here.
  EXPECT_TRUE(ZELValue(-0.0).as<bool>());
}

TEST(TypedValue, ReleasesEachValueThroughTheTypeThatHeldIt) {
  ZELDataTypePtr const any("any");
  std::size_t const before = standin::liveArrayCount();
  {
    ZELTypedValue value(qvCreateDoubleScalar(1), any);
    value.setValue(qvCreateDoubleScalar(2));
    EXPECT_EQ(standin::liveArrayCount(), before + 1);
    // The old array has to be released by the type "any" before the new type takes its place,
    // since a double scalar owns no array. The next call goes the other way and must not release
    // 7.0 as if it were one.
    value.setValueAndType(7.0, ZELDataTypePtr("double scalar"));
    EXPECT_EQ(standin::liveArrayCount(), before);
    value.setValueAndType(qvCreateDoubleScalar(3), any);
  }
  EXPECT_EQ(standin::liveArrayCount(), before);
}

/// `new T` takes zeroed memory from the host's allocator, which may refuse it.
template <class T>
void expectHostAllocated() {
  SCOPED_TRACE(typeid(T).name());
  void* const block = T::operator new(sizeof(T));
  auto const* const bytes = static_cast<unsigned char const*>(block);
  EXPECT_TRUE(std::all_of(bytes, bytes + sizeof(T), [](unsigned char b) { return b == 0; }));
  T::operator delete(block);

  standin::failAllocation(1);
  // The delete matters only if the allocation succeeds after all; then the object does not leak.
  EXPECT_THROW(delete new T, ZELOutOfMemoryException);
  // Zero cancels a refusal that is still pending, so it cannot hit a later test.
  standin::failAllocation(0);
}

TEST(Allocation, TheExportedValueClassesComeFromTheHost) {
  expectHostAllocated<ZELString>();
  expectHostAllocated<ZELValue>();
  expectHostAllocated<ZELInterfacePtr>();
  expectHostAllocated<ZELIterator>();
  expectHostAllocated<ZELDataTypePtr>();
}

TEST(Name, IsInternedOnceAndLivesAsLongAsItsLastHandle) {
  EXPECT_TRUE(ZELDictionary::queryNameID("transient").isNULL());
  // The second query shows that the first did not enter the name.
  EXPECT_TRUE(ZELDictionary::queryNameID("transient").isNULL());

  ZELNameID first = "transient";
  ZELNameID second(first.value());
  // Positions 2 to 10 of "intransient!" spell "transient", so a range and a whole text lead to the
  // same entry.
  EXPECT_EQ(first, ZELNameID("intransient!", 2, 11));
  first = {};
  EXPECT_EQ(ZELDictionary::queryNameID("intransient!", 2, 11), second);
  EXPECT_STREQ(second.c_str(), "transient");
  second = {};
  EXPECT_TRUE(ZELDictionary::queryNameID("transient").isNULL());
}

TEST(Name, IsAssignedFromAHandleValueAsFromAnotherHandle) {
  static_assert(std::is_assignable_v<ZELNameID&, std::int64_t>);
  static_assert(std::is_convertible_v<ZELNameID, std::int64_t>);
  ZELNameID const held = "assignedByValue";
  std::int64_t const value = held;
  ZELNameID name = "replacedByValue";
  name = value;
  EXPECT_EQ(name, held);
  EXPECT_TRUE(ZELDictionary::queryNameID("replacedByValue").isNULL());

  // The new entry is counted before the old one is let go, so this keeps the only handle's name.
  ZELNameID alone = "assignedToItself";
  alone = alone.value();
  EXPECT_STREQ(alone.c_str(), "assignedToItself");
  // A typed zero cannot be taken for a null pointer to text.
  alone = std::int64_t{0};
  EXPECT_TRUE(alone.isNULL());
  EXPECT_TRUE(ZELDictionary::queryNameID("assignedToItself").isNULL());
}

TEST(Name, OnlyAnEmptyRangeGivesAnEmptyNameThatIsNotNull) {
  EXPECT_TRUE(ZELNameID("").isNULL());
  EXPECT_TRUE(ZELNameID(ZELString()).isNULL());
  ZELNameID const empty("abc", 1, 1);
  EXPECT_FALSE(empty.isNULL());
  EXPECT_EQ(ZELDictionary::queryNameID(""), empty);
}

TEST(HashMap, FindsTheBucketThatTheRemainderNames) {
  std::mt19937_64 random(13);
  // The values lie beside multiples of the bucket counts and at the ends of the 64-bit range; 201
  // in 201 buckets must give 0 and 202 must give 1.
  std::vector<std::uint64_t> hashes = {0, 1, 200, 201, 202, 1ULL << 32, 1ULL << 63, ~0ULL};
  std::generate_n(std::back_inserter(hashes), 1000, std::ref(random));
  for (std::uint32_t count : {1U, 3U, 51U, 201U, 65'537U, 0x7fff'ffffU, 0xffff'ffffU}) {
    BucketIndex const index(count);
    for (std::uint64_t hash : hashes)
      ASSERT_EQ(index(hash), hash % count) << hash << " % " << count;
  }
}

TEST(HashMap, AnswersItsDefaultForWhatIsAbsent) {
  ScalarHashMap<int, int> map(7, -1);
  EXPECT_EQ(map.put(3, 30), -1);
  EXPECT_EQ(map.put(3, 31), 30);
  EXPECT_EQ(map.lookup(10), -1);
  EXPECT_EQ(map.erase(10), -1);
  EXPECT_EQ(map.size(), 1);
  // Stores the default under the absent key, which brings the size to 2 until the next erase.
  EXPECT_EQ(map.findOrInsert(10), -1);
  EXPECT_EQ(map.erase(3), 31);
  EXPECT_EQ(map.size(), 1);
}

TEST(HashMap, NumbersAreKeyedByTheirBits) {
  ScalarHashMap<double, int> map(51);
  map.put(0.0, 1);
  map.put(NAN, 2);
  EXPECT_EQ(map.lookup(0.0), 1);
  EXPECT_EQ(map.find(-0.0), nullptr);
  // The same bits lead to the right bucket, but NaN is unequal to itself and so is never found.
  EXPECT_EQ(map.find(NAN), nullptr);
}

TEST(HashMap, TheCurrentEntryMayBeErasedDuringAWalk) {
  ScalarHashMap<int, int> map(3);
  for (int i = 0; i < 10; ++i) map.put(i, i);
  std::multiset<int> seen;
  // erase() frees the entry that the loop stands on, so the walk must already know the next one.
  // Ten keys in three buckets put several in one chain, where this matters.
  for (auto const& entry : map) seen.insert(map.erase(entry.key));
  EXPECT_THAT(seen, testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7, 8, 9));
  EXPECT_TRUE(map.empty());
}

TEST(HashMap, OfNoBucketsIsEmptyAndRefusesToHoldAKey) {
  ScalarHashMap<int, int> map(0, -1);
  EXPECT_TRUE(map.empty());
  // There is no remainder by zero, so a search has to answer before it works out a bucket.
  EXPECT_EQ(map.find(3), nullptr);
  EXPECT_EQ(map.lookup(3), -1);
  EXPECT_EQ(map.erase(3), -1);
  EXPECT_EQ(map.begin(), map.end());
  for (auto const& store : {std::function<void()>([&] { map.put(3, 30); }),
                            std::function<void()>([&] { map.findOrInsert(3); })}) {
    try {
      store();
      ADD_FAILURE() << "A key was stored.";
    } catch (Quorvane::System::InternalException const& error) {
      EXPECT_STREQ(error.what(), "A keyed table of no buckets cannot hold a key.");
    }
  }
  EXPECT_TRUE(map.empty());
}

TEST(HashMap, ALongChainIsFreedOnASmallStack) {
  auto map = std::make_unique<ScalarHashMap<int, int>>(1);
  // One bucket puts all 8,000 entries in a single chain. Freed by recursion, even 16 bytes a frame
  // would come to 128,000, twice the stack set below.
  for (int i = 0; i < 8'000; ++i) map->put(i, i);
  std::size_t const before = standin::liveBlockCount();

  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, 64 * 1024);
  pthread_t thread;
  auto const destroy = [](void* doomed) -> void* {
    delete static_cast<ScalarHashMap<int, int>*>(doomed);
    return nullptr;
  };
  // The thread takes over the map, and the join must come before the count is read.
  ASSERT_EQ(pthread_create(&thread, &attributes, destroy, map.release()), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);

  // One block for each entry and two more that go with the map.
  EXPECT_EQ(standin::liveBlockCount(), before - 8'002);
}

}  // namespace
}  // namespace zelo
