#pragma once

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/bridge/object_functions.hpp>

namespace zelo::test {

using standin::Value;
using standin::Values;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

/// A host, and short ways to use the callback table as the host itself does.
class BridgeTest : public testing::Test {
 protected:
  static qvOpaqueCallbacks const& table() {
    return qvGetCallbacks(Value::adopt(omCreateZELOOpaqueMatrix(0, 0)).array());
  }

  static Value classArray(char const* name) { return Value::adopt(table().createClassArray(name)); }

  static Value read(Value const& array, char const* name, std::size_t index = 0) {
    return Value::adopt(table().getPropertyByName(array.array(), index, name));
  }

  static void write(Value const& array, char const* name, Value const& value,
                    std::size_t index = 0) {
    table().setPropertyByName(array.array(), index, name, value.array());
  }

  static Value lookUp(Value const& array, char const* name) {
    return Value::adopt(table().lookupProperty(array.array(), name));
  }

  static ZELInterfacePtr objectOf(Value const& array, std::size_t index = 0) {
    return omGetArrayElement(array.array(), index);
  }

  static Value arrayOf(ZELInterfacePtr const& object) {
    return Value::adopt(omCreateZELOScalar(object));
  }

  /// The texts in one column of a cell array.
  static std::vector<std::string> column(Value const& cell, std::size_t index) {
    std::size_t const rows = cell.size()[0];
    std::vector<std::string> texts;
    for (std::size_t row = 0; row < rows; ++row) {
      texts.push_back(qvArrayToStdString(qvGetCell_730(cell.array(), index * rows + row)));
    }
    return texts;
  }

  /// [HtNut HtBolt], a heterogeneous array whose class leaves Mass abstract for each element to
  /// define. HtNut also has Size.
  Value mixedParts() {
    host.writeClass("HtPart", R"(
      class HtPart < HeterogeneousHandle
      property Mass [Abstract]
      method obj = getDefaultObject() [Static]
    )");
    host.writeClass("HtNut", "class HtNut < HtPart\nproperty Mass = 1\nproperty Size = 3");
    host.writeClass("HtBolt", "class HtBolt < HtPart\nproperty Mass = 2");
    return host.value("horzcat", host.value("HtNut"), host.value("HtBolt"));
  }

  standin::Host host;
};

}  // namespace zelo::test
