#pragma once

#include <cstddef>
#include <cstdint>

#include <zelo/core/enumeration.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/value.hpp>

namespace zelo {

/// How a value sits in its ZELValue.
enum class StorageKind { Bool, Int8, Int16, Int32, Int64, Float, Double, Pointer };

/// The form in which a value is saved.
enum class ZELVelFormat { Array = 0, Object = 1, Text = 2, Integer = 3 };

/// Gives meaning to the ZELValue of a property or an argument. A registered type belongs to its
/// meta.type object. Texts that it returns are its own; null means none.
class ZELO_API ZELDataType : public HostAllocated {
 public:
  /// What compare answers for values that differ but have no order.
  static constexpr int kUnordered = 2;

  virtual ~ZELDataType();

  /// The C++ type of the word, such as "double" or "qvArray *". Like getCategoryName and
  /// getNumberOfBits it is for the host: the library does not read it.
  virtual char const* getStorageTypeName() const = 0;
  /// The name under which the type is registered, without its package.
  virtual char const* getName() const = 0;
  virtual char const* getDescription() const { return nullptr; }
  virtual char const* getDetailedDescription() const { return nullptr; }
  virtual char const* getPossibleValuesDescription() const { return nullptr; }
  virtual bool isPossibleValuesFinite() const { return false; }
  virtual Enumeration<ZELValue> getPossibleValues() const { return {}; }
  /// The value of a property that was given none. It stays the type's own.
  virtual ZELValue getDefaultValue() const { return {}; }
  virtual StorageKind getStorageKind() const = 0;
  /// "Fundamental" for each of the library's own types.
  virtual char const* getCategoryName() const = 0;
  /// The width of a number; 0 for a pointer.
  virtual int getNumberOfBits() const = 0;

  /// Whether `value` is of this type. If not, `refusal` becomes the error for the caller to raise.
  virtual bool isValueValid(ZELValue value, ZELMsgException& refusal) const;
  virtual bool isEqual(ZELValue a, ZELValue b) const = 0;
  /// -1, 0 or 1 as `a` is less than, equal to or greater than `b`; else kUnordered.
  virtual int compare(ZELValue a, ZELValue b) const = 0;
  virtual std::size_t getSizeInBytes(ZELValue value) const = 0;

  /// A copy that the caller releases with destroy.
  virtual ZELValue copy(ZELValue value) const = 0;
  /// A copy in the form that an object stores, which the caller releases with destroyInternal.
  virtual ZELValue copyInternal(ZELValue value) const { return copy(value); }
  virtual void destroy(ZELValue value) const = 0;
  virtual void destroyInternal(ZELValue value) const { destroy(value); }

  virtual std::uint32_t getHashCode(ZELValue const& value) const;
  /// Whether a value can hold objects, and so take part in a cycle.
  virtual bool canContainInterfaces() const { return false; }
  /// For types that count their users.
  virtual void getReference() {}
  virtual void releaseReference() {}
  /// The objects inside `value`; good as long as the value is.
  virtual Enumeration<ZELInterface*> getInterfaces(ZELValue value) const;
  virtual ZELVelFormat getVelFormat() const { return ZELVelFormat::Array; }
  /// Whether a value is a `qvArray*`.
  virtual bool isVELKORArrayType() const { return false; }
};

/// A counted pointer to a data type; null stands for no type.
class ZELO_API ZELDataTypePtr
    : public ZELSpecializedInterfacePtr<ZELDataType*, ZELDataTypePtrHelper> {
 public:
  using ZELSpecializedInterfacePtr::ZELSpecializedInterfacePtr;
  ZELDataTypePtr() = default;
  /// The registered type of that name, or null. Defined in zelo/types.
  explicit ZELDataTypePtr(ZELNameID const& name);
  explicit ZELDataTypePtr(char const* name) : ZELDataTypePtr(ZELNameID(name)) {}

  /// The type's name with the package that it is in now; the null name for no type.
  ZELNameID getID() const;
};
static_assert(sizeof(ZELDataTypePtr) == sizeof(ZELInterfacePtr),
              "Its allocator base takes no room.");

/// A value together with its type, through which it releases the value.
///
/// Copying shares the value and assigning does not release the old one. Whoever does either keeps
/// the value in just one of the two, and gives the other a null type before it is destroyed.
class ZELO_API ZELTypedValue {
 public:
  ZELTypedValue() = default;
  ZELTypedValue(ZELValue value, ZELDataTypePtr type) : value_(value), type_(std::move(type)) {}
  ZELTypedValue(ZELTypedValue const&) = default;
  ZELTypedValue& operator=(ZELTypedValue const&) = default;
  ~ZELTypedValue();

  operator ZELValue() const { return value_; }
  ZELDataTypePtr getType() const { return type_; }

  /// Release the value held so far, and take `value` over.
  void setValue(ZELValue value);
  void setValueAndType(ZELValue value, ZELDataTypePtr type);

 private:
  ZELValue value_;
  ZELDataTypePtr type_;
};

}  // namespace zelo
