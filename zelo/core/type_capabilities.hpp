#pragma once

// What some data types can do beyond ZELDataType, and how their values are converted.

#include <cstddef>
#include <span>
#include <vector>

#include <zelo/core/data_type.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Base of an interface that a data type may derive from besides ZELDataType.
template <class Capability>
class ZELO_API TypeCapability : public HostAllocated {
 public:
  virtual ~TypeCapability() = default;

  /// `type` seen as this capability; null if it lacks it, or is null.
  static Capability* get(ZELDataTypePtr const& type) {
    return dynamic_cast<Capability*>(type.get());
  }
};

/// A type whose values have names.
class ZELO_API EnumerationType : public TypeCapability<EnumerationType> {
 public:
  virtual int getNumberOfValues() const = 0;
  /// Null for a value without a name.
  virtual char const* getStringFromValue(ZELValue value) const = 0;
  virtual ZELValue getValueFromString(char const* name) const = 0;
  virtual bool isValidString(char const* name) const = 0;

  /// For enumerations whose values are flags that combine. The library's own are not.
  virtual bool isFlagSet() const = 0;
  virtual int getNumberOfFlags(ZELValue value) const = 0;
  virtual void getFlags(ZELValue value, std::span<ZELValue> flags) const = 0;
  virtual ZELValue combineFlags(std::span<ZELValue const> flags) const = 0;
};

/// A type whose values are host arrays of some class and shape.
class ZELO_API ArrayType : public TypeCapability<ArrayType> {
 public:
  virtual int getNumberOfNonSingletonDimensions(qvArray const* value) const = 0;
  virtual bool isDimensionFixed() const = 0;
  /// 0 for a scalar, 1 for a vector, 2 for a matrix, else the number of dimensions.
  virtual int getRequiredDimensionality() const = 0;
  virtual ZELNameID getElementClassName() const = 0;
};

/// A type whose values findobj can match against a pattern (its "-regexp"). Without it, findobj
/// compares for equality and warns VELKOR:findobj:noregexp.
class ZELO_API RegexpComparison : public TypeCapability<RegexpComparison> {
 public:
  virtual bool regexpMatch(ZELValue value, ZELValue pattern) const = 0;
};

/// A type whose values findobj can compare ignoring case (its "-nocase"). Without it, findobj
/// compares exactly.
class ZELO_API CaseInsensitiveComparison : public TypeCapability<CaseInsensitiveComparison> {
 public:
  virtual bool isEqualIgnoreCase(ZELValue a, ZELValue b) const = 0;
};

class ZELO_API CompareEqualNans {
 public:
  /// ZELDataType::isEqual, but one NaN equals another.
  virtual bool isEqualWithEqualNans(ZELValue a, ZELValue b) const = 0;

 protected:
  ~CompareEqualNans() = default;
};

/// A type whose values have named parts. For native types; the library has none.
class ZELO_API SubPropertyType : public TypeCapability<SubPropertyType> {
 public:
  virtual Enumeration<ZELNameID> getSubPropertyNames() const = 0;
};

/// Numbers the names and objects of a saved set. Numbers start at 1; 0 stands for none.
class ZELO_API NameAndInterfaceDictionary : public HostAllocated {
 public:
  virtual ~NameAndInterfaceDictionary() = default;
  virtual char const* nameAt(int index) = 0;
  virtual ZELInterfacePtr interfaceAt(int index) = 0;
  /// These two enter what is new.
  virtual int indexOfName(char const* name) = 0;
  virtual int indexOfInterface(ZELInterface* object) = 0;
};

/// A type whose values can be written as bytes. For native types; the library has none.
class ZELO_API ByteStreamConversion : public TypeCapability<ByteStreamConversion> {
 public:
  virtual std::vector<std::byte> toBytes(ZELValue value,
                                         NameAndInterfaceDictionary& dictionary) const = 0;
  /// The caller owns the result.
  virtual ZELValue fromBytes(std::span<std::byte const> bytes,
                             NameAndInterfaceDictionary& dictionary) const = 0;
};

/// Converts between the values of one data type and one representation outside it, such as host
/// arrays. The argument stays the caller's, and the result becomes the caller's.
class ZELO_API ZELTypeConversion {
 public:
  virtual ~ZELTypeConversion() = default;
  virtual ZELValue convertToExternal(ZELValue value) const = 0;
  /// Raises a user error for what the type cannot hold.
  virtual ZELValue convertToInternal(ZELValue external) const = 0;
};

/// A converter for the peers of the Java access point. Its statics are defined in zelo/bridge.
class ZELO_API JavaTypeConversion : public ZELTypeConversion {
 public:
  /// The representation under which these converters are registered.
  static char const* const javaTypeName;

  /// The Java class of the converted values.
  virtual char const* getJavaClassName() const = 0;

  /// The converter registered for the type, or null. It stays its owner's.
  static JavaTypeConversion* getConversion(ZELNameID const& typeName);
  /// Enters `conversion`, which stays the caller's, in place of any other for the type.
  static void addConversion(ZELNameID const& typeName, JavaTypeConversion* conversion);
};

}  // namespace zelo
