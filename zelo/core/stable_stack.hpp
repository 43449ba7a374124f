#pragma once

// A stack whose elements stay where they are while others come and go above them, and which keeps
// the storage that it has grown to: a walk that goes deep and back allocates once for each stretch
// of depth that it reaches, not for every few steps, as a deque does.

#include <cstddef>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace zelo {

template <class T, std::size_t kChunk = 64>
class StableStack {
 public:
  StableStack() = default;
  StableStack(StableStack const&) = delete;
  StableStack& operator=(StableStack const&) = delete;
  ~StableStack() {
    while (size_ != 0) pop_back();
  }

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  T& back() { return at(size_ - 1); }
  T const& back() const { return const_cast<StableStack&>(*this).at(size_ - 1); }

  template <class... Args>
  T& emplace_back(Args&&... args) {
    if (size_ == chunks_.size() * kChunk) chunks_.emplace_back(new Chunk);
    T* const element = new (slot(size_)) T(std::forward<Args>(args)...);
    ++size_;
    return *element;
  }

  /// The element leaves the stack once it is destroyed: what its destructor puts on the stack
  /// meanwhile goes above it, and must be gone again by then.
  void pop_back() {
    std::destroy_at(&back());
    --size_;
  }

 private:
  struct Chunk {
    alignas(T) std::byte bytes[kChunk * sizeof(T)];
  };

  void* slot(std::size_t i) { return chunks_[i / kChunk]->bytes + (i % kChunk) * sizeof(T); }
  T& at(std::size_t i) { return *std::launder(static_cast<T*>(slot(i))); }

  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::size_t size_ = 0;
};

}  // namespace zelo
