#pragma once

#include <cstddef>
#include <memory>

#include <zelo/core/export.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {

/// A zeroed block from the host's allocator, to be freed with varnFree.
/// Raises VELKOR:class:OutOfMemory.
ZELO_API void* allocateZeroed(std::size_t size);

/// Lets the array library clean up, then raises VELKOR:class:OutOfMemory.
[[noreturn]] ZELO_API void raiseOutOfMemory();

/// Base of the classes that `new` places in zeroed memory of the host's allocator. A class that
/// holds a member with this base names itself as `Owner`: two empty bases of one type could not
/// share the member's address, and the class would grow.
template <class Owner = void>
struct HostAllocatedAs {
  static void* operator new(std::size_t size) { return allocateZeroed(size); }
  static void* operator new[](std::size_t size) { return allocateZeroed(size); }
  static void operator delete(void* block) noexcept { varnFree(block); }
  static void operator delete[](void* block) noexcept { varnFree(block); }

  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void* operator new[](std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
  static void operator delete[](void*, void*) noexcept {}
};
using HostAllocated = HostAllocatedAs<>;

struct VarnFree {
  void operator()(void const* block) const noexcept { varnFree(const_cast<void*>(block)); }
};

/// Owns a raw block of the host's allocator.
template <class T>
using VarnPtr = std::unique_ptr<T, VarnFree>;

}  // namespace zelo
