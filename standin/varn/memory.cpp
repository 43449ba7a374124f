#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sanitizer/asan_interface.h>
#include <utility>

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
namespace {

// Whether the address sanitizer watches this build, which each compiler tells in its own way.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// A slab is aligned to its size, so that a block finds its slab by its address. Its blocks follow
// its own fields, in the first line.
constexpr std::size_t kSlabBytes = std::size_t{64} << 10;
constexpr std::size_t kFirstBlock = 64;

struct Slab {
  Slab* next;  ///< Among the slabs of its size that have room, while it is `listed`.
  Slab* previous;
  bool listed;
  void* freed;       ///< The first block given back; each holds the next.
  char* untouched;   ///< Where the blocks that were never handed out begin.
  std::size_t live;  ///< Blocks handed out and not given back; kept ones among them.

  bool hasRoom(std::size_t bytes) const noexcept {
    return freed || untouched + bytes <= reinterpret_cast<char const*>(this) + kSlabBytes;
  }
};

static_assert(sizeof(Slab) <= kFirstBlock && kFirstBlock % kGrain == 0);

/// For each size, the slabs that have room; a block is carved from the first.
std::array<Slab*, kLargestRecycled / kGrain> slabsWithRoom{};

void list(Slab& slab, Slab*& first) noexcept {
  slab.previous = nullptr;
  slab.next = std::exchange(first, &slab);
  if (slab.next) slab.next->previous = &slab;
  slab.listed = true;
}

void unlist(Slab& slab, Slab*& first) noexcept {
  (slab.previous ? slab.previous->next : first) = slab.next;
  if (slab.next) slab.next->previous = slab.previous;
  slab.listed = false;
}

/// A new block of that many grains; null if no memory is left.
void* carve(std::size_t grains) noexcept {
  std::size_t const bytes = grains * kGrain;
  Slab*& first = slabsWithRoom[grains - 1];
  if (!first) {
    void* const memory = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!memory) return nullptr;
    auto* const slab = new (memory) Slab{};
    slab->untouched = static_cast<char*>(memory) + kFirstBlock;
    list(*slab, first);
  }
  Slab& slab = *first;
  void* block = slab.freed;
  if (block) {
    slab.freed = *static_cast<void**>(block);
  } else {
    block = std::exchange(slab.untouched, slab.untouched + bytes);
  }
  ++slab.live;
  if (!slab.hasRoom(bytes)) unlist(slab, first);
  return block;
}

void giveBack(void* block, std::size_t grains) noexcept {
  auto* const slab =
      reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(block) & ~(kSlabBytes - 1));
  Slab*& first = slabsWithRoom[grains - 1];
  if (--slab->live == 0) {
    if (slab->listed) unlist(*slab, first);
    return std::free(slab);
  }
  *static_cast<void**>(block) = slab->freed;
  slab->freed = block;
  if (!slab->listed) list(*slab, first);
}

/// A block that no kept list had, as an allocation that was not refused.
void* fresh(std::size_t grains) noexcept {
  void* const block = kSanitized ? std::malloc(grains * kGrain) : carve(grains);
  if (block) ++liveBlocks;
  return block;
}

}  // namespace

void* allocate(std::size_t size) noexcept {
  if (size > kLargestRecycled) return varnMalloc(size);
  if (refuses(size)) return nullptr;
  std::size_t const grains = grainsOf(size);
  Kept& list = kept[grains - 1];
  return list.count != 0 ? take(list, grains) : fresh(grains);
}

void release(void* block, std::size_t grains) noexcept {
  --liveBlocks;
  kSanitized ? std::free(block) : giveBack(block, grains);
}

}  // namespace recycling

void failAllocation(std::size_t n) noexcept { allocationsUntilFailure = n; }

bool isAllocationFailurePending() noexcept { return allocationsUntilFailure != 0; }

std::size_t liveBlockCount() noexcept { return liveBlocks; }

}  // namespace standin
