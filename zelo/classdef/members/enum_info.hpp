#pragma once

#include <zelo/classes/generic/generic_members.hpp>

namespace zelo {

class MDefinedClassInfo;

/// An enumeration member of a class file. Its value is the object that the class's constructor
/// makes of the member's arguments.
class MEnumInfo final : public ZELGenericEnumI {
 public:
  MEnumInfo(ZELString name, ZELString argumentText, MDefinedClassInfo& classInfo)
      : ZELGenericEnumI(std::move(name)),
        argumentText_(std::move(argumentText)),
        classInfo_(classInfo) {}

  /// Constructs the value on first use, and again after a failure. Raises
  /// VELKOR:class:EnumValueMissing, EnumMustBeScalar, RecursiveDefinition and the user's errors.
  qvArray* getValue() override;
  void releaseValues() override { setValue(nullptr); }
  void resetValue() override { valueComputed_ = false; }

 private:
  void computeValue();
  QvArrayHolder construct(qvArray const* argumentValue) const;

  ZELString argumentText_;
  MDefinedClassInfo& classInfo_;
  bool valueInProgress_ = false;
  bool valueComputed_ = false;
};

}  // namespace zelo
