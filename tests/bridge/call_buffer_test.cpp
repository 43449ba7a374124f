/*
 * Checks a container whose room is set when it is made. Elements that record their own destruction
 * show that none is lost or destroyed twice, and strings show how assignment replaces what is
 * held.
 */
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <zelo/bridge/calls/call_buffer.hpp>

namespace zelo::test {
namespace {

/// Notes its own destruction, by its number.
struct Noted {
  Noted(int number, std::vector<int>& gone) : number(number), gone(&gone) {}
  Noted(Noted const&) = delete;
  ~Noted() { gone->push_back(number); }

  int number;
  std::vector<int>* gone;
};

TEST(CallBuffers, HoldWhatTheyWereMadeForInPlaceOrNotAndDestroyItOnce) {
  for (std::size_t const capacity : {std::size_t{0}, std::size_t{3}, CallBuffer<Noted>::kInPlace,
                                     CallBuffer<Noted>::kInPlace + 15}) {
    SCOPED_TRACE(capacity);
    std::vector<int> gone;
    {
      CallBuffer<Noted> buffer(capacity);
      for (std::size_t i = 0; i < capacity; ++i) buffer.emplace_back(static_cast<int>(i), gone);
      // A refused element must not be constructed at all, or its -1 would turn up in gone and
      // upset the counts below.
      EXPECT_THROW(buffer.emplace_back(-1, gone), std::length_error);
      ASSERT_EQ(buffer.size(), capacity);
      for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i].number, static_cast<int>(i));

      // With a capacity of 3 this keeps element 0 and destroys 1 and 2 at once; element 0 follows
      // when the block ends, so the sorted record is 2, 1, 0.
      buffer.truncate(capacity / 2);
      EXPECT_EQ(buffer.size(), capacity / 2);
      EXPECT_EQ(gone.size(), capacity - capacity / 2);
    }
    std::vector<int> all;
    for (int i = static_cast<int>(capacity) - 1; i >= 0; --i) all.push_back(i);
    std::sort(gone.begin(), gone.end(), std::greater<>());
    EXPECT_EQ(gone, all);
  }
}

TEST(CallBuffers, AreAssignedWithinTheirRoomOnly) {
  std::vector<std::string> const texts{"a", "b", "c"};
  CallBuffer<std::string> buffer(3);
  buffer.assign(texts.begin(), texts.end());
  EXPECT_EQ(std::vector<std::string>(buffer.begin(), buffer.end()), texts);
  buffer.assign(2, "d");
  EXPECT_EQ(std::vector<std::string>(buffer.begin(), buffer.end()),
            (std::vector<std::string>{"d", "d"}));
  EXPECT_THROW(buffer.assign(4, "e"), std::length_error);
  // The refused assignment does not bring back the two "d" elements: the buffer is left empty.
  EXPECT_TRUE(buffer.empty());
}

}  // namespace
}  // namespace zelo::test
