// Small blocks kept for reuse.
//
// An array header is made and destroyed for nearly every value that passes through a call, so a
// list of freed blocks of each small size serves the next request far sooner than the C library
// can. Such a block is an allocation as varnMalloc's are: it can be made to fail, and it counts as
// live until it is given back. Under the address sanitizer a kept block is poisoned, so that a use
// after freeing is still caught.
//
// Blocks beyond the kept ones are carved from slabs that hold blocks of one size, rather than asked
// of the C library one by one among the other allocations: the headers of arrays made one after
// another then lie together, and a pass over many of them reads few pages. A slab is given back
// once its last block is. Under the address sanitizer each of these blocks is the C library's own
// instead, so that the sanitizer still sees a leak or a use after freeing of every one.
//
// The common case, a kept block taken or given back while no failure is pending, is inline here;
// everything else is in memory.cpp.

#pragma once

#include <array>
#include <cstddef>
#include <sanitizer/asan_interface.h>

#include <zelo/host/varn.hpp>

#pragma GCC visibility push(hidden)

namespace standin {
namespace recycling {

// Sizes are recycled in steps of the grain. The kept blocks are listed outside themselves, so that
// the leak checker, which reads no poisoned memory, still sees them; and each list is bounded, so
// that a burst of arrays does not hold its memory for ever.
inline constexpr std::size_t kGrain = 16;
inline constexpr std::size_t kLargestRecycled = 256;
inline constexpr std::size_t kKeptPerSize = 256;

struct Kept {
  std::array<void*, kKeptPerSize> blocks;
  std::size_t count = 0;
};

extern std::array<Kept, kLargestRecycled / kGrain> kept;
/// Of varnMalloc's accounting.
extern std::size_t allocationsUntilFailure;
extern std::size_t liveBlocks;

constexpr std::size_t grainsOf(std::size_t size) {
  return (size > 0 ? size + kGrain - 1 : kGrain) / kGrain;
}

/// Takes a block from a list that has one, as an allocation.
inline void* take(Kept& list, std::size_t grains) noexcept {
  void* const block = list.blocks[--list.count];
  ASAN_UNPOISON_MEMORY_REGION(block, grains * kGrain);
  ++liveBlocks;
  return block;
}

/// The rest of allocateRecycled: no block is kept, or a failure is pending.
void* allocate(std::size_t size) noexcept;
/// The rest of freeRecycled: a block that is not kept, of a size that is recycled.
void release(void* block, std::size_t grains) noexcept;

}  // namespace recycling

/// Like varnMalloc; blocks of up to 256 bytes are recycled. Null when it is refused.
inline void* allocateRecycled(std::size_t size) noexcept {
  using namespace recycling;
  if (size <= kLargestRecycled && allocationsUntilFailure == 0) {
    std::size_t const grains = grainsOf(size);
    if (Kept& list = kept[grains - 1]; list.count != 0) return take(list, grains);
  }
  return allocate(size);
}

/// Gives back a block of allocateRecycled, with the size it was asked for; null is ignored.
inline void freeRecycled(void* block, std::size_t size) noexcept {
  using namespace recycling;
  if (!block || size > kLargestRecycled) return varnFree(block);
  std::size_t const grains = grainsOf(size);
  Kept& list = kept[grains - 1];
  if (list.count == kKeptPerSize) return release(block, grains);
  --liveBlocks;
  list.blocks[list.count++] = block;
  ASAN_POISON_MEMORY_REGION(block, grains * kGrain);
}

}  // namespace standin

#pragma GCC visibility pop
