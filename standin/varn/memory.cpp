#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <sanitizer/asan_interface.h>

#include <standin/varn/control.hpp>
#include <standin/varn/recycling.hpp>
#include <zelo/host/varn.hpp>

namespace standin::recycling {

std::size_t allocationsUntilFailure = 0;
std::size_t liveBlocks = 0;
std::array<Kept, kLargestRecycled / kGrain> kept;

}  // namespace standin::recycling

namespace {

using namespace standin::recycling;

// Larger requests are refused here, because a sanitizer's allocator would end the process.
constexpr std::size_t kLargestBlock = std::size_t{1} << 31;

bool refuses(std::size_t size) {
  bool const chosen = allocationsUntilFailure != 0 && --allocationsUntilFailure == 0;
  return chosen || size > kLargestBlock;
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

namespace recycling {

void* allocate(std::size_t size) noexcept {
  if (size > kLargestRecycled) return varnMalloc(size);
  std::size_t const grains = grainsOf(size);
  Kept& list = kept[grains - 1];
  if (list.count == 0) return varnMalloc(grains * kGrain);
  return refuses(size) ? nullptr : take(list, grains);
}

}  // namespace recycling

void failAllocation(std::size_t n) noexcept { allocationsUntilFailure = n; }

bool isAllocationFailurePending() noexcept { return allocationsUntilFailure != 0; }

std::size_t liveBlockCount() noexcept { return liveBlocks; }

}  // namespace standin
