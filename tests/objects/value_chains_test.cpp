// A value object holds its values by value: storing a list of value objects in a property copies it
// whole, and reading one copies what it holds. Lists of any length must be built, read and dropped
// on a host's worker thread, whose stack is small.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <tests/robustness/sizes.hpp>
#include <tests/support/small_stack.hpp>

namespace zelo {
namespace {

using namespace standin;

/// Long enough that a walk whose native stack grows with the list overflows 1 MiB; the sanitizers'
/// frames are larger, and each of their steps slower.
constexpr int kLongChain = test::sized(3000, 1000);

class ValueChains : public testing::Test {
 protected:
  ValueChains() {
    host.writeClass("VdLink", "class VdLink\nproperty Next\nproperty Tag = 0");
    host.call("VdLink");  // Loads the class, so that its meta-objects are counted from here on.
  }

  /// A list of `length` links after an empty one, the first link first, built as a user would:
  /// list = VdLink; for i = 1:N; link = VdLink; link.Next = list; list = link; end
  Value chain(int length) {
    Value list = host.call("VdLink");
    for (int i = 0; i < length; ++i) {
      Value link = host.call("VdLink");
      link.set("Next", list);
      list = link;
    }
    return list;
  }

  double liveObjects() { return host.queryFeature("zelocount").scalar(); }

  Host host;
};

// Every read of Next copies the rest of the list, so the test counts the objects that each step
// makes, rather than walk the list. A display, struct and findobj read the list too.
TEST_F(ValueChains, ALongChainIsBuiltCopiedReadShownAndDroppedOnASmallStack) {
  host.writeClass("VdHolder", "class VdHolder < handle\nproperty Next");
  host.call("VdHolder");
  double const before = liveObjects();
  test::runOnSmallStack([&] {
    Value list = chain(kLongChain);
    EXPECT_EQ(liveObjects(), before + kLongChain + 1);
    Value copy = list;
    copy.set("Tag", 1);
    EXPECT_EQ(liveObjects(), before + 2 * (kLongChain + 1));
    Value tail = list.get("Next");
    EXPECT_EQ(liveObjects(), before + 3 * kLongChain + 2);

    tail.set("Tag", 2);
    EXPECT_EQ(list.get("Tag").scalar(), 0);
    EXPECT_EQ(copy.get("Tag").scalar(), 1);
    EXPECT_EQ(list.get("Next").get("Tag").scalar(), 0);
    EXPECT_EQ(tail.get("Tag").scalar(), 2);
    copy = {};
    tail = {};
    EXPECT_EQ(liveObjects(), before + kLongChain + 1);

    EXPECT_THAT(host.display(list, "list"), testing::HasSubstr("Next: [1x1 VdLink]"));
    Value const fields = host.value("struct", list);
    EXPECT_EQ(fields.fieldNames(), (std::vector<std::string>{"Next", "Tag"}));
    EXPECT_TRUE(fields.get("Next").get("Next").isa("VdLink"));
    host.takeWarnings();

    // The function is given a copy of the list, and so sees that many objects more than when the
    // property is empty.
    Value holder = host.call("VdHolder");
    holder.set("Next", list);
    double seen = 0;
    Value const accept = host.function([&](Value) {
      seen = liveObjects();
      return true;
    });
    auto const madeByFindobj = [&](Value const& object) {
      double const ready = liveObjects();
      EXPECT_EQ(host.value("findobj", object, "-function", "Next", accept), object);
      return seen - ready;
    };
    double const forEmpty = madeByFindobj(host.call("VdHolder"));
    EXPECT_EQ(madeByFindobj(holder), forEmpty + kLongChain + 1);

    list = {};
    holder = {};
  });
  EXPECT_EQ(liveObjects(), before);
}

// A copy puts off filling the value objects that the copy of a stored value makes. Code that runs
// meanwhile must still get whole copies, and find whole values in the object being filled: here
// the set method of a value class returns a changed copy, which its object takes property by
// property, and taking Data lets go of a handle whose delete method reads value objects.
TEST_F(ValueChains, CodeThatACopysStoreRunsGetsWholeCopies) {
  host.writeClass("VdKeeper", "class VdKeeper < handle\nproperty Data");
  host.writeClass("VdGuard", "class VdGuard < handle\nmethod delete(obj)");
  host.writeClass("VdItem", "class VdItem\nproperty Value = 0");
  host.writeClass("VdBox", R"(
    class VdBox
    property Data
    property Tag = 0
    method obj = set.Tag(obj, value)
  )");
  auto const item = [&](double value) {
    Value made = host.call("VdItem");
    made.set("Value", value);
    return made;
  };
  Value const stored = item(7);
  host.bind("VdBox.set.Tag", [&](Value& obj, Value value) {
    obj.set("Data", stored);
    obj.set("Tag", value);
  });
  Value keeper = host.call("VdKeeper");
  keeper.set("Data", item(8));
  Value box = host.call("VdBox");
  box.set("Data", host.call("VdGuard"));
  double inBox = 0, inKeeper = 0;
  host.bind("VdGuard.delete", [&](Value) {
    inKeeper = keeper.get("Data").get("Value").scalar();
    inBox = box.get("Data").get("Value").scalar();
  });

  box.set("Tag", 1);
  EXPECT_EQ(inBox, 7);
  EXPECT_EQ(inKeeper, 8);
  EXPECT_EQ(box.get("Tag").scalar(), 1);
}

}  // namespace
}  // namespace zelo
