// The few values of one call: its inputs, their converted values and its outputs.
//
// A call knows how many of each it can have before it starts, so its buffers are made with that
// room and never grow. They hold their values in place up to a small number, which is nearly every
// call, and in one allocation beyond. Not growing is what makes them cheaper than a general small
// vector: no value ever moves, there is no growth to test for, and the end of the room is known.

#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include <boost/core/noncopyable.hpp>

namespace zelo {

template <class T>
class CallBuffer : boost::noncopyable {
 public:
  static constexpr std::size_t kInPlace = 10;

  /// Room for `capacity` values, of which it holds none yet.
  explicit CallBuffer(std::size_t capacity)
      : data_(capacity <= kInPlace ? inPlace() : allocate(capacity)), capacity_(capacity) {}
  ~CallBuffer() {
    clear();
    if (data_ != inPlace()) ::operator delete (data_, std::align_val_t{alignof(T)});
  }

  /// Raises std::length_error past the room that it was made with.
  template <class... Args>
  T& emplace_back(Args&&... args) {
    makeRoom(1);
    T* const value = std::construct_at(data_ + size_, std::forward<Args>(args)...);
    ++size_;
    return *value;
  }

  /// What it holds becomes copies of [first, last). If they do not fit, it raises std::length_error
  /// and holds nothing.
  template <class Iterator>
  void assign(Iterator first, Iterator last) {
    clear();
    makeRoom(static_cast<std::size_t>(std::distance(first, last)));
    for (; first != last; ++first) emplace_back(*first);
  }
  /// What it holds becomes `count` copies of `value`; if they do not fit, as assign above.
  void assign(std::size_t count, T const& value) {
    clear();
    makeRoom(count);
    while (size_ < count) emplace_back(value);
  }
  /// Keeps the first `count` values.
  void truncate(std::size_t count) noexcept {
    if (count >= size_) return;
    std::destroy(data_ + count, data_ + size_);
    size_ = count;
  }
  void clear() noexcept { truncate(0); }

  T* data() noexcept { return data_; }
  T* begin() noexcept { return data_; }
  T* end() noexcept { return data_ + size_; }
  T const* begin() const noexcept { return data_; }
  T const* end() const noexcept { return data_ + size_; }
  T& operator[](std::size_t index) noexcept { return data_[index]; }
  std::size_t size() const noexcept { return size_; }
  std::size_t capacity() const noexcept { return capacity_; }
  bool empty() const noexcept { return size_ == 0; }

 private:
  static T* allocate(std::size_t capacity) {
    if (capacity > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(::operator new (capacity * sizeof(T), std::align_val_t{alignof(T)}));
  }
  T* inPlace() noexcept { return reinterpret_cast<T*>(storage_); }
  void makeRoom(std::size_t count) const {
    if (count > capacity_ - size_) throw std::length_error("A call's buffer is full.");
  }

  alignas(T) std::byte storage_[kInPlace * sizeof(T)];
  T* const data_;
  std::size_t size_ = 0;
  std::size_t const capacity_;
};

}  // namespace zelo
