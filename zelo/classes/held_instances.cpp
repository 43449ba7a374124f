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

/// The elements of the arrays in `value` whose class is `cls` or a subclass of it and that nothing
/// but member values and other objects hold, each counted as the live count of `cls` counts it.
/// What member values hold, they hold as objects do; a host array or native code that refers to
/// an element as well shares it: a handle that a constant gave out is the very object.
std::uint64_t countElementsOfClass(qvArray* value, ZELClassI const& cls) {
  if (!value || hasOtherHolders(value)) return 0;
  std::uint64_t count = 0;
  // The elements of an array are mostly of one class.
  ZELClassI const* last = nullptr;
  std::uint64_t lastPaths = 0;
  NestedArrayWalker walker(value);
  while (qvArray const* const leaf = walker.next()) {
    if (!omIsZELO(leaf)) continue;
    qvArray* const objects = walker.unshareLeaf();
    if (!qvIsA(objects, cls.getName().c_str())) continue;
    std::span<ZELInterfacePtr const> const elements = objectElements(objects);
    for (std::size_t i = 0; i < elements.size(); ++i) {
      prefetchObjectAhead(elements, i);
      ZELInterfacePtr const& object = elements[i];
      if (!object || hasExternalReferences(*object)) continue;
      ZELClassI const* const own = classObjectOf(*object);
      if (own != last) {
        last = own;
        lastPaths = own ? pathsUpTo(*own, cls) : 0;
      }
      count += lastPaths;
    }
  }
  return count;
}

/// A value that cannot be computed holds nothing.
template <class Count>
std::uint64_t countOrZero(Count const& count) {
  LanguageCallGuard const temporaries;
  try {
    return count();
  } catch (std::exception const&) {
    return 0;
  }
}

std::uint64_t countHeldByProperty(ZELPropInfo& property, ZELClassI const& cls) {
  auto const holdsArrays = [&] {
    return dynamic_cast<ZELArrayDataType const*>(property.getDataType().get()) != nullptr;
  };
  auto const inDefault = [&]() -> std::uint64_t {
    if (!holdsArrays()) return 0;
    return countElementsOfClass(property.getFactoryDefault().as<qvArray*>(), cls);
  };
  auto const inStaticValue = [&]() -> std::uint64_t {
    if (!holdsArrays()) return 0;
    auto* const value = property.getValue(nullptr).as<qvArray*>();
    std::uint64_t const count = qvIsA(value, "handle") ? 0 : countElementsOfClass(value, cls);
    property.releaseValue(nullptr, value);
    return count;
  };

  std::uint64_t count = 0;
  if (!property.isDependent() && property.isInitAllowed()) count += countOrZero(inDefault);
  if (property.isStatic()) count += countOrZero(inStaticValue);
  return count;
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

std::uint64_t ZELClassI::countInstancesHeldBy(ZELClassI const& cls) {
  finalizeClass();
  std::uint64_t count = 0;
  lists_.propertyList.forEach(
      [&](PropertyMember const& property) { count += countHeldByProperty(*property.info, cls); });
  // Each member is an instance of this class, and so of `cls`, of which it is a subclass.
  std::uint64_t const perMember = pathsUpTo(*this, cls);
  lists_.enumeratedValueList.forEach([&](EnumMember const& member) {
    if (isHeldOnlyByMember(*member.info)) count += perMember;
  });
  return count;
}

bool ZELClassI::hasInstancesBeyondHeld() {
  if (liveInstanceCount_ == 0) return false;
  // The subclasses go with the class, and so do the instances that they hold. One that is not
  // complete holds none yet, and is not cleared.
  std::uint64_t held = 0;
  for (ZELInterfacePtr const& metaObject : subclassTree()) {
    ZELClassI* const cls = toClassObject(zeliToClass(metaObject));
    if (cls && (cls == this || cls->isComplete())) held += cls->countInstancesHeldBy(*this);
    if (held >= liveInstanceCount_) return false;
  }
  return true;
}

}  // namespace zelo
