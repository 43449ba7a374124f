// What user code that runs inside a load may do to the objects being restored, and what a load
// keeps alive meanwhile.

#include <algorithm>
#include <functional>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/persist/saved_sets.hpp>

namespace zelo {
namespace {

using namespace standin;
using testing::ElementsAre;
using testing::IsEmpty;

class LoadWalk : public testing::Test {
 protected:
  void TearDown() override { EXPECT_THAT(host.takeWarnings(), IsEmpty()); }

  static Value roundTrip(Value const& value) {
    return decode(fromBytes(toBytes(encode({value}))))[0];
  }

  void expectDeletedHandle(Value const& loaded, char const* className) {
    EXPECT_EQ(loaded.className(), className);
    ASSERT_NE(omGetArrayElement(loaded.array(), 0), nullptr);
    EXPECT_FALSE(host.value("isvalid", loaded).isTrue());
  }

  Host host;
};

// A use of classes lasts for one call into the set, however long native code keeps the set open.
TEST_F(LoadWalk, ASetThatNativeCodeKeepsOpenLeavesLaterUsesOfClassesTheirOwn) {
  host.writeClass("KsNode", "class KsNode < handle\nproperty Tag = 0");
  char const* const maker = "class KsKeptMaker < handle\nmethod o = make() [Static]";
  host.writeClass("KsKeptMaker", maker);
  host.bind("KsKeptMaker.make", [] { return Value(1); });
  Value const wrapper =
      Value::adopt(omGetZELOFileWrapper(encode({host.call("KsNode")}).savedSet.array()));
  omGetZELOInterface(wrapper.array(), 1);

  Value const kept = host.call("KsKeptMaker");
  host.writeClass("KsKeptMaker", std::string(maker) + "\nproperty Added");
  for (int call = 0; call < 2; ++call) {
    SCOPED_TRACE(call);
    EXPECT_EQ(host.evaluate("KsKeptMaker.make"), 1);
    EXPECT_THAT(host.takeWarningIds(), ElementsAre("VELKOR:class:cannotUpdateClass"));
  }
}

}  // namespace
}  // namespace zelo
