// The array library's own view of an array.
//
// Headers that share data form a ring, so a shared copy costs one allocation and the data needs no
// count: whoever leaves a ring alone releases it. An array without data is in no ring.
//
// Whatever gives an array new data (unsharing, resizing, adding a field) builds a second array,
// swaps the two values and destroys the second. A failure halfway thus changes nothing, and user
// code that runs when the old data goes sees a whole array.
//
// Most arrays are scalars, so data of up to 16 bytes lies in the payload at the end of the header
// that was made with it: such an array is one block. The payload is still data like any other.
// Copies share it, a swap of values hands it to the other header, and it lives as long as some
// header's data is it. A header that is destroyed while its payload is still held lingers,
// destroyed but not freed, until the payload's last holder lets go. The two words in front of a
// payload stand where a block of data has its link, and say that the data is in a header.

#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <memory>
#include <sanitizer/asan_interface.h>
#include <string>
#include <vector>

#include <standin/qv/control.hpp>
#include <standin/qv/elements.hpp>
#include <zelo/host/qv.hpp>

#pragma GCC visibility push(hidden)

namespace standin {

/// A place in an intrusive list, which its holder can leave without knowing the list.
struct Link {
  Link* next = nullptr;
  Link** pointedFrom = nullptr;

  bool isLinked() const noexcept { return pointedFrom != nullptr; }

  void unlink() noexcept {
    if (!isLinked()) return;
    *pointedFrom = next;
    if (next) next->pointedFrom = pointedFrom;
    pointedFrom = nullptr;
  }

  void moveToFront(Link*& first) noexcept {
    unlink();
    next = first;
    if (next) next->pointedFrom = &next;
    pointedFrom = &first;
    first = this;
  }
};

/// One level of a stack of lists. A level that has been left is kept for the next use, so entering
/// a context seldom allocates.
template <typename List>
struct Level {
  Link* first = nullptr;
  List* outer = nullptr;
  List* inner = nullptr;
  std::size_t depth = 0;
};

struct Array;

/// The bytes of data that fit in a header.
inline constexpr std::size_t kPayloadBytes = 16;

/// What the link in front of data in a header leads to. It is on no list, so no block's link ever
/// leads to it.
inline Link inHeader;

/// Data in a header, behind a link of its own, as data in a block has. The link is never linked.
struct alignas(16) Payload {
  Link link{&inHeader};
  std::byte bytes[kPayloadBytes] = {};
  Array* owner = nullptr;
  bool isHeld = false;       ///< Whether it is some header's data.
  bool isOwnerGone = false;  ///< The owner was destroyed, and lingers for the payload alone.
};

static_assert(offsetof(Payload, bytes) == sizeof(Link));

/// The payload that `data` is, or null for data in a block of its own.
inline Payload* payloadAt(void* data) noexcept {
  Link* const link = static_cast<Link*>(data) - 1;
  return link->next == &inHeader ? reinterpret_cast<Payload*>(link) : nullptr;
}

/// Linked while it is temporary, and while it waits to be destroyed.
struct Array : qvArray, Link {
  /// A 0-by-0 array of no class, on no list.
  Array() noexcept {
    // Zeroed in pieces that the compiler writes with a few wide stores each; as one it would
    // start a string instruction, which costs more than the header's other fields together.
    auto* const header = reinterpret_cast<unsigned char*>(static_cast<qvArray*>(this));
    static_assert(sizeof(qvArray) > 64 && sizeof(qvArray) <= 128);
    std::memset(header, 0, 64);
    std::memset(header + 64, 0, sizeof(qvArray) - 64);
    dimension_count = 2;
    dimensions = matrixDimensions;
    payload.owner = this;
  }

  /// A 0-by-0 array of the same kind as `model` (class, fields, flags and tag), on no list. A
  /// struct has a tag only on its way to or from being an object, and its copy is neither.
  explicit Array(qvArray const& model) noexcept
      : qvArray(model), fieldNames(static_cast<Array const&>(model).fieldNames) {
    variable_name = nullptr;
    shared_link = nullptr;
    dimension_count = 2;
    reference_count = 0;
    reserved = 0;
    dimensions = matrixDimensions;
    element_count = 0;
    data = nullptr;
    if (qvIsStruct(&model)) {
      dispatcher_id = 0;
      layout_stamp = 0;
      class_name = nullptr;
    }
    payload.owner = this;
  }

  Array(Array const&) = delete;
  Array& operator=(Array const&) = delete;

  std::size_t contextDepth = 0;  ///< Of the list that it is on.
  Array* sharedBackLink = nullptr;
  std::size_t matrixDimensions[2] = {};  ///< Where `dimensions` points, unless there are more.
  std::shared_ptr<std::vector<std::string> const> fieldNames;
  Payload payload;
};

inline Array& self(qvArray* array) noexcept { return *static_cast<Array*>(array); }
inline Array const& self(qvArray const* array) noexcept {
  return *static_cast<Array const*>(array);
}

/// The element of a function-handle array; all null in a handle to nothing.
struct FunctionHandle {
  qvFunctionHandleInvoker invoke;
  void* payload;
  void (*addRef)(void*);
  void (*release)(void*);
};

bool areHandlesEqual(FunctionHandle const& a, FunctionHandle const& b);

/// A 0-by-0 array, temporary unless `scope` is kQvPersistent.
ArrayPtr createHeader(qvClassID classID, int scope = kQvTemporary);
/// A temporary of any class up to kQvFunctionHandle, with zeroed elements.
ArrayPtr createNumeric(Dimensions dimensions, qvClassID classID, qvComplexity complexity);
/// The same for a matrix, with its size in its header; the caller owns the result.
qvArray* createNumericMatrix(std::size_t rows, std::size_t columns, qvClassID classID,
                             qvComplexity complexity);
}  // namespace standin

struct qvArrayList : standin::Level<qvArrayList> {};

namespace standin {

/// The array list of the current context.
extern qvArrayList* currentArrays;

inline void putOnList(Array& array, qvArrayList& list) noexcept {
  array.moveToFront(list.first);
  array.contextDepth = list.depth;
}

/// Makes a new array a temporary of the current context.
inline void putOnCurrentList(Array& array) noexcept { putOnList(array, *currentArrays); }
/// What qvSetDimensions_730 does.
void setDimensions(qvArray* array, Dimensions dimensions);
/// The same for a matrix whose size is in its header now. A size of 0 makes no product overflow.
inline void setMatrixSize(Array& array, std::size_t rows, std::size_t columns) {
  std::size_t elementCount = 0;
  if (__builtin_mul_overflow(rows, columns, &elementCount)) qvErrMsg(kQvOutOfMemory);
  array.matrixDimensions[0] = rows;
  array.matrixDimensions[1] = columns;
  array.dimension_count = 2;
  array.element_count = elementCount;
}
/// The bytes of one element of each class up to kQvObject; for the classes with fields, of one
/// field.
extern std::array<std::size_t, kQvObject + 1> const elementSizes;
/// What qvGetElementSize says.
inline std::size_t elementSizeOf(qvArray const* array) noexcept {
  std::size_t const parts = hasFields(array) ? array->field_count : array->is_complex ? 2 : 1;
  return parts * elementSizes[array->class_id];
}
/// Gives an array without data that size, and zeroed elements.
void allocateElements(qvArray* array, Dimensions dimensions);
/// Swaps all but what belongs to the header's holder: its name, scope and reference count.
void swapValues(Array& a, Array& b) noexcept;

/// Zeroed storage that is on no allocation list; freed with freeData. Raises for lack of memory.
void* allocateData(std::size_t count, std::size_t size);
/// Takes temporary storage off its allocation list.
void adoptData(void* data) noexcept;
/// Frees a block of data, whose link may be on a list.
void freeBlock(void* data) noexcept;
/// Frees what is left of a header that lingered for its payload.
void freeRemains(Array& array) noexcept;

/// Makes the header's own payload its data, and returns it. The payload must be free; it holds what
/// it held when it was last let go of, so zeros in a new header.
inline void* holdPayload(Array& array) noexcept {
  ASAN_UNPOISON_MEMORY_REGION(array.payload.bytes, kPayloadBytes);
  array.payload.isHeld = true;
  return array.payload.bytes;
}

/// Says that no header's data is the payload any more, and frees its owner if that is gone.
inline void releasePayload(Payload& payload) noexcept {
  payload.isHeld = false;
  ASAN_POISON_MEMORY_REGION(payload.bytes, kPayloadBytes);
  if (payload.isOwnerGone) freeRemains(*payload.owner);
}

/// What qvFreeEx does: frees a block, or lets go of a payload. Accepts null.
inline void freeData(void* data) noexcept {
  if (!data) return;
  if (Payload* const payload = payloadAt(data)) return releasePayload(*payload);
  freeBlock(data);
}

}  // namespace standin

#pragma GCC visibility pop
