// Array lists, allocation lists and the temporary storage on them.

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include <standin/qv/array.hpp>

using standin::Array;
using standin::currentArrays;
using standin::Link;
using standin::self;

struct qvAllocList : standin::Level<qvAllocList> {};

namespace {

constinit qvArrayList outermostArrays;
constinit qvAllocList outermostBlocks;
constinit qvAllocList* blocks = &outermostBlocks;

template <typename List>
List* enter(List*& current) {
  if (!current->inner) {
    current->inner = new List{{.outer = current, .depth = current->depth + 1}};
  }
  return current = current->inner;
}

/// Disposing of one entry may add and remove others, so the list is read anew each time.
template <typename List, typename Dispose>
void leave(List*& current, List const* context, Dispose dispose) {
  while (current->depth >= context->depth) {
    if (Link* entry = current->first) {
      entry->unlink();
      dispose(entry);
    } else {
      current = current->outer;
    }
  }
}

using standin::putOnList;

// Each block of storage lies directly behind its link.
static_assert(sizeof(Link) % alignof(std::max_align_t) == 0);

Link* linkOf(void* block) { return static_cast<Link*>(block) - 1; }

/// A size that overflows becomes one that no allocator grants.
std::size_t sizeWithLink(std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  bool const overflows = __builtin_mul_overflow(count, size, &bytes) ||
                         __builtin_add_overflow(bytes, sizeof(Link), &bytes);
  return overflows ? std::numeric_limits<std::size_t>::max() : bytes;
}

/// Data in a header, moved to a block of its own as realloc moves a block: the block is on no list,
/// and the payload is let go of.
void* movedOut(standin::Payload& payload, std::size_t size) {
  void* const memory = varnMalloc(sizeWithLink(1, size));
  if (!memory) return nullptr;
  void* const block = new (memory) Link + 1;
  std::memcpy(block, payload.bytes, std::min(size, standin::kPayloadBytes));
  standin::releasePayload(payload);
  return block;
}

void* asTemporary(void* memory) {
  if (!memory) return nullptr;
  auto* link = new (memory) Link;
  link->moveToFront(blocks->first);
  return link + 1;
}

}  // namespace

qvAllocListContext qvEnterNewAllocListContext() { return enter(blocks); }

void qvRestorePreviousAllocListContext(qvAllocListContext context) noexcept {
  leave(blocks, context, varnFree);
}

qvArrayListContext qvEnterNewArrayListContext() { return enter(currentArrays); }

void qvExitArrayListContext(qvArrayListContext context, qvArray* const* keep, std::size_t keepCount,
                            bool destroyTemporaries) noexcept {
  for (std::size_t i = 0; keep && i < keepCount; ++i) {
    if (standin::isTemporary(keep[i]) && self(keep[i]).contextDepth >= context->depth) {
      putOnList(self(keep[i]), *context->outer);
    }
  }
  leave(currentArrays, context, [&](Link* entry) {
    auto& array = static_cast<Array&>(*entry);
    if (destroyTemporaries) {
      qvDestroyArray(&array);
    } else {
      putOnList(array, *context->outer);
    }
  });
}

void qvSetArrayScope(qvArray* array, int scope) noexcept {
  if (!array) return;
  if (scope == kQvPersistent) {
    self(array).unlink();
  } else {
    putOnList(self(array), *currentArrays);
  }
}

void* qvMallocEx(std::size_t size) noexcept {
  return asTemporary(varnMalloc(sizeWithLink(1, size)));
}

void* qvCallocEx(std::size_t count, std::size_t size) noexcept {
  return asTemporary(varnCalloc(1, sizeWithLink(count, size)));
}

void* qvReallocEx(void* block, std::size_t size) noexcept {
  if (!block) return qvMallocEx(size);
  if (standin::Payload* const payload = standin::payloadAt(block)) return movedOut(*payload, size);
  Link* link = linkOf(block);
  Link** const place = link->pointedFrom;
  link->unlink();
  void* memory = varnRealloc(link, sizeWithLink(1, size));
  if (memory) link = static_cast<Link*>(memory);
  if (place) link->moveToFront(*place);
  return memory ? link + 1 : nullptr;
}

void qvFreeEx(void* block) noexcept { standin::freeData(block); }

namespace standin {

void* allocateData(std::size_t count, std::size_t size) {
  void* memory = varnCalloc(1, sizeWithLink(count, size));
  if (!memory) qvErrMsg(kQvOutOfMemory);
  return new (memory) Link + 1;
}

void adoptData(void* data) noexcept {
  if (data) linkOf(data)->unlink();
}

void freeBlock(void* data) noexcept {
  linkOf(data)->unlink();
  varnFree(linkOf(data));
}

constinit qvArrayList* currentArrays = &outermostArrays;

std::size_t openContextCount() noexcept { return currentArrays->depth + blocks->depth; }

bool isTemporary(qvArray const* array) noexcept { return array && self(array).isLinked(); }

}  // namespace standin
