// Runs one road through the library again and again, failing one more allocation of the host's
// allocator each time: the first, the second, and so on until the road no longer reaches the one
// that is to fail. Every run must end well, in the host's out-of-memory error or in a warning, and
// leave a library that still works.

#include <cstddef>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <standin/varn/control.hpp>

namespace zelo {
namespace {

using standin::Value;
using standin::Values;
using testing::Each;
using testing::Field;
using testing::HasSubstr;

class OutOfMemory : public testing::Test {
 protected:
  OutOfMemory() {
    host.writeClass("Account", R"(class Account < handle
      property Balance [SetObservable] = 0
      property Owner = 'nobody')");
  }

  /// Loads the class file, and makes, changes, finds, shows, saves, loads and deletes an object.
  /// Whether everything came through: the event, the object found and the object loaded.
  bool road() {
    int heard = 0;
    Value account = host.value("Account");
    host.call("addlistener", account, "Balance", "PostSet", host.function([&] { ++heard; }));
    account.set("Balance", 5);
    Value const found = host.value("findobj", account, "Balance", 5);
    host.display(found);
    Values const loaded = standin::decode(standin::encode({account}));
    host.call("delete", account);
    bool const whole =
        heard == 1 && found == account && loaded[0].isa("Account") && loaded[0].get("Balance") == 5;
    if (loaded[0].isa("Account")) host.call("delete", loaded[0]);
    return whole;
  }

  /// The objects and arrays that exist, with no class loaded.
  std::pair<double, std::size_t> census() {
    host.clearClasses();
    return {host.queryFeature("zelocount").scalar(), standin::liveArrayCount()};
  }

  standin::Host host;
};

TEST_F(OutOfMemory, EveryAllocationOfARoadMayFail) {
  // What is made once for the process, such as the event classes, is made here.
  ASSERT_TRUE(road());
  std::size_t n = 1;
  for (bool reached = true; reached; ++n) {
    auto const before = census();
    bool whole = false;
    bool raised = false;
    standin::failAllocation(n);
    try {
      whole = road();
    } catch (Quorvane::System::IUserException const& error) {
      EXPECT_EQ(error.GetID(), "VELKOR:class:OutOfMemory") << n;
      raised = true;
    }
    reached = !standin::isAllocationFailurePending();
    standin::failAllocation(0);

    // What did not come through is reported, as the lack of memory.
    std::vector<standin::Warning> const warnings = host.takeWarnings();
    EXPECT_THAT(warnings, Each(Field(&standin::Warning::text, HasSubstr("Out of memory")))) << n;
    EXPECT_TRUE(whole || raised || !warnings.empty()) << n;
    EXPECT_EQ(census(), before) << n;
    ASSERT_TRUE(road()) << "after " << n;
  }
  std::cout << n - 2 << " allocations failed in turn\n";
  EXPECT_GT(n, 100u);
}

}  // namespace
}  // namespace zelo
