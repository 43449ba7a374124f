// Small blocks kept for reuse.
//
// An array header is made and destroyed for nearly every value that passes through a call, so a
// list of freed blocks of each small size serves the next request far sooner than the C library
// can. Such a block is an allocation as varnMalloc's are: it can be made to fail, and it counts as
// live until it is given back. Under the address sanitizer a kept block is poisoned, so that a use
// after freeing is still caught.

#pragma once

#include <cstddef>

#pragma GCC visibility push(hidden)

namespace standin {

/// Like varnMalloc; blocks of up to 256 bytes are recycled. Null when it is refused.
void* allocateRecycled(std::size_t size) noexcept;
/// Gives back a block of allocateRecycled, with the size it was asked for; null is ignored.
void freeRecycled(void* block, std::size_t size) noexcept;

}  // namespace standin

#pragma GCC visibility pop
