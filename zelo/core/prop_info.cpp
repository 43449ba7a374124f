#include <zelo/core/array_holder.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/prop_info.hpp>

namespace zelo {
namespace {

/// What `inspect` makes of the property's value in `object`; nothing if that cannot be read.
template <class Inspect>
auto inspectValue(ZELPropInfo& property, ZELInterface* object, Inspect inspect) {
  decltype(inspect(ZELValue())) result;
  LanguageCallGuard const contexts;
  try {
    ZELValue const value = property.getValue(object);
    try {
      result = inspect(value);
    } catch (...) {
      property.releaseValue(object, value);
      throw;
    }
    property.releaseValue(object, value);
  } catch (Quorvane::System::IUserException const&) {
  }
  return result;
}

/// Yields one array, which it keeps alive.
class MatrixEnum final : public EnumerationUtil<qvArray*> {
 public:
  explicit MatrixEnum(qvArray const* array) : array_(QvArrayHolder::sharedCopyOf(array)) {}

  bool hasMoreElements() override { return !done_; }
  qvArray* nextElement() override {
    if (std::exchange(done_, true)) throw ENoElements();
    return array_.get();
  }

 private:
  QvArrayHolder array_;
  bool done_ = false;
};

}  // namespace

ZELPropInfo* ZELPropInfo::getGrandfatheredProp(double) { return this; }

bool ZELPropInfo::canContainInterfaces() const {
  if (isDependent() || isStatic()) return false;
  ZELDataTypePtr const type = getDataType();
  return type && type->canContainInterfaces();
}

Enumeration<ZELInterface*> ZELPropInfo::getInterfaces(ZELClient const*, ZELInterface* object) {
  ZELDataTypePtr const type = isDependent() ? ZELDataTypePtr() : getDataType();
  if (!type) return {};
  return inspectValue(*this, object, [&](ZELValue value) {
    // The type's own enumeration may read the value, which is about to be handed back.
    std::vector<ZELInterface*> objects;
    for (ZELInterface* const inside : type->getInterfaces(value)) objects.push_back(inside);
    return enumerate(std::move(objects));
  });
}

Enumeration<qvArray*> ZELPropInfo::getVKArrays(ZELClient const*, ZELInterface* object) {
  ZELDataTypePtr const type = isDependent() ? ZELDataTypePtr() : getDataType();
  if (!type || !type->isVELKORArrayType()) return {};
  return inspectValue(*this, object, [](ZELValue value) {
    auto const* const array = value.as<qvArray const*>();
    bool const isPlain = !array || qvIsNumeric(array) || qvIsLogical(array) || qvIsChar(array);
    return Enumeration<qvArray*>(isPlain ? nullptr : new MatrixEnum(array));
  });
}

ZELPropT::ZELPropT(ZELNameID definingClass, ZELNameID name, ZELDataTypePtr const& type,
                   MemberAccess getAccess, MemberAccess setAccess, std::uint32_t flags,
                   char const* description)
    : ZELPropT(std::move(definingClass), std::move(name), type, type->getDefaultValue(), getAccess,
               setAccess, flags, description) {}

ZELPropT::ZELPropT(ZELNameID definingClass, ZELNameID name, ZELDataTypePtr const& type,
                   ZELValue defaultValue, MemberAccess getAccess, MemberAccess setAccess,
                   std::uint32_t flags, char const* description)
    : definingClass_(std::move(definingClass)),
      name_(std::move(name)),
      description_(description),
      factoryDefault_(type->copyInternal(defaultValue), type),
      flags_(flags),
      getAccess_(getAccess),
      setAccess_(setAccess) {}

bool ZELPropT::canContainInterfaces() const {
  return !has(kHoldsNoObjects) && getDataType()->canContainInterfaces();
}

}  // namespace zelo
