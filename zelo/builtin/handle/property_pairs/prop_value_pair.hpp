#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/data_type.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A property name from an argument list, to be applied to many objects of any classes, and the
/// values that go with it. It lives for one call, and borrows that call's arrays.
class PropValuePair : public HostAllocated, boost::noncopyable {
 public:
  explicit PropValuePair(ZELNameID name);

  /// Value number `index`, of the type of the property that the name designates in `object`. It
  /// stays the pair's own, and is good until the next call. Raises what resolvePartialPropertyName
  /// and the conversion raise, and with `checkSetAccess` VELKOR:class:SetProhibited.
  virtual ZELValue getValue(std::size_t index, ZELInterfacePtr const& object,
                            ZELClient const* caller, bool checkSetAccess) = 0;
  virtual std::size_t getValueCount() const { return 1; }
  virtual ~PropValuePair() = default;

  /// The name as it was written.
  ZELNameID const& name() const { return name_; }
  /// The result of the latest resolution, which getValue makes too.
  ZELInterfacePtr const& resolvedProperty() const { return resolvedProperty_; }

  /// The meta.property that the name designates: a dynamic property of exactly that name, else one
  /// of the class. If there is none the result is null or, with `raiseErrors`, the error
  /// VELKOR:class:InvalidProperty or VELKOR:class:AmbiguousProperty.
  ZELInterfacePtr const& resolvePartialPropertyName(ZELInterfacePtr const& object,
                                                    ZELClient const* caller, bool raiseErrors);

  /// What `object` holds in the property, on loan as from ZELInterface::getPropertyValue.
  ZELValue getCurrentValue(ZELInterfacePtr const& object, ZELClient const* caller);
  /// The same as a new array, which the caller owns.
  qvArray* getCurrentValueArray(ZELInterfacePtr const& object, ZELClient const* caller);

 private:
  ZELInterfacePtr findProperty(ZELInterfacePtr const& object, ZELClient const* caller,
                               bool raiseErrors);

  /// What the class answered for an object without a dynamic property of the name.
  struct ClassAnswer {
    ZELInterfacePtr property;     ///< Null if the class has no such property.
    bool forEveryObject = false;  ///< Its property of the exact name, which wins over a dynamic.
  };

  ZELNameID name_;
  /// By class name, for the one caller of the call that the pair lives for.
  NameIDHashMap<ClassAnswer> propertyCache_;
  ZELInterfacePtr resolvedProperty_;
};

using PropValuePairPtr = std::unique_ptr<PropValuePair>;

/// A name alone: its value is what each object holds, on loan as from getCurrentValue.
class AccessPropValuePair final : public PropValuePair {
 public:
  using PropValuePair::PropValuePair;

  ZELValue getValue(std::size_t, ZELInterfacePtr const& object, ZELClient const* caller,
                    bool) override {
    return getCurrentValue(object, caller);
  }
};

/// A name with values from the argument list. A null array stands for [].
class ConvertingPropValuePair : public PropValuePair {
 protected:
  using PropValuePair::PropValuePair;

  /// getValue for `value`. It is not converted again while value and type stay the same.
  ZELValue convert(qvArray const* value, ZELInterfacePtr const& object, ZELClient const* caller,
                   bool checkSetAccess);
  ZELValue lastConverted() const { return converted_; }

 private:
  qvArray const* convertedFrom_ = nullptr;
  ZELTypedValue converted_;
};

/// One value for every object.
class SimplePropValuePair final : public ConvertingPropValuePair {
 public:
  SimplePropValuePair(ZELNameID name, qvArray const* value)
      : ConvertingPropValuePair(std::move(name)), value_(value) {}

  ZELValue getValue(std::size_t, ZELInterfacePtr const& object, ZELClient const* caller,
                    bool checkSetAccess) override {
    return convert(value_, object, caller, checkSetAccess);
  }

 private:
  qvArray const* value_;
};

/// A column of a cell array of values. An index past its end gives the last value asked for.
class MultiPropValuePair final : public ConvertingPropValuePair {
 public:
  MultiPropValuePair(ZELNameID name, std::span<qvArray const* const> values)
      : ConvertingPropValuePair(std::move(name)), values_(values) {}

  ZELValue getValue(std::size_t index, ZELInterfacePtr const& object, ZELClient const* caller,
                    bool checkSetAccess) override;
  std::size_t getValueCount() const override { return values_.size(); }

 private:
  std::span<qvArray const* const> values_;
};

/// The pairs in `arguments`: any mix of a name and a value, a struct array, and a cell array of
/// names with a cell array that has a column of values for each. With `checkValueRows` a column
/// must have one value, or `objectCount`. Raises VELKOR:class:BadParamValuePairs and its kin.
std::vector<PropValuePairPtr> parsePropValuePairs(std::span<qvArray const* const> arguments,
                                                  std::size_t objectCount, bool checkValueRows);

[[noreturn]] void raiseInvalidArgumentPVP();

/// The class of an argument, which may come from a cell and so be null for [].
inline qvClassID classOfArgument(qvArray const* argument) {
  return argument ? argument->get_class_id() : kQvDouble;
}

}  // namespace zelo
