#pragma once

// The system's keyed table: separate chaining over a number of buckets that is fixed for life, and
// a default value that stands for every absent key. Nodes never move, so a reference to a value
// stays good until its key is erased. Order follows the keys' hashes, which for names and pointers
// are addresses: nothing that a user can see may depend on it.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/memory.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

struct NameIDPair {
  ZELNameID first;
  ZELNameID second;

  bool operator==(NameIDPair const&) const = default;
};

/// How keys are hashed and compared. Specialise it for a new kind of key.
///
/// Numbers and pointers hash by their bits, so -0.0 is not found under +0.0; nor is NaN, ever.
template <class Key>
struct KeyTraits {
  static std::uint64_t hash(Key key) {
    if constexpr (std::is_pointer_v<Key>) {
      return reinterpret_cast<std::uintptr_t>(key);
    } else if constexpr (std::is_same_v<Key, float>) {
      return std::bit_cast<std::uint32_t>(key);
    } else if constexpr (std::is_same_v<Key, double>) {
      return std::bit_cast<std::uint64_t>(key);
    } else {
      return static_cast<std::uint64_t>(key);
    }
  }
  static bool equal(Key a, Key b) { return a == b; }
};

template <>
struct KeyTraits<ZELNameID> {
  static std::uint64_t hash(ZELNameID const& key) { return key.value(); }
  static bool equal(ZELNameID const& a, ZELNameID const& b) { return a == b; }
};

template <>
struct KeyTraits<NameIDPair> {
  static std::uint64_t hash(NameIDPair const& key) {
    return key.first.value() ^ key.second.value();
  }
  static bool equal(NameIDPair const& a, NameIDPair const& b) { return a == b; }
};

template <>
struct KeyTraits<char const*> {
  static std::uint64_t hash(char const* key) {
    return key ? static_cast<std::uint32_t>(varn_hash_string(0, key)) : 0;
  }
  static bool equal(char const* a, char const* b) { return compareText(a, b) == 0; }
};

template <>
struct KeyTraits<ZELString> : KeyTraits<char const*> {};

/// `hash % count` for a count that is fixed for life, by two multiplications where a division
/// would take several times as long: with `magic` = ceil(2^128 / count), the remainder is the
/// high part of (`magic` * `hash` mod 2^128) * `count`. It is exact for every 64-bit hash
/// (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019). A count of 0 has no
/// remainders, and gives 0 for every hash.
class BucketIndex {
 public:
  explicit BucketIndex(std::uint32_t count)
      : count_(count), magic_(count ? ~Wide(0) / count + 1 : 0) {}

  std::uint32_t count() const { return count_; }
  std::uint32_t operator()(std::uint64_t hash) const {
    Wide const fraction = magic_ * hash;
    Wide const low = static_cast<Wide>(static_cast<std::uint64_t>(fraction)) * count_;
    Wide const high = static_cast<Wide>(static_cast<std::uint64_t>(fraction >> 64)) * count_;
    return static_cast<std::uint32_t>((high + (low >> 64)) >> 64);
  }

 private:
  using Wide = unsigned __int128;

  std::uint32_t count_;
  Wide magic_;
};

/// What a table of no buckets raises when it is given a key to hold.
class ENoBuckets final : public Quorvane::System::InternalException {
 public:
  char const* what() const noexcept override {
    return "A keyed table of no buckets cannot hold a key.";
  }
};

/// Whatever inserts raises VELKOR:class:OutOfMemory and then leaves the table as it was.
///
/// A table of no buckets is empty for good: it answers every look-up as absent, and raises
/// ENoBuckets where it would have to hold a key.
template <class Key, class Value>
class ChainedHashMap : public HostAllocated, boost::noncopyable {
 public:
  struct Entry {
    Key const key;
    Value value;
  };

 private:
  struct Node : HostAllocated {
    Entry entry;
    Node* next;
  };

 public:
  /// Walks the entries. The current one, and only that, may be erased meanwhile.
  class Iterator {
   public:
    Entry& operator*() const { return current_->entry; }
    Entry* operator->() const { return &current_->entry; }
    bool operator==(Iterator const& other) const { return current_ == other.current_; }

    Iterator& operator++() {
      while (!next_ && bucket_ != end_) next_ = *bucket_++;
      current_ = next_;
      if (current_) next_ = current_->next;
      return *this;
    }

   private:
    friend ChainedHashMap;
    Iterator(Node* const* bucket, Node* const* end) : bucket_(bucket), end_(end) { ++*this; }

    Node* const* bucket_;
    Node* const* end_;
    Node* current_ = nullptr;
    Node* next_ = nullptr;
  };

  // Without buckets, every key leads to one chain that stays empty, so that a look-up needs no test
  // of the count.
  explicit ChainedHashMap(std::uint32_t bucketCount, Value defaultValue = Value())
      : buckets_(static_cast<Node**>(varnCalloc(std::max(bucketCount, 1U), sizeof(Node*)))),
        bucketIndex_(bucketCount),
        defaultValue_(std::move(defaultValue)) {
    if (!buckets_) raiseOutOfMemory();
  }
  ~ChainedHashMap() { clear(); }

  std::uint32_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  Iterator begin() const {
    return {buckets_.get(), buckets_.get() + (size_ ? bucketIndex_.count() : 0)};
  }
  Iterator end() const { return {nullptr, nullptr}; }

  /// The stored value, or null.
  Value* find(Key const& key) const {
    Node* const node = *linkTo(key);
    return node ? &node->entry.value : nullptr;
  }

  /// The stored value, or the default value.
  Value const& lookup(Key const& key) const {
    Value const* const value = find(key);
    return value ? *value : defaultValue_;
  }

  /// The stored value; an absent key is entered with the default value first.
  Value& findOrInsert(Key const& key) {
    Value* const value = find(key);
    return value ? *value : insert(key, copyOfDefault());
  }

  /// Stores `value`, and returns what lookup would have answered before.
  Value put(Key const& key, Value value) {
    if (Value* const stored = find(key)) return std::exchange(*stored, std::move(value));
    insert(key, std::move(value));
    return copyOfDefault();
  }

  /// Removes the key, and returns what lookup would have answered before.
  Value erase(Key const& key) {
    Node** const link = linkTo(key);
    return *link ? std::move(unlink(link)->entry.value) : copyOfDefault();
  }

  void clear() {
    for (std::uint32_t i = 0; i < bucketIndex_.count() && size_ != 0; ++i) {
      while (buckets_[i]) unlink(&buckets_[i]);
    }
  }

 private:
  Node*& bucketOf(Key const& key) const {
    return buckets_[bucketIndex_(KeyTraits<Key>::hash(key))];
  }

  /// The link that points to the key's node, or the null link that ends its chain.
  Node** linkTo(Key const& key) const {
    Node** link = &bucketOf(key);
    while (*link && !KeyTraits<Key>::equal((*link)->entry.key, key)) link = &(*link)->next;
    return link;
  }

  Value& insert(Key const& key, Value value) {
    if (bucketIndex_.count() == 0) throw ENoBuckets();
    Node*& head = bucketOf(key);
    head = new Node{{}, {key, std::move(value)}, head};
    ++size_;
    return head->entry.value;
  }

  // A node dies only after it has left the table: releasing a value can come back to the table.
  std::unique_ptr<Node> unlink(Node** link) {
    --size_;
    return std::unique_ptr<Node>(std::exchange(*link, (*link)->next));
  }

  Value copyOfDefault() const {
    if constexpr (std::is_copy_constructible_v<Value>) {
      return defaultValue_;
    } else {
      return Value();
    }
  }

  VarnPtr<Node*[]> buckets_;
  BucketIndex bucketIndex_;
  std::uint32_t size_ = 0;
  Value defaultValue_;
};

template <class Value>
using NameIDHashMap = ChainedHashMap<ZELNameID, Value>;
template <class Value>
using NamePairHashMap = ChainedHashMap<NameIDPair, Value>;
template <class Value>
using PointerHashMap = ChainedHashMap<void const*, Value>;
/// Borrows the characters of its keys.
template <class Value>
using TextHashMap = ChainedHashMap<char const*, Value>;
template <class Value>
using StringHashMap = ChainedHashMap<ZELString, Value>;
template <class Scalar, class Value = ZELNameID>
using ScalarHashMap = ChainedHashMap<Scalar, Value>;

}  // namespace zelo
