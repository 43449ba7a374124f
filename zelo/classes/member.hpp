#pragma once

#include <zelo/core/fwd.hpp>
#include <zelo/core/interface.hpp>

namespace zelo {

class ZELClassI;
class ZELGenericPropI;

/// A member as the class model's lists and tables keep it: the meta-object, together with what a
/// caller would otherwise have to ask it for.
template <class Info>
struct Member {
  ZELInterfacePtr object;
  /// Belongs to `object`, and is good while isAlive.
  Info* info = nullptr;
  /// Null for a package function.
  ZELClassI* definingClass = nullptr;

  /// A class's members are destroyed a little before the class, and user code can run meanwhile.
  bool isAlive() const { return !object->isBeingDestroyed(); }
};

struct PropertyMember : Member<ZELPropInfo> {
  /// `info`, if it is of the generic kind; else null.
  ZELGenericPropI* generic = nullptr;
};

using MethodMember = Member<ZELMethodInfo>;
using EventMember = Member<ZELEventInfo>;
using EnumMember = Member<ZELEnumInfo>;

}  // namespace zelo
