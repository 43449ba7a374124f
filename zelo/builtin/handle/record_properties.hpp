#pragma once

// Properties that show a part of the C++ record which their class keeps as its instance data.

#include <functional>
#include <utility>

#include <zelo/core/errors.hpp>
#include <zelo/core/prop_info.hpp>

namespace zelo {

/// A property of type `T` that is reached through functions on a `Record`. In an object that has
/// no record it reads as the null value, and a write raises VELKOR:class:InvalidHandle.
template <class Record, class T>
class ZELPropCPPT : public ZELPropT {
 public:
  struct Accessors {
    T (*get)(Record*);
    void (*set)(Record*, T);
    /// Releases what `get` returned; null if that stays the record's own.
    void (*release)(Record*, T) = nullptr;
  };

  /// `description` is the arguments of a constructor of ZELPropT.
  template <class... Description>
  explicit ZELPropCPPT(Accessors accessors, Description&&... description)
      : ZELPropT(std::forward<Description>(description)...), accessors_(accessors) {}

  ZELValue getValue(ZELInterface* object) override {
    Record* const record = recordOf(object);
    return record ? ZELValue(accessors_.get(record)) : ZELValue();
  }

  void setValue(ZELInterface* object, ZELValue value) override {
    Record* const record = recordOf(object);
    if (!record) raiseInvalidHandle();
    accessors_.set(record, value.as<T>());
  }

  void releaseValue(ZELInterface* object, ZELValue value) override {
    if (accessors_.release) accessors_.release(recordOf(object), value.as<T>());
  }

 private:
  Record* recordOf(ZELInterface const* object) const {
    return static_cast<Record*>(object ? object->getInstanceData(getDefiningClass()) : nullptr);
  }

  Accessors accessors_;
};

[[noreturn]] inline void raiseMetaPropertySetProhibited(char const* property,
                                                        ZELNameID const& className) {
  raiseSetProhibited(property, className.c_str());
}

/// A read-only "string" property that shows a name which a `Record` keeps.
template <class Record>
class ZELPropGenericGetID : public ZELPropT {
 public:
  /// The getter is usually a member function of `Record`.
  using Getter = std::function<ZELNameID(Record const&)>;

  ZELPropGenericGetID(ZELNameID definingClass, ZELNameID name, Getter getter,
                      std::uint32_t flags = kUsualFlags, char const* description = nullptr)
      : ZELPropT(std::move(definingClass), std::move(name), ZELDataTypePtr("string"),
                 MemberAccess::Public, MemberAccess::Private, flags, description),
        getter_(std::move(getter)) {}

  /// The text is good while the record keeps its name. It is null in an object without a record.
  ZELValue getValue(ZELInterface* object) override {
    auto const* const record =
        static_cast<Record const*>(object ? object->getInstanceData(getDefiningClass()) : nullptr);
    return record ? getter_(*record).c_str() : nullptr;
  }

  void setValue(ZELInterface*, ZELValue) override {
    raiseMetaPropertySetProhibited(getName(), getDefiningClass());
  }

  void releaseValue(ZELInterface*, ZELValue) override {}

 private:
  Getter getter_;
};

}  // namespace zelo
