// The instances that a class keeps alive itself. They are no reason not to clear it, nor are those
// that its subclasses keep, which go with it.
//
// An array that shares its data with a variable shares its objects too. Unsharing gives the class
// references of its own, and its own copies of value objects, so that what a variable holds is
// never counted as the class's.

#include <exception>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_members.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/types/array_data_type.hpp>
#include <zelo/types/nested_array_walker.hpp>

namespace zelo {
namespace {

/// Unsharing such an array would make a new header, which the info that owns it cannot be given.
/// Its other holder keeps its objects alive in any case.
bool hasOtherHolders(qvArray const* array) { return array->reference_count > 0; }

/// How often the live count of `cls` counts an instance of `own`: once for each path from `own` up
/// to it, as a diamond below `cls` leads to it twice.
std::uint64_t pathsUpTo(ZELClassI const& own, ZELClassI const& cls) {
  Ancestor const* const ancestor = own.ancestry().find(cls.getName());
  return ancestor && ancestor->cls == &cls ? ancestor->paths : 0;
}

/// Adds the objects in the arrays of `value` to `held`.
void collectElements(qvArray* value, HeldObjects& held) {
  if (!value || hasOtherHolders(value)) return;
  NestedArrayWalker walker(value);
  while (qvArray const* const leaf = walker.next()) {
    if (!omIsZELO(leaf)) continue;
    for (ZELInterfacePtr const& object : objectElements(walker.unshareLeaf())) {
      if (object) held.insert(object.get());
    }
  }
}

/// A value that cannot be computed holds nothing.
template <class Collect>
void collectOrSkip(Collect const& collect) {
  LanguageCallGuard const temporaries;
  try {
    collect();
  } catch (std::exception const&) {
    // Nothing to count.
  }
}

void collectHeldByProperty(ZELPropInfo& property, HeldObjects& held) {
  if (!dynamic_cast<ZELArrayDataType const*>(property.getDataType().get())) return;
  if (!property.isDependent() && property.isInitAllowed()) {
    collectOrSkip([&] { collectElements(property.getFactoryDefault().as<qvArray*>(), held); });
  }
  if (property.isStatic()) {
    collectOrSkip([&] {
      auto* const value = property.getValue(nullptr).as<qvArray*>();
      ScopeExit const handBack([&] { property.releaseValue(nullptr, value); });
      collectElements(value, held);
    });
  }
}

/// A member that has not made its object yet holds none; it is not made only to be counted.
bool isHeldOnlyByMember(ZELEnumInfo& member) {
  auto const* const generic = dynamic_cast<ZELGenericEnumI const*>(&member);
  qvArray* const value = generic ? generic->storedValue() : member.getValue();
  if (!value || hasOtherHolders(value)) return false;
  std::span<ZELInterfacePtr> const objects = objectElements(qvUnshareEx(value));
  return objects.size() == 1 && objects[0] && hasSingleReference(*objects[0]);
}

}  // namespace

std::uint64_t ZELClassI::collectInstancesHeldBy(ZELClassI const& cls, HeldObjects& held) {
  finalizeClass();
  lists_.propertyList.forEach(
      [&](PropertyMember const& property) { collectHeldByProperty(*property.info, held); });
  // Each member is an instance of this class, and so of `cls`, of which it is a subclass.
  std::uint64_t const perMember = pathsUpTo(*this, cls);
  std::uint64_t count = 0;
  lists_.enumeratedValueList.forEach([&](EnumMember const& member) {
    if (isHeldOnlyByMember(*member.info)) count += perMember;
  });
  return count;
}

bool ZELClassI::hasInstancesBeyondHeld() {
  if (liveInstanceCount_ == 0) return false;
  // The subclasses go with the class, and so do the instances that they hold. One that is not
  // complete holds none yet, and is not cleared.
  HeldObjects held;
  std::uint64_t count = 0;
  for (ZELInterfacePtr const& metaObject : subclassTree()) {
    ZELClassI* const cls = toClassObject(zeliToClass(metaObject));
    if (cls && (cls == this || cls->isComplete())) count += cls->collectInstancesHeldBy(*this, held);
  }
  // What member values hold, they hold as other objects do. An object that a host array or native
  // code refers to as well is shared: a handle that a constant gave out is the very object. Each
  // counts once, however many values hold it, and as often as the live count counts it.
  for (ZELInterface const* const object : held) {
    if (hasExternalReferences(*object)) continue;
    if (ZELClassI const* const own = classObjectOf(*object)) count += pathsUpTo(*own, *this);
  }
  return count < liveInstanceCount_;
}

}  // namespace zelo
