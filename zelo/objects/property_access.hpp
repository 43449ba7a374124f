#pragma once

#include <boost/core/noncopyable.hpp>

#include <zelo/core/client.hpp>
#include <zelo/core/prop_info.hpp>

namespace zelo {

/// The rule that can overturn a refusal of access: a class that declares a property abstract and
/// protected reaches the property that a subclass defines in its place, be that one private.
class CheckSuperclassAccess {
 public:
  using Level = MemberAccess (ZELPropInfo::*)() const;

  explicit constexpr CheckSuperclassAccess(Level level) : level_(level) {}

  /// The get or the set access of `property`.
  MemberAccess accessOf(ZELPropInfo const& property) const { return (property.*level_)(); }

  /// Whether `superclass` has such a declaration of `property`.
  bool operator()(ZELClass* superclass, ZELPropInfo const* property) const;

 private:
  Level level_;
};

struct CheckSuperclassGetAccess : CheckSuperclassAccess {
  constexpr CheckSuperclassGetAccess() : CheckSuperclassAccess(&ZELPropInfo::getMemberGetAccess) {}
};

struct CheckSuperclassSetAccess : CheckSuperclassAccess {
  constexpr CheckSuperclassSetAccess() : CheckSuperclassAccess(&ZELPropInfo::getMemberSetAccess) {}
};

/// The whole rule: the class of `client` is `definingClass` (may be null) or one of its ancestors,
/// and passes `check`.
bool isSuperclassAccessGranted(ZELClient const* client, ZELClass* definingClass,
                               ZELPropInfo const& property, CheckSuperclassAccess check);

/// Whether `client` may get, or set, `property`: by its access or by the rule above. A dynamic
/// property, which has no defining class, belongs to `objectClass`.
bool isPropertyAccessGranted(ZELClient const* client, ZELClass* definingClass,
                             ZELClass const* objectClass, ZELPropInfo const& property,
                             CheckSuperclassAccess check);

/// The class that a refusal of a property names, as the host's `object.name` names it: the class
/// that defines the property, or "instance" for a dynamic property (`definingClass` null).
char const* refusingClassName(ZELClass const* definingClass);

/// Raises VELKOR:class:PropertyInUse.
[[noreturn]] void raisePropertyInUse(char const* name);

/// A property's value, on loan from its object for a scope. It keeps both alive.
class PropertyLoan : boost::noncopyable {
 public:
  /// Reads without an access test.
  PropertyLoan(ZELInterface* object, ZELInterface* property);
  /// Reads as `client`. Raises VELKOR:class:GetProhibited.
  PropertyLoan(ZELClient const* client, ZELInterface* object, ZELInterface* property);
  /// Hands the value back, which fires PostGet. An error of that is dropped.
  ~PropertyLoan();

  ZELValue value() const { return value_; }

 private:
  ZELInterfacePtr object_;
  ZELInterfacePtr property_;
  ZELValue value_;
};

}  // namespace zelo
