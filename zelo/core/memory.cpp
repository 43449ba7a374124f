#include <zelo/core/errors.hpp>
#include <zelo/core/memory.hpp>

namespace zelo {

void* allocateZeroed(std::size_t size) {
  void* const block = varnCalloc(size, 1);
  if (!block) throw ZELOutOfMemoryException();
  return block;
}

void raiseOutOfMemory() { raise(ZELOutOfMemoryException()); }

}  // namespace zelo
