#pragma once

#include <typeinfo>

#include <zelo/core/type_capabilities.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// The converter of the types whose values are host arrays already: it copies them, unchecked.
class AnyMC final : public ZELTypeConversion {
 public:
  /// For "any" itself.
  AnyMC() = default;
  explicit AnyMC(ZELNameID typeName) : typeName_(std::move(typeName)), classID_(kUnresolved) {}

  /// A null value gives an empty array of the class that the type's name stands for.
  ZELValue convertToExternal(ZELValue value) const override;
  ZELValue convertToInternal(ZELValue array) const override;

 private:
  static constexpr qvClassID kUnresolved = -1;

  void resolveClass() const;
  qvArray* makeEmptyValue() const;

  ZELNameID typeName_;
  mutable qvClassID classID_ = kQvDouble;
  mutable bool isObjectClass_ = false;
};

/// Whether `conversion` is an AnyMC, whose values are plain copies of the arrays it is given.
inline bool copiesArraysOnly(ZELTypeConversion const& conversion) {
  return typeid(conversion) == typeid(AnyMC);
}

/// Registers the converters of the fundamental types, of "string" and of "any".
void registerBuiltinConversions();

}  // namespace zelo
