/*
 * Counts the bytes that a listing shows for an array. An array that is not ours goes to the host's
 * own count. For ours, a fixed base is increased by what each element's stored values take, the
 * class's properties first and then the object's dynamic ones.
 */
#include <zelo/bridge/arrays/byte_count.hpp>
#include <zelo/bridge/arrays/host_values.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

constexpr std::size_t kHeaderBytes = 104;
constexpr std::size_t kReferenceBytes = 8;

/// Adds up the values of one object. One that cannot be read counts for nothing.
class ByteCountVisitor final : public ZELVisitor<ZELPropInfo*> {
 public:
  explicit ByteCountVisitor(ZELInterface* object) : object_(object) {}

  bool visit(ZELPropInfo* property) override {
    if (!property || !isStoredInObject(*property)) return true;
    // The loan is a temporary of the whole return expression, so the value is given back only
    // after its size has been taken.
    bytes_ += unlessError<std::exception>(std::size_t{0}, [&]() -> std::size_t {
      LanguageCallGuard const guard;
      ZELDataTypePtr const type = property->getDataType();
      return type.isNULL() ? 0 : type->getSizeInBytes(StoredValueLoan(*property, object_).value());
    });
    return true;
  }

  std::size_t bytes() const { return bytes_; }

 private:
  ZELInterfacePtr object_;
  std::size_t bytes_ = 0;
};

std::size_t bytesOfElement(ZELInterface* object) {
  ZELClass* const cls = object ? object->getClass() : nullptr;
  if (!cls) return 0;
  // A handle's properties are not visited, so what it refers to adds nothing.
  if (object->isHandle()) return kReferenceBytes;

  ByteCountVisitor visitor(object);
  cls->visitProperties(&visitor);
  for (ZELInterfacePtr const& property : object->getDynamicProperties()) {
    visitor.visit(zeliToProp(property));
  }
  return visitor.bytes();
}

}  // namespace

bool getArrayByteCount(qvArray const* array, std::size_t* bytes) {
  if (!omIsZELO(array)) return qvGetNumberOfBytes(array, bytes);
  *bytes = isOpaqueMetaDataArray(array) ? kReferenceBytes : kHeaderBytes;
  // Three handles in an ordinary array give 104 + 3 * 8 = 128; a null element adds 0.
  for (ZELInterface* const object : objectElements(array)) *bytes += bytesOfElement(object);
  return true;
}

}  // namespace zelo
