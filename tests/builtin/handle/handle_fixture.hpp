#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <standin/embedding/host.hpp>
#include <tests/support/raises.hpp>

namespace zelo::test {

using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::IsEmpty;

class HandleFixture : public testing::Test {
 protected:
  template <class... Arguments>
  Value make(char const* className, Arguments const&... arguments) {
    return host.value(className, arguments...);
  }

  /// `[elements...]`
  template <class... Elements>
  Value row(Elements const&... elements) {
    return host.value("horzcat", elements...);
  }

  /// An object of a class that has the property Name.
  Value named(char const* className, char const* name) {
    Value object = make(className);
    object.set("Name", name);
    return object;
  }

  /// The names of the elements, run together.
  static std::string namesOf(Value const& objects) {
    std::string names;
    for (std::size_t i = 0; i < objects.count(); ++i) names += objects.at(i).get("Name").text();
    return names;
  }

  /// A callback that adds `mark` to the log.
  Value logging(std::string mark) {
    return host.function([this, mark] { log += mark; });
  }

  double liveObjects() { return host.queryFeature("zelocount").scalar(); }

  std::string log;
  standin::Host host;
};

}  // namespace zelo::test
