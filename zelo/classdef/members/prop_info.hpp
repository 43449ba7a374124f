#pragma once

// A property of a class file: a generic property with get and set methods, and with a default
// that is an expression.
//
// Both are set up on first use, because by the time that the info is made its attributes are still
// to come. While an accessor is the running function, the property behaves as if it had none and
// fires no events; that is how the accessor reaches the stored value.

#include <cstdint>
#include <vector>

#include <zelo/classdef/definition/records.hpp>
#include <zelo/classdef/files/folders.hpp>
#include <zelo/classes/generic/generic_prop.hpp>

namespace zelo {

class MDefinedClassInfo;
class ZELTypeConversion;

class MPropInfo final : public ZELGenericPropI {
 public:
  MPropInfo(PropertyRecord const& record, MDefinedClassInfo& classInfo);

  /// Evaluates the expression on first use, and again after a failure.
  ZELValue getFactoryDefault() override;
  /// Also when the default is an array that is copied without code of its type's or the host's.
  bool storesDefaultWithoutCode() const override;

  bool isListenerGetAllowed() const override;
  bool isListenerSetAllowed() const override;

  /// For a Dependent property these raise VELKOR:class:noGetMethod and noSetMethod, or from within
  /// the accessor VELKOR:class:DependentGet and DependentSet. Errors of an accessor pass on.
  ZELValue getValue(ZELInterface* object) override;
  void initStaticValue() override { ensureSetUp(); }
  void setValue(ZELInterface* object, ZELValue value) override;
  /// Without a set method that may be called.
  bool setsStoredValue() override;
  void releaseValue(ZELInterface* object, ZELValue value) override;

  /// Raises an AbstractPropertyException if the file gives the property an accessor or a default.
  void setAbstract(bool abstract) override;

  void releaseValues() override;
  void resetAccessMethods() override;
  qvArray* getGetMethod() override;
  qvArray* getSetMethod() override;

  /// Whether there is an accessor, be it a method of the file or the value of an attribute.
  bool hasGetMethod() const { return hasGetMethodName() || heldGetMethod(); }
  bool hasSetMethod() const { return hasSetMethodName() || heldSetMethod(); }

  /// Whether getValue gives a stored host array, and nobody is to be told of it.
  bool canGetDirectly() {
    ensureSetUp();
    return isTypeAny() && !isDependent() && !hasGetMethod() &&
           !ZELGenericPropI::isListenerGetAllowed();
  }

  /// See MPropInfo_Compute_Closure; returns the class file's function.
  Mfh_VELKOR_fn* computeClosure(std::vector<int>& ids, std::vector<char const*>* names);

 private:
  bool hasGetMethodName() const { return !getMethodName_.isEmpty(); }
  bool hasSetMethodName() const { return !setMethodName_.isEmpty(); }
  static bool isRunning(qvArray const* accessor);

  void ensureSetUp() {
    if (!setUpDone_ || pathGeneration_ != currentPathGeneration()) [[unlikely]]
      setUp();
  }
  void setUp();
  void resolveAccessorMethods();
  void computeDefault();

  ZELTypeConversion const& conversionFor(ZELDataTypePtr const& type) const;
  QvArrayHolder callAccessor(qvArray* accessor, int nlhs, ZELInterface* object,
                             qvArray const* value);
  ZELValue callGetMethod(ZELInterface* object);
  void callSetMethod(ZELInterfacePtr const& object, ZELValue value);
  void adoptResult(ZELInterface* object, qvArray const* result) const;

  MDefinedClassInfo& classInfo_;
  ZELString getMethodName_;
  ZELString setMethodName_;
  ZELString defaultExpression_;
  std::uint32_t pathGeneration_ = currentPathGeneration();
  bool setUpDone_ = false;
  bool defaultInProgress_ = false;
  bool defaultComputed_ = false;
};

}  // namespace zelo
