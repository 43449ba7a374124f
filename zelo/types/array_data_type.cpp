/*
 * Compares, measures, copies, releases and checks property values that are host arrays. Shape
 * questions go through sizesOf, which gives a null array the sizes 0-by-0, so that null needs no
 * case of its own there. For a type with a class, isValueValid checks the shape first and the
 * class second, and fills in the refusal of whichever fails. getDefaultValue makes a value of the
 * fixed shape on first need and keeps it in the type.
 */
#include <algorithm>
#include <span>
#include <vector>

#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_call.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/types/array_data_type.hpp>
#include <zelo/types/errors.hpp>
#include <zelo/types/nested_array_walker.hpp>
#include <zelo/types/reference_kinds.hpp>

namespace zelo {
namespace {

std::span<std::size_t const> sizesOf(qvArray const* array) {
  static constexpr std::size_t kEmpty[] = {0, 0};
  if (!array) return kEmpty;
  return {array->get_dimensions(), qvGetNumberOfDimensions(array)};
}

int countSizes(qvArray const* array, std::size_t size) {
  return static_cast<int>(std::ranges::count(sizesOf(array), size));
}

// Null is replaced by a 0-by-0 double, so two nulls are compared as the same empty array. Without
// a dispatcher the language's functions cannot be called, and the library's own comparison answers
// instead.
bool compareArrays(qvArray const* a, qvArray const* b, bool nansEqual) {
  LanguageCallGuard const contexts;
  qvArray const* const empty = a && b ? nullptr : qvCreateDoubleMatrix_730(0, 0);
  qvArray const* const arguments[] = {a ? a : empty, b ? b : empty};
  if (!Mdispatcher::pDMain) {
    return qvAreMatricesEqualNanOptional(arguments[0], arguments[1], nansEqual);
  }

  try {
    qvArray* answer = nullptr;
    callHostFunction(nansEqual ? "isequalwithequalnans" : "isequal", 1, &answer, 2, arguments);
    return answer && answer->get_class_id() != kQvNone && qvGetScalarInt(answer) != 0;
  } catch (std::exception const& error) {
    // Running out of memory says nothing about the values, so it is passed on; other standard
    // exceptions count as unequal.
    if (isOutOfMemory(error)) throw;
    return false;
  }
}

/// The error for a `value` that has not the `required` dimensionality, if it has not.
std::optional<ZELMsgException> findShapeError(qvArray const* value, int required) {
  int const dimensions = static_cast<int>(sizesOf(value).size());
  int const nonSingleton = dimensions - countSizes(value, 1);
  // For matrices and higher dimensions the count alone decides: any 4-by-5 array fits 2, whatever
  // its sizes.
  if (dimensions == required) return std::nullopt;

  switch (required) {
    case kScalarShape:
      if (nonSingleton == 0) return std::nullopt;
      return RequireScalarMsgException();
    case kVectorShape:
      // A 1-by-3 array has one non-singleton size and passes. 0-by-0 has two, but both are zero,
      // so it passes as well, and null with it. 0-by-3 has two of which one is zero, and is
      // refused.
      if (dimensions == 2 && (nonSingleton <= 1 || nonSingleton == countSizes(value, 0))) {
        return std::nullopt;
      }
      return RequireVectorMsgException();
    case kMatrixShape:
      return RequireMatrixMsgException();
    default:
      return RequireNDimsMsgException(required);
  }
}

// These two are out of line, so that a value that fits needs no frame for their errors.

/// Whether `value` has the `required` dimensionality. If not, `refusal` says why.
[[gnu::noinline]] bool hasShape(qvArray const* value, int required, ZELMsgException& refusal) {
  auto const error = findShapeError(value, required);
  if (error) refusal = *error;
  return !error;
}

// Returns false so that isValueValid can refuse and return in one statement.
[[gnu::noinline]] bool refuseClass(ZELNameID const& typeName, ZELMsgException& refusal) {
  refusal = RequireClassMsgException(typeName);
  return false;
}

}  // namespace

bool ZELArrayDataType::isEqual(ZELValue a, ZELValue b) const {
  return compareArrays(a.as<qvArray const*>(), b.as<qvArray const*>(), false);
}

bool ZELArrayDataType::isEqualWithEqualNans(ZELValue a, ZELValue b) const {
  return compareArrays(a.as<qvArray const*>(), b.as<qvArray const*>(), true);
}

std::size_t ZELArrayDataType::getSizeInBytes(ZELValue value) const {
  auto const* const array = value.as<qvArray const*>();
  std::size_t bytes = 0;
  return array && qvGetNumberOfBytes(array, &bytes) ? bytes : 0;
}

ZELValue ZELArrayDataType::copy(ZELValue value) const {
  return qvCreateSharedCopyNotOnArrayList(value.as<qvArray const*>());
}

ZELValue ZELArrayDataType::copyInternal(ZELValue value) const {
  return qvPreparePropertyValueForContainment(
      zeloConvertArrayToInternal(value.as<qvArray const*>()));
}

void ZELArrayDataType::destroy(ZELValue value) const { qvDestroyArray(value.as<qvArray*>()); }

void ZELArrayDataType::destroyInternal(ZELValue value) const {
  // The holder owns the array from here on, so it is released on every path, also when the
  // conversion throws.
  QvArrayHolder const array(value.as<qvArray*>());
  // The conversion works in place, so an array with a reference count above zero is left
  // unconverted for its other users.
  if (!array || array->reference_count > 0 || omIsZELO(array.get())) return;
  try {
    // The host's own handle objects expect to be released in their external form.
    zeloConvertArrayToExternalInPlace(array.get());
  } catch (std::exception const&) {
    // Destructors release values, and our own objects can be released in either form.
  }
}

Enumeration<ZELInterface*> ZELArrayDataType::getInterfaces(ZELValue value) const {
  return enumerate(objectsInside(value.as<qvArray const*>()));
}

int ZELArrayDataType::getNumberOfNonSingletonDimensions(qvArray const* value) const {
  return static_cast<int>(sizesOf(value).size()) - countSizes(value, 1);
}

// The members are initialised in the order of their declaration, not of this list.
// `qualifiedName_` must stay declared before `conversion_`, and both before `registration_`, which
// are built from them.
TypedAndDimensionedArrayType::TypedAndDimensionedArrayType(ZELString name,
                                                           Dimensionality dimensionality,
                                                           qvClassID classID, ZELNameID objectClass,
                                                           ZELNameID qualifiedName)
    : ZELArrayDataType(std::move(name), dimensionality),
      qualifiedName_(std::move(qualifiedName)),
      classID_(classID),
      objectClass_(std::move(objectClass)),
      conversion_(qualifiedName_),
      registration_(knownName<"any">(), qualifiedName_, conversion_) {}

char const* TypedAndDimensionedArrayType::elementClassName() const {
  if (!objectClass_.isNULL()) return objectClass_.c_str();
  Mobject_system* const objectSystem = droGetObjectSystem();
  // Without an object system there is nobody to ask for the class's name, and the type's own name
  // serves.
  return objectSystem ? objectSystem->getClassName(classID_) : qualifiedName_.c_str();
}

bool TypedAndDimensionedArrayType::holdsElementClass(qvArray const* array) const {
  // Our own objects need not go through the host, which would intern the class name again.
  if (!objectClass_.isNULL() && omIsZELO(array)) return omIsA(array, objectClass_);
  return qvIsA(array, elementClassName());
}

bool TypedAndDimensionedArrayType::isValueValid(ZELValue value, ZELMsgException& refusal) const {
  auto const* const array = value.as<qvArray const*>();
  // Null is measured as 0-by-0: a scalar type refuses it, while vector and matrix types accept it
  // and skip the class check below.
  if (isDimensionFixed() && !hasShape(array, getRequiredDimensionality(), refusal)) return false;
  if (array && !holdsElementClass(array)) return refuseClass(qualifiedName_, refusal);
  return true;
}

ZELValue TypedAndDimensionedArrayType::getDefaultValue() const {
  if (!defaultValue_ && isDimensionFixed()) {
    // The type keeps ownership of what it returns. For a scalar object the result is null, so
    // nothing is cached and the next call comes here again.
    defaultValue_ = QvArrayHolder::persistent(makeDefaultValue());
  }
  return defaultValue_.get();
}

qvArray* TypedAndDimensionedArrayType::makeDefaultValue() const {
  int const dimensionality = getRequiredDimensionality();
  bool const isObject = !objectClass_.isNULL();
  if (dimensionality == kScalarShape) {
    return isObject ? nullptr : qvCreateNumericMatrix_730(1, 1, classID_);
  }

  // The holder frees the array if a step below throws.
  QvArrayHolder empty(isObject ? omCreateZELOEmpty(objectClass_)
                               : qvCreateNumericMatrix_730(0, 0, classID_));
  if (dimensionality == kVectorShape) {
    // Turns 0-by-0 into 0-by-1, which findShapeError accepts as a vector.
    qvSetN_730(empty.get(), 1);
  } else {
    // One zero for each dimension: 3 gives 0-by-0-by-0, whose count of dimensions matches what
    // findShapeError requires.
    std::vector<std::size_t> const zeros(dimensionality);
    qvSetDimensions_730(empty.get(), zeros.data(), zeros.size());
  }
  return empty.release();
}

}  // namespace zelo
