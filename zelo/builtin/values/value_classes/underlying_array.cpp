// How the rest of the library, and native code, reach the array that an object wraps.

#include <zelo/bridge/upcalls.hpp>
#include <zelo/builtin/values/value_classes/value_class_info.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {

qvArray const* wrappedArrayOf(ZELInterface const& object) {
  ZELClassI const* const cls = classObjectOf(object);
  if (!cls) return nullptr;

  // Of several value classes among the ancestors, the last one counts.
  auto const& hierarchy = cls->ancestry().hierarchy();
  for (auto ancestor = hierarchy.rbegin(); ancestor != hierarchy.rend(); ++ancestor) {
    auto const* const valueClass = BuiltinValueClassInfo::of(ancestor->cls);
    if (qvArray const* const data = valueClass ? valueClass->findData(&object) : nullptr)
      return data;
  }
  return nullptr;
}

qvArray const* omGetUnderlyingArray(qvArray const* array) {
  ZELInterface const* const object = omGetFirstElementInterface(array);
  qvArray const* const data = object && qvIsScalar(array) ? wrappedArrayOf(*object) : nullptr;
  return data ? data : array;
}

qvArray* getBuiltinClassDataCopy(qvArray const* objects, char const* builtinClass) {
  auto const* const valueClass = BuiltinValueClassInfo::of(findDefinedClass(builtinClass));
  if (!valueClass) return nullptr;
  if (qvIsEmpty(objects)) return valueClass->createEmptyArray(dimensionsOf(objects));
  return qvCreateSharedDataCopy(valueClass->findData(omGetFirstElementInterface(objects)));
}

}  // namespace zelo
