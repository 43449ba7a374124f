#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>

#include <standin/varn/control.hpp>
#include <standin/varn/recycling.hpp>
#include <zelo/host/varn.hpp>

namespace {

// Larger requests are refused here, because a sanitizer's allocator would end the process.
constexpr std::size_t kLargestBlock = std::size_t{1} << 31;

std::size_t allocationsUntilFailure = 0;
std::size_t liveBlocks = 0;

bool refuses(std::size_t size) {
  bool const chosen = allocationsUntilFailure != 0 && --allocationsUntilFailure == 0;
  return chosen || size > kLargestBlock;
}

// Sizes are recycled in steps of the grain. The kept blocks are listed outside themselves, so that
// the leak checker, which reads no poisoned memory, still sees them; and each list is bounded, so
// that a burst of arrays does not hold its memory for ever.
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLargestRecycled = 256;
constexpr std::size_t kKeptPerSize = 256;

struct Kept {
  std::array<void*, kKeptPerSize> blocks;
  std::size_t count = 0;
};

std::array<Kept, kLargestRecycled / kGrain> kept;

std::size_t grainsOf(std::size_t size) {
  return (std::max<std::size_t>(size, 1) + kGrain - 1) / kGrain;
}

}  // namespace

void* varnMalloc(std::size_t size) noexcept {
  void* block = refuses(size) ? nullptr : std::malloc(std::max<std::size_t>(size, 1));
  if (block) ++liveBlocks;
  return block;
}

void* varnCalloc(std::size_t count, std::size_t size) noexcept {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) return nullptr;
  // Not calloc, which passes by the C library's fast cache of small blocks.
  void* block = varnMalloc(bytes);
  return block ? std::memset(block, 0, bytes) : nullptr;
}

void* varnRealloc(void* block, std::size_t size) noexcept {
  if (!block) return varnMalloc(size);
  return refuses(size) ? nullptr : std::realloc(block, std::max<std::size_t>(size, 1));
}

void varnFree(void* block) noexcept {
  if (!block) return;
  --liveBlocks;
  std::free(block);
}

void* varn_mem_calloc(varnMemoryContext*, std::size_t count, std::size_t size) noexcept {
  return varnCalloc(count, size);
}

void varn_mem_free(varnMemoryContext*, void* block) noexcept { varnFree(block); }

namespace standin {

void* allocateRecycled(std::size_t size) noexcept {
  if (size > kLargestRecycled) return varnMalloc(size);
  std::size_t const grains = grainsOf(size);
  Kept& list = kept[grains - 1];
  if (list.count == 0) return varnMalloc(grains * kGrain);
  if (refuses(size)) return nullptr;
  void* const block = list.blocks[--list.count];
  ASAN_UNPOISON_MEMORY_REGION(block, grains * kGrain);
  ++liveBlocks;
  return block;
}

void freeRecycled(void* block, std::size_t size) noexcept {
  std::size_t const grains = grainsOf(size);
  if (!block || size > kLargestRecycled) return varnFree(block);
  Kept& list = kept[grains - 1];
  if (list.count == kKeptPerSize) return varnFree(block);
  --liveBlocks;
  list.blocks[list.count++] = block;
  ASAN_POISON_MEMORY_REGION(block, grains * kGrain);
}

void failAllocation(std::size_t n) noexcept { allocationsUntilFailure = n; }

bool isAllocationFailurePending() noexcept { return allocationsUntilFailure != 0; }

std::size_t liveBlockCount() noexcept { return liveBlocks; }

}  // namespace standin
