// The class of an array, and the registered opaque types.

#include <algorithm>
#include <array>
#include <cstring>
#include <list>

#include <standin/qv/array.hpp>

using namespace standin;

namespace {

struct ClassTraits {
  char const* name;
  std::size_t elementSize;  // For the classes with fields, of one field.
  int attributeBit;
};

constexpr ClassTraits kClasses[] = {
    {"unknown", 0, 23},
    {"cell", sizeof(qvArray*), 28},
    {"struct", sizeof(qvArray*), 28},
    {"logical", sizeof(bool), 23},
    {"char", sizeof(qvChar), 24},
    {"void", 0, 23},
    {"double", 8, 25},
    {"single", 4, 26},
    {"int8", 1, 27},
    {"uint8", 1, 27},
    {"int16", 2, 27},
    {"uint16", 2, 27},
    {"int32", 4, 27},
    {"uint32", 4, 27},
    {"int64", 8, 27},
    {"uint64", 8, 27},
    {"function_handle", sizeof(FunctionHandle), 28},
    {"opaque", sizeof(void*), 29},
    {"object", sizeof(qvArray*), 29},
};

static_assert(std::size(kClasses) == kQvObject + 1);

}  // namespace

constinit std::array<std::size_t, kQvObject + 1> const standin::elementSizes = [] {
  std::array<std::size_t, kQvObject + 1> sizes{};
  for (std::size_t i = 0; i < sizes.size(); ++i) sizes[i] = kClasses[i].elementSize;
  return sizes;
}();

namespace {

std::list<qvOpaqueType>& opaqueTypes() {
  static auto& types = *new std::list<qvOpaqueType>;
  return types;
}

/// The first answer of an opaque type that is not null or false.
template <typename Result>
Result askOpaqueTypes(Result (*qvOpaqueCallbacks::*question)(char const*), char const* name) {
  for (qvOpaqueType const& type : opaqueTypes()) {
    if (Result answer = (type.callbacks->*question)(name)) return answer;
  }
  return {};
}

/// An old-style object holds each of its parents in a field that is named after the parent's class.
bool inheritsFrom(qvArray const* object, char const* className) {
  for (int field = 0; field < qvGetNumberOfFields(object); ++field) {
    qvArray const* value = qvGetFieldByNumber_730(object, 0, field);
    if (value && value->class_id == kQvObject &&
        qvGetFieldNumber(object, qvGetClassName(value)) == field && qvIsA(value, className)) {
      return true;
    }
  }
  return false;
}

}  // namespace

qvClassID qvArray_tag::get_class_id_non_trivial() const {
  if (class_id == kQvOpaque) return qvGetCallbacks(this).getClassID(this);
  return class_id == kQvObject && dispatcher_id > kQvObject ? dispatcher_id : class_id;
}

std::uint32_t qvArray_tag::get_attributes() const noexcept {
  constexpr std::uint32_t kDense = 1U << 30;
  constexpr std::uint32_t kReal = 1U << 21;
  constexpr std::uint32_t kComplex = 1U << 22;
  return kDense | 1U << kClasses[class_id].attributeBit | (is_complex ? kComplex : kReal);
}

std::size_t qvGetElementSize(qvArray const* array) noexcept { return elementSizeOf(array); }

char const* qvGetClassName(qvArray const* array) {
  char const* name = nullptr;
  if (isOpaque(array)) name = qvGetCallbacks(array).getClassName(array);
  if (array->class_id == kQvObject) name = array->class_name;
  return name ? name : qvArrayClassIDName(array->class_id);
}

char const* qvArrayClassIDName(qvClassID classID) noexcept {
  return kClasses[classID >= kQvNone && classID <= kQvObject ? classID : kQvNone].name;
}

bool qvIsA(qvArray const* array, char const* className) {
  if (!array || !className) return false;
  if (isOpaque(array)) return qvGetCallbacks(array).isA(array, className);
  return std::strcmp(qvGetClassName(array), className) == 0 ||
         (array->class_id == kQvObject && inheritsFrom(array, className));
}

void qvSetArrayType(qvArray* array, qvClassID classID) noexcept {
  if (classID > kQvObject) {
    array->dispatcher_id = classID;
    return;
  }
  bool const keepsLayout = hasFields(array) && (classID == kQvStruct || classID == kQvObject);
  bool const isFreeToChange = !array->data && qvIsEmpty(array) && classID != kQvOpaque;
  if (classID <= kQvNone || !(keepsLayout || isFreeToChange)) return;
  array->class_id = classID;
  if (!keepsLayout) array->field_count = 0;
  if (!qvIsNumeric(array)) array->is_complex = false;
}

qvOpaqueType const* qvSubclassOpaqueArray(char const* name, qvOpaqueCallbacks const* callbacks) {
  opaqueTypes().push_back({name, callbacks});
  return &opaqueTypes().back();
}

qvArray* qvCreateOpaqueMatrix(std::size_t rows, std::size_t columns, qvOpaqueType const* type) {
  if (!type) qvErrMsg(kQvInvalidArgument);
  ArrayPtr array = createHeader(kQvOpaque);
  array->opaque_type = type;
  allocateElements(array.get(), std::array{rows, columns});
  return array.release();
}

char const* qvGetSubclass(qvArray const* array) noexcept {
  return isOpaque(array) ? array->opaque_type->name : "";
}

bool qvFindClass(char const* className) {
  return askOpaqueTypes(&qvOpaqueCallbacks::classExists, className);
}

qvArray* qvCreateClassArray(char const* className) {
  return askOpaqueTypes(&qvOpaqueCallbacks::createClassArray, className);
}

qvArray* qvSearchClassArray(char const* className) {
  return askOpaqueTypes(&qvOpaqueCallbacks::searchClassArray, className);
}

qvArray* qvCreateStaticMethodArray(char const* qualifiedName) {
  return askOpaqueTypes(&qvOpaqueCallbacks::findStaticMethod, qualifiedName);
}

std::string qvGetMethodFullPath(qvArray const* method) {
  char path[kQvMaxPathSize] = "";
  qvGetCallbacks(method).getMethodPath(method, path);
  return path;
}

namespace standin {

std::size_t opaqueTypeCount(char const* name) noexcept {
  return std::ranges::count_if(
      opaqueTypes(), [&](qvOpaqueType const& type) { return std::strcmp(type.name, name) == 0; });
}

}  // namespace standin
