#include <string>
#include <vector>

#include <zelo/core/hash_map.hpp>
#include <zelo/types/errors.hpp>
#include <zelo/types/registration.hpp>
#include <zelo/types/string_enumeration.hpp>

namespace zelo {
namespace {

ZELValue valueNamed(TypedEnumStringType const& type, char const* name) {
  if (!type.isValidString(name)) raise(InvalidEnumValueMsgException(name));
  return type.copy(type.getValueFromString(name));
}

/// Between a value and its name as a C string, which stays the enumeration's own.
class TypedEnumStringTypeSC final : public ZELTypeConversion {
 public:
  explicit TypedEnumStringTypeSC(TypedEnumStringType const& type) : type_(type) {}

  ZELValue convertToExternal(ZELValue value) const override {
    return type_.getStringFromValue(value);
  }
  ZELValue convertToInternal(ZELValue name) const override {
    return valueNamed(type_, name.as<char const*>());
  }

 private:
  TypedEnumStringType const& type_;
};

/// Between a value and its name as a host array.
class TypedEnumStringTypeMC final : public ZELTypeConversion {
 public:
  explicit TypedEnumStringTypeMC(TypedEnumStringType const& type) : type_(type) {}

  ZELValue convertToExternal(ZELValue value) const override {
    return qvCreateString(orEmpty(type_.getStringFromValue(value)));
  }
  ZELValue convertToInternal(ZELValue name) const override {
    auto const* const array = name.as<qvArray const*>();
    if (!array) raise(InvalidEnumValueMsgException("''"));
    if (!qvIsChar(array)) raise(RequireStringMsgException());
    return valueNamed(type_, qvArrayToStdString(array).c_str());
  }

 private:
  TypedEnumStringType const& type_;
};

class TypedEnumStringTypeI final : public TypedEnumStringType {
 public:
  TypedEnumStringTypeI(ZELDataTypePtr base, char const* name, char const* description)
      : base_(std::move(base)),
        name_(name),
        description_(description),
        arrayRegistration_("any", name, arrayConversion_),
        textRegistration_("string", name, textConversion_) {}

  ~TypedEnumStringTypeI() override {
    for (Member const& member : members_) base_->destroy(member.value);
  }

  char const* getName() const override { return name_; }
  char const* getDescription() const override { return description_; }
  bool isPossibleValuesFinite() const override { return true; }
  char const* getCategoryName() const override { return "Fundamental"; }
  ZELVelFormat getVelFormat() const override { return ZELVelFormat::Text; }

  char const* getStorageTypeName() const override { return base_->getStorageTypeName(); }
  StorageKind getStorageKind() const override { return base_->getStorageKind(); }
  int getNumberOfBits() const override { return base_->getNumberOfBits(); }
  bool isEqual(ZELValue a, ZELValue b) const override { return base_->isEqual(a, b); }
  int compare(ZELValue a, ZELValue b) const override { return base_->compare(a, b); }
  std::size_t getSizeInBytes(ZELValue value) const override { return base_->getSizeInBytes(value); }
  ZELValue copy(ZELValue value) const override { return base_->copy(value); }
  ZELValue copyInternal(ZELValue value) const override { return base_->copyInternal(value); }
  void destroy(ZELValue value) const override { base_->destroy(value); }
  void destroyInternal(ZELValue value) const override { base_->destroyInternal(value); }

  void addValue(ZELValue value, char const* name) override {
    members_.push_back({value, name});
    valuesByName_.put(members_.back().name.c_str(), value);
  }

  int getNumberOfValues() const override { return static_cast<int>(members_.size()); }
  char const* getStringFromValue(ZELValue value) const override {
    for (Member const& member : members_) {
      if (base_->isEqual(value, member.value)) return member.name;
    }
    return nullptr;
  }
  ZELValue getValueFromString(char const* name) const override {
    return valuesByName_.lookup(orEmpty(name));
  }
  bool isValidString(char const* name) const override {
    return valuesByName_.find(orEmpty(name)) != nullptr;
  }

  bool isFlagSet() const override { return false; }
  int getNumberOfFlags(ZELValue) const override { return 0; }
  void getFlags(ZELValue, std::span<ZELValue>) const override {}
  ZELValue combineFlags(std::span<ZELValue const>) const override { return {}; }

 private:
  struct Member {
    ZELValue value;
    ZELString name;
  };

  ZELDataTypePtr base_;
  ZELString name_;
  ZELString description_;
  std::vector<Member> members_;
  TextHashMap<ZELValue> valuesByName_{51};
  TypedEnumStringTypeMC arrayConversion_{*this};
  TypedEnumStringTypeSC textConversion_{*this};
  ConversionRegistration arrayRegistration_;
  ConversionRegistration textRegistration_;
};

}  // namespace

TypedEnumStringType* TypedEnumStringType::createInstance(ZELDataTypePtr const& base,
                                                         char const* name,
                                                         char const* description) {
  // Before the new type exists, since it would take the place of the old one's converters.
  if (ZELTypeRepository::getType(name)) raise(TypeRedefinedMsgException(name));

  auto owned = std::make_unique<TypedEnumStringTypeI>(base, name, description);
  TypedEnumStringType* const type = owned.get();
  addDataType(std::move(owned));
  return type;
}

}  // namespace zelo
