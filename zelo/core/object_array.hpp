#pragma once

// Objects as the host sees them: an opaque array whose elements are ZELInterfacePtrs. These few
// operations are declared here because every folder needs them; zelo/bridge defines them.

#include <cstddef>
#include <span>

#include <zelo/core/interface.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

namespace detail {
/// The opaque type of our arrays; null until it is registered. Only zelo/bridge sets it.
extern qvOpaqueType const* zeloTypeDescriptor;

/// omIsZELO, as the library's own calls ask it: inline.
inline bool isOurs(qvArray const* array) {
  return array->class_id == kQvOpaque && array->opaque_type == zeloTypeDescriptor;
}
}  // namespace detail

/// Whether `array`, which must not be null, is an object array or a metadata array of ours.
ZELO_API bool omIsZELO(qvArray const* array);
/// Whether `array` is not null and stands for a class or a member rather than holding objects.
inline bool isOpaqueMetaDataArray(qvArray const* array) {
  return array && detail::isOurs(array) && array->opaque_kind == kQvMetaDataKind;
}
/// The host's class test for an array of ours, for callers that hold the name interned already:
/// whether it holds objects of `className` or of a subclass. False for any other array.
bool omIsA(qvArray const* array, ZELNameID const& className);

/// New object arrays, which the caller owns. Their elements are null; the class is loaded if need
/// be, and passes on what loading it raises. The first form, and a class that does not exist, give
/// an array of no class.
ZELO_API qvArray* omCreateZELOOpaqueMatrix(std::size_t m, std::size_t n);
ZELO_API qvArray* omCreateZELOMatrix(std::size_t m, std::size_t n, ZELNameID const& className);
ZELO_API qvArray* omCreateZELOEmpty(ZELNameID const& className);
/// A new 1-by-1 array that holds `object` by a reference of the same kind.
ZELO_API qvArray* omCreateZELOScalar(ZELInterfacePtr const& object);
/// A new 1-by-1 array that holds `object`, which may be null, by an external reference.
qvArray* omCreateZELOScalarFromInterface(ZELInterface* object);

/// Element `index` of an object array, which must have it, as an external reference.
ZELO_API ZELInterfacePtr omGetArrayElement(qvArray const* array, std::size_t index);
/// The same, as a reference of the kind that the element has.
ZELO_API ZELInterfacePtr zeliGetArrayElement(qvArray const* array, std::size_t index);
/// Replaces element `index` of an object array, which must have it.
ZELO_API void omSetArrayElement(qvArray* array, std::size_t index, ZELInterfacePtr object);

/// The elements themselves; none if `array` is null or anything but an object array.
inline std::span<ZELInterfacePtr> objectElements(qvArray const* array) {
  if (!array || !detail::isOurs(array) || array->opaque_kind == kQvMetaDataKind || !array->data) {
    return {};
  }
  return {static_cast<ZELInterfacePtr*>(array->data), qvGetNumberOfElements(array)};
}
/// How many elements ahead of a pass over a large array the next ones are asked for from memory.
inline constexpr std::size_t kPrefetchDistance = 16;
/// Asks for the object a few elements after element `i` from memory. A pass that touches each
/// object of a large array calls it at every step, so that the loads of the objects overlap rather
/// than follow one another.
inline void prefetchObjectAhead(std::span<ZELInterfacePtr const> elements, std::size_t i) {
  if (i + kPrefetchDistance < elements.size()) {
    __builtin_prefetch(elements[i + kPrefetchDistance].get());
  }
}
/// The same for a pass that reads the headers of many arrays.
inline void prefetchArrayAhead(std::span<qvArray const* const> arrays, std::size_t i) {
  if (i + kPrefetchDistance >= arrays.size()) return;
  auto const* const header = reinterpret_cast<char const*>(arrays[i + kPrefetchDistance]);
  __builtin_prefetch(header);
  __builtin_prefetch(header + 64);
}
/// The object in element 0; null if there is none, whatever `array` is.
inline ZELInterface* omGetFirstElementInterface(qvArray const* array) {
  auto const elements = objectElements(array);
  return elements.empty() ? nullptr : elements.front().get();
}

/// For an object whose class derives from a value type, the array that it wraps, which stays the
/// object's; for anything else, `array`. Defined in zelo/builtin/values.
ZELO_API qvArray const* omGetUnderlyingArray(qvArray const* array);

}  // namespace zelo
