#pragma once

// The methods of gxsetget, which reach the properties of many objects at once and by their names as
// text. The first input of each is an array of gxsetget objects.

#include <cstddef>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/messages.hpp>

namespace zelo {

/// A method that takes the objects and anything further, and may give outputs.
class SetGetBaseMI : public NativeMethodInfo {
 protected:
  explicit SetGetBaseMI(char const* name);
};

/// A method that prints a struct about the objects.
class SetDispGetDispBaseMI : public NativeMethodInfo {
 protected:
  /// `nothingLabel` is printed, with the name of the class, in place of a struct without fields.
  SetDispGetDispBaseMI(char const* name, Message nothingLabel);

 private:
  virtual QvArrayHolder describe(qvArray const* objects, ZELClient const* caller) const = 0;
  void run(MethodCall const& call) final;

  Message nothingLabel_;
};

/// set(h), set(h, name): what may be set. set(h, name, value, ...) and its kin: assigns.
struct SetMI final : SetGetBaseMI {
  SetMI() : SetGetBaseMI("set") {}
  void run(MethodCall const& call) override;
};

/// get(h): a struct of all values. get(h, name), get(h, {names}): a cell with a row for each
/// object.
struct GetMI final : SetGetBaseMI {
  GetMI() : SetGetBaseMI("get") {}
  void run(MethodCall const& call) override;
};

struct SetDispMI final : SetDispGetDispBaseMI {
  SetDispMI() : SetDispGetDispBaseMI("setdisp", Message::SET_FUNCTION_NO_SETTABLE_PROPS_LABEL) {}
  QvArrayHolder describe(qvArray const* objects, ZELClient const* caller) const override;
};

struct GetDispMI final : SetDispGetDispBaseMI {
  GetDispMI() : SetDispGetDispBaseMI("getdisp", Message::GET_FUNCTION_NO_GETTABLE_PROPS_LABEL) {}
  QvArrayHolder describe(qvArray const* objects, ZELClient const* caller) const override;
};

/// The object at `index`. Raises VELKOR:class:MissingObject, also for an index past the end, and
/// VELKOR:class:InvalidHandle.
ZELInterfacePtr requireLiveElement(qvArray const* objects, std::size_t index);

/// The class of the array. Raises VELKOR:class:InvalidHandle if it has gone.
ZELClass& requireArrayClass(qvArray const* objects);

/// The elements of a heterogeneous array can only be asked for what their common class has.
/// Raises VELKOR:class:InvalidHeterogeneousProperty.
void checkHeterogeneousProperty(qvArray const* objects, char const* name);

}  // namespace zelo
