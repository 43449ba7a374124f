// The array library's own view of an array.
//
// Headers that share data form a ring, so a shared copy costs one allocation and the data needs no
// count: whoever leaves a ring alone releases it. An array without data is in no ring.
//
// Whatever gives an array new data (unsharing, resizing, adding a field) builds a second array,
// swaps the two values and destroys the second. A failure halfway thus changes nothing, and user
// code that runs when the old data goes sees a whole array.

#pragma once

#include <memory>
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

/// Linked while it is temporary, and while it waits to be destroyed.
struct Array : qvArray, Link {
  std::size_t contextDepth = 0;  ///< Of the list that it is on.
  Array* sharedBackLink = nullptr;
  std::size_t matrixDimensions[2] = {};  ///< Where `dimensions` points, unless there are more.
  std::shared_ptr<std::vector<std::string> const> fieldNames;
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
/// Gives an array without data that size, and zeroed elements.
void allocateElements(qvArray* array, Dimensions dimensions);
/// Swaps all but what belongs to the header's holder: its name, scope and reference count.
void swapValues(Array& a, Array& b) noexcept;

/// Storage that is on no allocation list; freed with qvFreeEx. It is zeroed unless the caller
/// writes every byte at once. Raises for lack of memory.
void* allocateData(std::size_t count, std::size_t size, bool zeroed = true);
/// Takes temporary storage off its allocation list.
void adoptData(void* data) noexcept;

}  // namespace standin

#pragma GCC visibility pop
