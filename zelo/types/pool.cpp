// A tuple shares ownership of its pool's state, so a handle may outlive the PoolPtr that it came
// from. The search is linear: a type's hash need not agree with its equality.

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/types/errors.hpp>
#include <zelo/types/pool.hpp>

namespace zelo {
namespace {

using Values = std::span<ZELValue const>;

// Owned jointly by the pool and its elements. The pointers in `elements` own nothing: an element
// enters itself when constructed and removes itself when destroyed.
struct PoolState {
  std::vector<ZELDataTypePtr> types;
  std::vector<PoolElement*> elements;  ///< Those that have a handle.
};

// With 3 types, index 3 raises the error with "2". The signed cast makes an empty pool report
// "-1".
void checkIndex(std::size_t index, std::size_t count) {
  if (index < count) return;
  raise(InvalidIndexMsgException(std::to_string(static_cast<std::ptrdiff_t>(count) - 1)));
}

}  // namespace

class PoolElement : public HostAllocated,
                    public std::enable_shared_from_this<PoolElement>,
                    boost::noncopyable {
 public:
  PoolElement(std::shared_ptr<PoolState> pool, Values values)
      : pool_(std::move(pool)), values_(values.size()) {
    for (std::size_t i = 0; i < values.size(); ++i) {
      values_[i].setValueAndType(pool_->types[i]->copy(values[i]), pool_->types[i]);
    }
    // Comes last because a constructor that throws runs no destructor: if a copy failed after this
    // line, a dangling pointer would stay in the list.
    pool_->elements.push_back(this);
  }
  ~PoolElement() { std::erase(pool_->elements, this); }

  std::size_t size() const { return values_.size(); }
  ZELValue at(std::size_t index) const { return values_[index]; }
  void set(std::size_t index, ZELValue value) {
    values_[index].setValue(pool_->types[index]->copy(value));
  }

  // `values` must have one entry per type; this does not check it.
  bool equals(Values values) const {
    for (std::size_t i = 0; i < size(); ++i) {
      if (!pool_->types[i]->isEqual(at(i), values[i])) return false;
    }
    return true;
  }

  bool isShared() const { return weak_from_this().use_count() > 1; }

 private:
  std::shared_ptr<PoolState> pool_;
  std::vector<ZELTypedValue> values_;
};

namespace {

class PoolI final : public Pool {
 public:
  explicit PoolI(std::span<ZELDataTypePtr const> types) : state_(std::make_shared<PoolState>()) {
    state_->types.assign(types.begin(), types.end());
  }

  PoolElementPtr getElement(ZELValue const* values, std::size_t count) override {
    if (count != state_->types.size()) raise(VectorSizeMismatchMsgException());
    if (PoolElement* const known = find({values, count})) return PoolElementPtr(known);
    return create({values, count});
  }

  // Given (1, 2) and a new second value 3, the handle moves to an existing (1, 3) if there is one.
  // Otherwise it gets a new element if others share (1, 2), and changes its own in place if not.
  // The search has to come first, or two elements could hold equal tuples. The handle must not be
  // null.
  void setProperty(PoolElementPtr& handle, ZELValue value, std::size_t index) override {
    checkIndex(index, state_->types.size());
    if (state_->types[index]->isEqual(handle->at(index), value)) return;

    // These values are only borrowed from the element; create and set make the copies that are
    // kept.
    std::vector<ZELValue> changed(handle->size());
    for (std::size_t i = 0; i < changed.size(); ++i) changed[i] = handle->at(i);
    changed[index] = value;

    if (PoolElement* const known = find(changed)) {
      handle.reset(known);
    } else if (handle->isShared()) {
      handle = create(changed);
    } else {
      handle->set(index, value);
    }
  }

 private:
  PoolElement* find(Values values) const {
    auto const found = std::ranges::find_if(
        state_->elements, [&](PoolElement const* element) { return element->equals(values); });
    return found == state_->elements.end() ? nullptr : *found;
  }

  PoolElementPtr create(Values values) const {
    // PoolElementPtr calls shared_from_this, which needs an owner to exist already. This local
    // owner ends with the function and leaves the handle as the only one, which isShared depends
    // on.
    std::shared_ptr<PoolElement> const element(new PoolElement(state_, values));
    return PoolElementPtr(element.get());
  }

  std::shared_ptr<PoolState> state_;
};

}  // namespace

PoolElementPtr::PoolElementPtr(PoolElement* element)
    : element_(element ? element->shared_from_this() : nullptr) {}

ZELValue PoolElementPtr::getProperty(std::size_t index) const {
  // A null handle gives a null value for whatever index, without a range check.
  if (!element_) return {};
  checkIndex(index, element_->size());
  return element_->at(index);
}

PoolPtr::PoolPtr(ZELDataTypePtr const* types, std::size_t count)
    : pool_(std::make_shared<PoolI>(std::span(types, types ? count : 0))) {}

}  // namespace zelo
