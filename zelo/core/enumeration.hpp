#pragma once

#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

#include <zelo/core/exception.hpp>
#include <zelo/core/memory.hpp>

namespace zelo {

template <class T>
class Enumeration;

/// The cursor behind an Enumeration<T>, which deletes it with its last copy.
template <class T>
class ZELO_API EnumerationUtil : public HostAllocated {
 public:
  virtual ~EnumerationUtil() = default;
  virtual bool hasMoreElements() = 0;
  virtual T nextElement() = 0;

 private:
  friend Enumeration<T>;
  std::uint32_t references_ = 0;
};

namespace detail {

/// Lets a range-based `for` drain anything that has hasMoreElements and nextElement.
template <class Source, class Element>
class DrainingIterator {
 public:
  explicit DrainingIterator(Source& source) : source_(&source) { ++*this; }

  Element const& operator*() const { return current_; }
  bool operator==(std::default_sentinel_t) const { return done_; }
  DrainingIterator& operator++() {
    done_ = !source_->hasMoreElements();
    if (!done_) current_ = source_->nextElement();
    return *this;
  }

 private:
  Source* source_;
  Element current_{};
  bool done_ = false;
};

}  // namespace detail

/// A sequence that can be read once, by hand or with a range-based `for`. Copies share their
/// position.
template <class T>
class ZELO_API Enumeration {
 public:
  Enumeration() = default;
  /// Takes `cursor` over; null gives an empty enumeration.
  explicit Enumeration(EnumerationUtil<T>* cursor) noexcept : cursor_(cursor) {
    if (cursor_) ++cursor_->references_;
  }

  Enumeration(Enumeration const& other) noexcept : Enumeration(other.cursor_) {}
  Enumeration(Enumeration&& other) noexcept : cursor_(std::exchange(other.cursor_, nullptr)) {}
  Enumeration& operator=(Enumeration other) noexcept {
    std::swap(cursor_, other.cursor_);
    return *this;
  }
  ~Enumeration() {
    if (cursor_ && --cursor_->references_ == 0) delete cursor_;
  }

  bool hasMoreElements() const { return cursor_ && cursor_->hasMoreElements(); }
  /// Raises ENoElements on an empty enumeration.
  T nextElement() const {
    if (!cursor_) throw ENoElements();
    return cursor_->nextElement();
  }

  auto begin() const { return detail::DrainingIterator<Enumeration const, T>(*this); }
  std::default_sentinel_t end() const { return {}; }

 private:
  EnumerationUtil<T>* cursor_ = nullptr;
};

/// A cursor over a vector of its own, whose elements convert to `T`.
template <class T, class Stored = T>
class VectorEnum final : public EnumerationUtil<T> {
 public:
  explicit VectorEnum(std::vector<Stored> elements) : elements_(std::move(elements)) {}

  bool hasMoreElements() override { return next_ < elements_.size(); }
  T nextElement() override {
    if (!hasMoreElements()) throw ENoElements();
    return elements_[next_++];
  }

 private:
  std::vector<Stored> elements_;
  std::size_t next_ = 0;
};

/// An enumeration of `elements` as they are now.
template <class T>
Enumeration<T> enumerate(std::vector<T> elements) {
  return Enumeration<T>(elements.empty() ? nullptr : new VectorEnum<T>(std::move(elements)));
}

}  // namespace zelo
