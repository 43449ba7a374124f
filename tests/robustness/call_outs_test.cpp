// An error from any code of the user that the library calls must leave the host as it was: no
// context left open, no client left pushed, the error mode restored and no object left behind.

#include <functional>
#include <string>
#include <tuple>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <tests/support/raises.hpp>

namespace zelo {
namespace {

using standin::Value;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr char kThrown[] = "test:thrown";

class CallOuts : public testing::Test {
 protected:
  CallOuts() {
    host.writeClass("Caller", R"(class Caller < handle
      property Guarded [GetAccess=private] = 1
      property Got
      property Kept [SetObservable]
      event Poked
      method value = get.Got(obj)
      method set.Kept(obj, value)
      method run(obj)
      method delete(obj))");
    host.writeClass("Made", "class Made < handle\nmethod obj = Made()");
    host.writeClass("Defaulted", "class Defaulted < handle\nproperty P = failing()");
    host.writeFunction("failing", fail);
    host.writeClass("Saver", R"(class Saver < handle
      method s = saveobj(obj)
      method obj = loadobj(s) [Static])");
    host.writeClass("Root",
                    "class Root < HeterogeneousHandle\nmethod obj = getDefaultObject() [Static]");
    host.writeClass(
        "Leaf",
        "class Leaf < Root\nmethod obj = convert(className, value) [Static, Access=protected]");
  }
  void TearDown() override { EXPECT_THAT(host.takeWarnings(), IsEmpty()); }

  static void fail() { standin::raiseError(kThrown, "From the user's code."); }

  /// What must be as it was after an error.
  auto state() {
    return std::tuple(standin::openContextCount(), standin::errorMode(),
                      host.queryFeature("zelocount").scalar());
  }

  standin::Host host;
};

TEST_F(CallOuts, AnErrorInUserCodeLeavesTheHostAsItWas) {
  struct Case {
    char const* place;
    std::function<void()> arrange;
    std::function<void()> action;
    /// The identifier of the error that reaches the caller, or "warning" and that of the warning
    /// that takes its place.
    std::string ending;
  };
  Value caller = host.value("Caller");
  Value const saver = host.value("Saver");
  standin::SavedValues const saved = standin::encode({saver});
  Value const leaf = host.value("Leaf");

  std::string const warned = std::string("warning ") + kThrown;
  Case const cases[] = {
      {"default value", [] {}, [&] { host.value("Defaulted"); },
       "VELKOR:class:IllegalInitialValue"},
      {"constructor", [&] { host.bind("Made.Made", fail); }, [&] { host.value("Made"); }, kThrown},
      {"get method", [&] { host.bind("Caller.get.Got", fail); }, [&] { caller.get("Got"); },
       kThrown},
      {"set method", [&] { host.bind("Caller.set.Kept", fail); }, [&] { caller.set("Kept", 2); },
       kThrown},
      {"method", [&] { host.bind("Caller.run", fail); }, [&] { host.call("run", caller); },
       kThrown},
      {"delete method", [&] { host.bind("Caller.delete", fail); },
       [&] { host.call("delete", host.value("Caller")); }, "warning VELKOR:class:DestructorError"},
      {"listener", [&] { host.call("addlistener", caller, "Poked", host.function(fail)); },
       [&] { host.call("notify", caller, "Poked"); }, "warning VELKOR:callback:error"},
      {"convert", [&] { host.bind("Leaf.convert", fail); }, [&] { host.value("horzcat", leaf, 5); },
       kThrown},
      {"saveobj", [&] { host.bind("Saver.saveobj", fail); }, [&] { standin::encode({saver}); },
       warned},
      {"loadobj", [&] { host.bind("Saver.loadobj", fail); }, [&] { standin::decode(saved); },
       warned},
  };
  auto const attempt = [&](Case const& each) {
    std::string ending;
    try {
      each.action();
    } catch (Quorvane::System::IUserException const& error) {
      ending = error.GetID();
    }
    for (std::string const& id : host.takeWarningIds()) ending += "warning " + id;
    return ending;
  };
  for (Case const& each : cases) {
    SCOPED_TRACE(each.place);
    each.arrange();
    // The first attempt may load classes, which stay.
    EXPECT_EQ(attempt(each), each.ending);
    auto const before = state();
    EXPECT_EQ(attempt(each), each.ending);
    EXPECT_EQ(state(), before);
    // A client left pushed would let the public read what is private.
    EXPECT_THAT([&] { caller.get("Guarded"); }, Raises("VELKOR:class:GetProhibited"));
  }
  host.bind("Caller.delete", {});
}

}  // namespace
}  // namespace zelo
