#include <zelo/core/array_holder.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/types/nested_array_walker.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/upcalls.hpp>

namespace zelo {
namespace {

void convertLeaf(NestedArrayWalker& walker, qvArray const* leaf, ZELReferenceType kind) {
  bool const isOurs = detail::isOurs(leaf);
  if (!isOurs && !callIsHandleFcn(leaf)) {
    if (leaf->get_class_id() == kQvFunctionHandle) walker.unshareLeaf();
    return;
  }

  bool const wasShared = qvIsShared(walker.unsharePath());
  qvArray* const array = walker.unshareLeaf();
  // Unsharing copies the elements, and a copy is external already.
  if (wasShared && kind == ZELReferenceType::External) return;

  if (isOurs) {
    for (ZELInterfacePtr& element : objectElements(array)) element.setReferenceType(kind);
  } else {
    kind == ZELReferenceType::External ? callExtConvFcn(array) : callIntConvFcn(array);
  }
}

/// `array` follows the root if unsharing replaces it, also when an error ends the walk. Most
/// property values are plain, and are passed over without a walk.
void convert(qvArray*& array, ZELReferenceType kind) {
  if (zeloIsPlainArray(array)) return;
  NestedArrayWalker walker(array);
  ScopeExit const follow([&] { array = walker.root(); });
  while (qvArray const* const leaf = walker.next()) convertLeaf(walker, leaf, kind);
}

qvArray* converted(qvArray* copy, ZELReferenceType kind) {
  QvArrayHolder result(copy);
  convert(*result.slot(), kind);
  return result.release();
}

/// Unsharing a header that others hold too would move the caller's hold to a new header, which
/// the caller of an in-place conversion never sees. So the walk converts a header of its own over
/// the same data, and the held header then takes what that holds: every holder sees the change,
/// and a failure on the way changes nothing.
void convertInPlace(qvArray* array, ZELReferenceType kind) {
  if (!array || array->reference_count == 0 || zeloIsPlainArray(array)) {
    return convert(array, kind);
  }
  QvArrayHolder work = QvArrayHolder::sharedCopyOf(array);
  convert(*work.slot(), kind);
  qvMoveCopyOntoHeader(array, work.get());
}

}  // namespace

bool zeloIsPlainArray(qvArray const* array) {
  return array && !isContainer(array) && !detail::isOurs(array) &&
         array->get_class_id() != kQvFunctionHandle && !callIsHandleFcn(array);
}

qvArray* zeloConvertArrayToExternal(qvArray const* array) {
  return converted(qvCreateSharedDataCopy(array), ZELReferenceType::External);
}

qvArray* zeloConvertArrayToInternal(qvArray const* array) {
  // A copy is of the same kind as its source, and so is plain when that is.
  if (zeloIsPlainArray(array)) return qvCreateSharedCopyNotOnArrayList(array);
  return converted(qvCreateSharedCopyNotOnArrayList(array), ZELReferenceType::Internal);
}

void zeloConvertArrayToExternalInPlace(qvArray* array) {
  convertInPlace(array, ZELReferenceType::External);
}

void zeloConvertArrayToInternalInPlace(qvArray* array) {
  convertInPlace(array, ZELReferenceType::Internal);
}

qvArray* zeloTakeArrayAsInternal(qvArray* array) {
  return converted(array, ZELReferenceType::Internal);
}

}  // namespace zelo
