#pragma once

// The leaves of a query, each a test of one object. An error during a test only means that the
// object does not match; running out of memory ends the search.
//
// Arrays and the caller are borrowed from the call of findobj.

#include <zelo/builtin/handle/findobj/expression.hpp>
#include <zelo/builtin/handle/property_pairs/prop_value_pair.hpp>
#include <zelo/core/class.hpp>

namespace zelo {

/// The property, as `caller` may read it, equals one of the pair's values.
class LeafExpression : public FindExpression {
 public:
  LeafExpression(PropValuePairPtr pair, ZELClient const* caller)
      : pair_(std::move(pair)), caller_(caller) {}

  bool accept(ZELInterfacePtr const& object) final;

 protected:
  virtual bool matches(ZELDataTypePtr const& type, ZELValue current, ZELValue wanted);
  /// Whether an error that is not a user error also means no match.
  virtual bool absorbsInternalErrors() const { return true; }

  PropValuePair const& pair() const { return *pair_; }

 private:
  bool acceptValue(std::size_t index, ZELInterfacePtr const& object);

  PropValuePairPtr pair_;
  ZELClient const* caller_;
};

/// The values are regular expressions. A type that has none is compared plainly, with one warning.
class RegexpExpression final : public LeafExpression {
 public:
  using LeafExpression::LeafExpression;

 private:
  bool matches(ZELDataTypePtr const& type, ZELValue current, ZELValue wanted) override;

  bool warned_ = false;
};

/// Case is ignored, if the type has any.
class NoCaseExpression final : public LeafExpression {
 public:
  using LeafExpression::LeafExpression;

 private:
  bool matches(ZELDataTypePtr const& type, ZELValue current, ZELValue wanted) override;
  bool absorbsInternalErrors() const override { return false; }
};

/// A function of the object is true.
class FunctionHandleExpression : public FindExpression {
 public:
  explicit FunctionHandleExpression(qvArray const* function) : function_(function) {}

  bool accept(ZELInterfacePtr const& object) final;

 private:
  virtual qvArray* makeArgument(ZELInterfacePtr const& object);

  qvArray const* function_;
};

/// A function of one of its properties is true.
class FunctionValueExpression final : public FunctionHandleExpression {
 public:
  FunctionValueExpression(qvArray const* function, ZELNameID property, ZELClient const* caller)
      : FunctionHandleExpression(function), pair_(std::move(property)), caller_(caller) {}

 private:
  qvArray* makeArgument(ZELInterfacePtr const& object) override;

  AccessPropValuePair pair_;
  ZELClient const* caller_;
};

/// A test of the object's class against `operand`. An object that has lost its class fails it.
template <class Operand, bool (*test)(ZELClass&, Operand const&)>
class ClassTestExpression final : public FindExpression {
 public:
  explicit ClassTestExpression(Operand operand) : operand_(std::move(operand)) {}

  bool accept(ZELInterfacePtr const& object) override {
    return object->getClass() && test(*object->getClass(), operand_);
  }

 private:
  Operand operand_;
};

/// `metaClass` may be null, or outlive its class; nothing matches it then.
bool isExactClass(ZELClass& cls, ZELInterfacePtr const& metaClass);
bool isClassOrSubclass(ZELClass& cls, ZELInterfacePtr const& metaClass);
/// Any method that the class's own code could call.
bool hasMethod(ZELClass& cls, ZELNameID const& name);
bool hasEvent(ZELClass& cls, ZELNameID const& name);

using ClassExpression = ClassTestExpression<ZELInterfacePtr, isExactClass>;
using IsaExpression = ClassTestExpression<ZELInterfacePtr, isClassOrSubclass>;
using MethodExpression = ClassTestExpression<ZELNameID, hasMethod>;
using EventExpression = ClassTestExpression<ZELNameID, hasEvent>;

/// The object has a visible property of that whole name.
class PropertyExpression final : public FindExpression {
 public:
  explicit PropertyExpression(ZELNameID name) : pair_(std::move(name)) {}

  bool accept(ZELInterfacePtr const& object) override;

 private:
  AccessPropValuePair pair_;
};

}  // namespace zelo
