// A host that runs for hours defines, uses, edits and clears the same classes again and again. Each
// round must give back what it took.

#include <cstddef>
#include <string>
#include <tuple>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <standin/embedding/saving.hpp>
#include <standin/varn/control.hpp>
#include <tests/robustness/sizes.hpp>

namespace zelo {
namespace {

using standin::Value;

constexpr int kRounds = test::sized(10'000, 1'000);

TEST(LongRun, RoundsOfDefineUseEditAndClearLeaveNothingBehind) {
  standin::Host host;
  host.writeClass("Base", "class Base < handle\nproperty Name = 'base'\nevent Moved");
  auto const census = [&] {
    return std::tuple(host.queryFeature("zelocount").scalar(), standin::liveArrayCount(),
                      standin::liveBlockCount());
  };
  auto const round = [&](int number) {
    std::string const extra = "Extra" + std::to_string(number % 3);
    host.writeClass("Round",
                    "class Round < Base & dynamicprops\nproperty Level [SetObservable] = " +
                        std::to_string(number) + "\nproperty " + extra);
    int heard = 0;
    Value object = host.value("Round");
    host.call("addlistener", object, "Level", "PostSet", host.function([&] { ++heard; }));
    host.call("addprop", object, "Added");
    object.set("Level", -1);
    object.set("Added", host.value("Round"));
    host.display(object);
    {
      Value const loaded = standin::decode(standin::encode({object}))[0];
      EXPECT_EQ(host.value("findobj", loaded, "Level", -1), loaded);
    }
    host.call("delete", object);
    object = Value();

    // An edit while an object of the old version lives waits for that object.
    host.writeClass("Round", "class Round < Base\nproperty Level = 0");
    EXPECT_EQ(host.value("Round").get("Level"), 0);
    host.clearClasses();
    host.takeWarnings();
    return heard;
  };

  // The first rounds fill what is kept for the process, such as names and the loaded files.
  for (int number = 0; number < 10; ++number) round(number);
  auto const before = census();
  for (int number = 10; number < kRounds; ++number) ASSERT_EQ(round(number), 1) << number;
  EXPECT_EQ(census(), before);
}

}  // namespace
}  // namespace zelo
