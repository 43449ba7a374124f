// Data as deep as a user can make it, on the stack that a host's thread has: 8 MiB. A chain of
// handles saves, loads and compares whole; a deep tree is searched and deleted.

#include <cstddef>
#include <functional>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <tests/robustness/sizes.hpp>
#include <tests/support/small_stack.hpp>

namespace zelo {
namespace {

using standin::Value;
using standin::Values;

constexpr int kChainLength = test::sized(1'000'000, 20'000);
constexpr int kTreeDepth = 10'000;

/// Runs `action` on a thread with the stack that a host's main thread has.
void onHostStack(std::function<void()> const& action) {
  test::runOnStack(std::size_t{8} << 20, action);
}

class Depth : public testing::Test {
 protected:
  Depth() {
    host.setFeature("TreeConnect", 1);
    host.writeClass("Link", "class Link < handle\nproperty Next\nproperty Tag = 0");
    host.writeClass("Branch", "class Branch < TreeNode\nproperty Tag = 0");
    // The classes, and what comes with them, before anything is counted.
    host.value("Link");
    host.value("Branch");
  }

  /// Built from its head on: a link whose last array goes while a longer chain still hangs from
  /// it would have the cycle test walk all of that chain.
  Value chain(int length) {
    Value const head = host.value("Link");
    Value last = head;
    for (int i = 1; i < length; ++i) {
      Value next = host.value("Link");
      last.set("Next", next);
      last = std::move(next);
    }
    last.set("Next", Value::empty());
    return head;
  }

  static int lengthOf(Value link) {
    int length = 0;
    for (; !link.isEmpty(); link = link.get("Next")) ++length;
    return length;
  }

  double liveObjects() { return host.queryFeature("zelocount").scalar(); }

  standin::Host host;
};

TEST_F(Depth, AChainOfAMillionHandlesIsSavedLoadedComparedAndFreed) {
  onHostStack([&] {
    double const before = liveObjects();
    {
      Value const original = chain(kChainLength);
      Value const loaded = standin::decode(standin::encode({original}))[0];
      EXPECT_EQ(lengthOf(loaded), kChainLength);
      EXPECT_EQ(liveObjects(), before + 2 * kChainLength);
      EXPECT_TRUE(host.value("isequal", original, loaded).isTrue());
      EXPECT_FALSE(host.value("isequal", original, chain(2)).isTrue());
    }
    EXPECT_EQ(liveObjects(), before);
  });
}

TEST_F(Depth, ADeepTreeIsSearchedAndDeleted) {
  onHostStack([&] {
    double const before = liveObjects();
    {
      Value const root = host.value("Branch");
      Value leaf = root;
      for (int depth = 1; depth < kTreeDepth; ++depth) {
        Value child = host.value("Branch");
        child.set("Tag", depth);
        host.call("addChildren", leaf, child);
        leaf = std::move(child);
      }
      EXPECT_EQ(host.value("findobj", root, "Tag", kTreeDepth - 1), leaf);
      EXPECT_EQ(host.value("findobj", root, "-depth", 2, "Tag", 2).count(), 1u);
      host.call("delete", root);
      EXPECT_FALSE(host.value("isvalid", leaf).isTrue());
    }
    EXPECT_EQ(liveObjects(), before);
  });
}

}  // namespace
}  // namespace zelo
