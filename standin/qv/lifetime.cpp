// Headers, sharing and destruction. Nothing here recurses: a cell may be nested as deeply as memory
// allows.

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <standin/qv/array.hpp>
#include <standin/varn/recycling.hpp>

namespace standin {
namespace {

std::size_t liveArrays = 0;
void (*objectCreated)(qvArray*) = nullptr;
void (*objectDestroyed)(qvArray*) = nullptr;

bool isTagged(qvArray const& array) { return hasFields(&array) && array.dispatcher_id > kQvObject; }

/// Returns a header that still has the data, or null when `array` was the last.
Array* leaveRing(Array& array) {
  if (!array.shared_link) return nullptr;
  Array& next = self(std::exchange(array.shared_link, nullptr));
  Array& previous = *array.sharedBackLink;
  previous.shared_link = &next == &previous ? nullptr : &next;
  next.sharedBackLink = &previous;
  return &next;
}

void joinRing(Array& array, Array* member) {
  if (!member) return;
  Array& next = member->shared_link ? self(member->shared_link) : *member;
  array.shared_link = &next;
  array.sharedBackLink = member;
  next.sharedBackLink = &array;
  member->shared_link = &array;
}

/// A new header made from `model`: none, or the array that it is like.
template <typename... Model>
[[gnu::always_inline]] inline ArrayPtr makeHeader(int scope, Model const&... model) {
  void* memory = allocateRecycled(sizeof(Array));
  if (!memory) qvErrMsg(kQvOutOfMemory);
  auto* array = new (memory) Array(model...);
  ++liveArrays;
  if (scope == kQvTemporary) putOnCurrentList(*array);
  return ArrayPtr(array);
}

/// A 0-by-0 array that is of the same kind as `model`.
[[gnu::always_inline]] inline ArrayPtr createHeaderLike(qvArray const* model,
                                                        int scope = kQvTemporary) {
  ArrayPtr array = makeHeader(scope, *model);
  if (objectCreated && isTagged(*array)) objectCreated(array.get());
  return array;
}

/// Drops one hold on `array`, and puts it on `doomed` when that was the last.
void letGo(qvArray* array, Link*& doomed) {
  if (!array) return;
  if (array->reference_count > 0) {
    --array->reference_count;
  } else {
    self(array).moveToFront(doomed);
  }
}

void releaseHandle(FunctionHandle const& handle) {
  if (handle.release) handle.release(handle.payload);
}

/// What releaseData does for data that is not numbers.
void releaseElements(Array& array, Link*& doomed) {
  if (isOpaque(&array)) {
    qvGetCallbacks(&array).destroyData(&array);
  } else if (array.class_id == kQvFunctionHandle) {
    std::for_each_n(qvGetData<FunctionHandle>(&array), array.element_count, releaseHandle);
  } else if (!holdsNumbers(&array)) {
    auto const slots = slotsOf(&array);
    std::for_each(slots.rbegin(), slots.rend(), [&](qvArray* slot) { letGo(slot, doomed); });
  }
  freeData(array.data);
}

/// Frees the data when `array` is the last header that holds it. Numbers, the most common, are
/// let go of here, and the rest apart.
[[gnu::always_inline]] inline void releaseData(Array& array, Link*& doomed) {
  if (!array.data || leaveRing(array)) return;
  if (holdsNumbers(&array)) return freeData(array.data);
  releaseElements(array, doomed);
}

/// The header goes; its block too, unless its payload is still some header's data.
[[gnu::always_inline]] inline void deleteHeader(Array& array) {
  if (array.dimensions != array.matrixDimensions) varnFree(array.dimensions);
  --liveArrays;
  if (!array.payload.isHeld) {
    array.~Array();
    return freeRecycled(&array, sizeof(Array));
  }
  // All but the payload is dead, which the sanitizer is told; what is left needs no destructor.
  array.fieldNames.reset();
  array.payload.isOwnerGone = true;
  ASAN_POISON_MEMORY_REGION(
      &array, reinterpret_cast<char*>(&array.payload) - reinterpret_cast<char*>(&array));
}

/// Destroys a header that nobody holds any more: it leaves its list, its object hook runs, its
/// data goes, and then it does. The arrays that only its data held go on `doomed`.
[[gnu::always_inline]] inline void destroyHeader(Array& array, Link*& doomed) noexcept {
  array.unlink();
  if (objectDestroyed && isTagged(array)) objectDestroyed(&array);
  releaseData(array, doomed);
  deleteHeader(array);
}

/// Destroys the arrays on `doomed`, and those that they alone held in turn. Kept apart from the
/// first header's destruction, which is most often the only one, so that the loop's registers
/// are not saved for it. The list's first link points back at `doomed` itself, which is why it is
/// taken by reference.
[[gnu::noinline]] void destroyDoomed(Link*& doomed) noexcept {
  while (doomed) destroyHeader(*static_cast<Array*>(doomed), doomed);
}

/// Makes the data that `holder` alone holds in another header's payload its own, when its own
/// payload is free, so that the other header need not linger for it.
void settle(Array& holder) noexcept {
  if (!holder.data || holder.shared_link || holder.payload.isHeld) return;
  Payload* const other = payloadAt(holder.data);
  if (!other) return;
  holder.data = std::memcpy(holdPayload(holder), other->bytes, kPayloadBytes);
  releasePayload(*other);
}

/// Gives zeroed elements to an array whose size is already set.
[[gnu::always_inline]] inline void giveData(Array& array) {
  std::size_t const size = elementSizeOf(&array);
  std::size_t const count = array.element_count;
  if (size == 0 || count == 0) return;
  std::size_t bytes = 0;
  bool const fits = !__builtin_mul_overflow(count, size, &bytes) && bytes <= kPayloadBytes;
  array.data = fits ? holdPayload(array) : allocateData(count, size);
}

/// What allocateElements does.
[[gnu::always_inline]] inline void giveElements(Array& array, Dimensions dimensions) {
  if (dimensions.size() == 2 && array.dimensions == array.matrixDimensions) {
    setMatrixSize(array, dimensions[0], dimensions[1]);
  } else {
    setDimensions(&array, dimensions);
  }
  giveData(array);
}

void copySlots(qvArray** to, qvArray* const* from, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    qvDestroyArray(std::exchange(to[i], qvCreateSharedCopyNotOnArrayList(from[i])));
  }
}

/// A 0-by-0 temporary of a class that createNumeric accepts.
[[gnu::always_inline]] inline ArrayPtr makeNumericHeader(qvClassID classID,
                                                         qvComplexity complexity) {
  if (classID < kQvNone || classID > kQvFunctionHandle) qvErrMsg(kQvInvalidArgument);
  ArrayPtr array = makeHeader(kQvTemporary);
  array->class_id = classID;
  array->is_complex = complexity == kQvComplex && qvIsNumeric(array.get());
  return array;
}

}  // namespace

ArrayPtr createHeader(qvClassID classID, int scope) {
  ArrayPtr array = makeHeader(scope);
  array->class_id = classID;
  return array;
}

ArrayPtr createNumeric(Dimensions dimensions, qvClassID classID, qvComplexity complexity) {
  ArrayPtr array = makeNumericHeader(classID, complexity);
  giveElements(self(array.get()), dimensions);
  return array;
}

qvArray* createNumericMatrix(std::size_t rows, std::size_t columns, qvClassID classID,
                             qvComplexity complexity) {
  ArrayPtr array = makeNumericHeader(classID, complexity);
  setMatrixSize(self(array.get()), rows, columns);
  giveData(self(array.get()));
  return array.release();
}

void allocateElements(qvArray* array, Dimensions dimensions) {
  giveElements(self(array), dimensions);
}

void freeRemains(Array& array) noexcept {
  ASAN_UNPOISON_MEMORY_REGION(&array, sizeof(Array));
  freeRecycled(&array, sizeof(Array));
}

ArrayPtr createLike(qvArray const* model, Dimensions dimensions) {
  ArrayPtr array = createHeaderLike(model);
  allocateElements(array.get(), dimensions);
  return array;
}

void swapValues(Array& a, Array& b) noexcept {
  Array* const sharerOfA = leaveRing(a);
  Array* const sharerOfB = leaveRing(b);
  bool const sameData = a.data && a.data == b.data;

  std::swap<qvArray>(a, b);
  std::swap(a.variable_name, b.variable_name);
  std::swap(a.reference_count, b.reference_count);
  std::swap(a.fieldNames, b.fieldNames);
  std::swap(a.matrixDimensions, b.matrixDimensions);
  if (a.dimensions == b.matrixDimensions) a.dimensions = a.matrixDimensions;
  if (b.dimensions == a.matrixDimensions) b.dimensions = b.matrixDimensions;

  joinRing(a, sharerOfB);
  joinRing(b, sameData ? &a : sharerOfA);
  // Each holds the other's payload alone, as when a scalar is replaced by another.
  if (a.data == b.payload.bytes && b.data == a.payload.bytes && !a.shared_link && !b.shared_link) {
    std::swap(a.payload.bytes, b.payload.bytes);
    std::swap(a.data, b.data);
  }
  settle(a);
  settle(b);
}

void copyElement(qvArray* target, std::size_t to, qvArray const* source, std::size_t from) {
  if (isOpaque(target)) {
    void* copy = nullptr;
    qvGetCallbacks(source).copyElement(source, qvGetData<void*>(source)[from], &copy);
    void* old = std::exchange(qvGetData<void*>(target)[to], copy);
    if (old) qvGetCallbacks(target).destroyElement(old, target);
  } else if (target->class_id == kQvFunctionHandle) {
    FunctionHandle const& handle = qvGetData<FunctionHandle>(source)[from];
    if (handle.addRef) handle.addRef(handle.payload);
    releaseHandle(std::exchange(qvGetData<FunctionHandle>(target)[to], handle));
  } else if (holdsNumbers(target)) {
    std::size_t const size = qvGetElementSize(target);
    std::memcpy(qvGetData<char>(target) + to * size, qvGetData<char>(source) + from * size, size);
  } else {
    std::size_t const width = qvIsCell(target) ? 1 : target->field_count;
    copySlots(slotsOf(target).data() + to * width, slotsOf(source).data() + from * width, width);
  }
}

std::size_t liveArrayCount() noexcept { return liveArrays; }

void setVariableName(qvArray* array, char const* name) {
  array->variable_name = name ? varn_namehash_add(varnGetNameHash(), name) : nullptr;
}

}  // namespace standin

using namespace standin;

void qvDestroyArray(qvArray* array) noexcept {
  if (!array) return;
  if (array->reference_count > 0) {
    --array->reference_count;
    return;
  }
  Link* doomed = nullptr;
  destroyHeader(self(array), doomed);
  if (doomed) destroyDoomed(doomed);
}

namespace {

[[gnu::always_inline]] inline qvArray* createSharedCopy(qvArray const* array, int scope) {
  if (!array) return nullptr;
  ArrayPtr copy = createHeaderLike(array, scope);
  if (array->dimension_count > 2) {
    qvSetDimensions_730(copy.get(), array->dimensions, array->dimension_count);
  } else {
    // A matrix's size was checked when it was given, and a header holds it.
    std::copy_n(array->dimensions, 2, copy->dimensions);
    copy->element_count = array->element_count;
  }
  copy->data = array->data;
  // Who shares an array's data is no part of its value.
  if (copy->data) joinRing(self(copy.get()), &self(const_cast<qvArray*>(array)));
  return copy.release();
}

}  // namespace

qvArray* qvCreateSharedDataCopy(qvArray const* array) {
  return createSharedCopy(array, kQvTemporary);
}

qvArray* qvCreateSharedCopyNotOnArrayList(qvArray const* array) {
  return createSharedCopy(array, kQvPersistent);
}

qvArray* qvCreateDeepCopy(qvArray const* array) {
  ArrayPtr copy(qvCreateSharedDataCopy(array));
  qvUnshareEx(copy.get());
  return copy.release();
}

qvArray* qvAddReference(qvArray* array) noexcept {
  if (array) ++array->reference_count;
  return array;
}

qvArray* qvUnshareShallowEx(qvArray* array) {
  if (!array || !qvIsShared(array)) return array;
  ArrayPtr copy = createLike(array, dimensionsOf(array));
  for (std::size_t i = 0; copy->data && i < copy->element_count; ++i) {
    copyElement(copy.get(), i, array, i);
  }
  if (array->reference_count == 0) {
    swapValues(self(array), self(copy.get()));
    return array;
  }
  --array->reference_count;
  if (!isTemporary(array)) qvSetArrayScope(copy.get(), kQvPersistent);
  return copy.release();
}

qvArray* qvUnshareEx(qvArray* array) {
  if (!array) return nullptr;
  // The caller's hold moves only when nothing can fail any more.
  ArrayPtr replacement(array->reference_count > 0 ? qvCreateSharedDataCopy(array) : nullptr);
  std::vector<qvArray*> containers;
  qvArray* next = qvUnshareShallowEx(replacement ? replacement.get() : array);
  while (true) {
    for (qvArray*& slot : slotsOf(next)) {
      slot = qvUnshareShallowEx(slot);
      if (slot && !slotsOf(slot).empty()) containers.push_back(slot);
    }
    if (containers.empty()) break;
    next = containers.back();
    containers.pop_back();
  }
  if (!replacement) return array;
  if (!isTemporary(array)) qvSetArrayScope(replacement.get(), kQvPersistent);
  qvDestroyArray(array);
  return replacement.release();
}

qvArray* qvPreparePropertyValueForContainment(qvArray* array) {
  if (array) array->variable_name = nullptr;
  return array;
}

void qvMoveCopyOntoHeader(qvArray* target, qvArray const* source) {
  ArrayPtr const copy(qvCreateSharedDataCopy(orEmpty(source)));
  swapValues(self(target), self(copy.get()));
}

void qvSetData(qvArray* array, void* data) noexcept {
  if (data == array->data) return;
  leaveRing(self(array));
  adoptData(data);
  array->data = data;
}

void qvSetObjectCreateDestroyFn(void (*created)(qvArray*), void (*destroyed)(qvArray*)) noexcept {
  objectCreated = created;
  objectDestroyed = destroyed;
}
