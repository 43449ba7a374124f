// The host's array library, which owns every value that crosses the boundary.
//
// An array is a header and its data. Copies are cheap because they share the data; whoever wants
// to write to data that may be shared unshares it first.
//
// A new array is temporary: it is on the current array list, and dies when that list's context is
// left. Its maker may destroy it sooner, keep it for the enclosing context, or take it off the
// list for good (qvSetArrayScope, or storing it in a cell or struct).
//
// A function that makes an array never returns null for lack of memory: it raises
// VELKOR:class:OutOfMemory. Whatever the library raises is a Quorvane::System::IUserException.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <zelo/host/varn.hpp>

#pragma GCC visibility push(default)

/// A class of arrays. The dispatcher hands out the ids above kQvObject to classes of objects.
using qvClassID = std::int32_t;

inline constexpr qvClassID kQvNone = 0;  ///< Also stands for an output that was never assigned.
inline constexpr qvClassID kQvCell = 1;
inline constexpr qvClassID kQvStruct = 2;
inline constexpr qvClassID kQvLogical = 3;
inline constexpr qvClassID kQvChar = 4;
inline constexpr qvClassID kQvDouble = 6;
inline constexpr qvClassID kQvSingle = 7;
inline constexpr qvClassID kQvInt8 = 8;
inline constexpr qvClassID kQvUint8 = 9;
inline constexpr qvClassID kQvInt16 = 10;
inline constexpr qvClassID kQvUint16 = 11;
inline constexpr qvClassID kQvInt32 = 12;
inline constexpr qvClassID kQvUint32 = 13;
inline constexpr qvClassID kQvInt64 = 14;
inline constexpr qvClassID kQvUint64 = 15;
inline constexpr qvClassID kQvFunctionHandle = 16;
inline constexpr qvClassID kQvOpaque = 17;  ///< An array of a registered opaque type.
inline constexpr qvClassID kQvObject = 18;  ///< An old-style object: a struct with a class tag.

using qvChar = char16_t;

enum qvComplexity { kQvReal, kQvComplex };

/// The opaque kind of an array that stands for a class, property or method, and holds no objects.
inline constexpr std::uint8_t kQvMetaDataKind = 7;

struct qvOpaqueType;

/// An array's header. Only the library makes one. An object system writes `opaque_kind`,
/// `dispatcher_id`, `layout_stamp` and `class_name`; the rest is for reading.
struct qvArray_tag {
  /// The stored class: kQvOpaque or kQvObject for objects, never above. See qvGetTypeID.
  qvClassID get_class_id() const noexcept { return class_id; }
  /// The dispatcher's id for the class of an opaque array or an old-style object.
  qvClassID get_class_id_non_trivial() const;
  /// `dimension_count` sizes, at least two.
  std::size_t const* get_dimensions() const noexcept { return dimensions; }
  /// The dispatcher's attribute word: bit 30 (dense), one of bits 23 to 29 by class, and bit 21
  /// (real) or 22 (complex).
  std::uint32_t get_attributes() const noexcept;

  char const* variable_name;      ///< Null for a value that is in no variable.
  qvClassID class_id;             ///< The stored class.
  std::uint32_t field_count;      ///< Of a struct or an old-style object; else 0.
  qvArray_tag* shared_link;       ///< Another header with the same data, or null.
  std::size_t dimension_count;    ///< At least 2.
  std::uint32_t reference_count;  ///< Holders of this very header, beyond the first.
  bool is_complex;                ///< Each element is then a real and an imaginary part.
  bool is_heterogeneous;
  std::uint8_t reserved;
  std::uint8_t opaque_kind;
  std::size_t* dimensions;
  std::size_t element_count;
  /// The elements, column by column. An opaque element is one word. A cell has one `qvArray*` for
  /// each element and a struct one for each field of each element; null stands for [].
  void* data;
  qvOpaqueType const* opaque_type;
  /// The class of an opaque array (0 until known: it is a cache), or an old-style class tag.
  mutable qvClassID dispatcher_id;
  std::uint32_t layout_stamp;  ///< Of an old-style object; 0 until stamped.
  char const* class_name;      ///< Of an old-style object; not owned.
};

using qvArray = qvArray_tag;

static_assert(offsetof(qvArray, class_id) == 8 && offsetof(qvArray, opaque_kind) == 39);
static_assert(offsetof(qvArray, data) == 56 && offsetof(qvArray, opaque_type) == 64);
static_assert(offsetof(qvArray, dispatcher_id) == 72);

/// A built-in function. `plhs` is zeroed, and has one slot even when `nlhs` is 0.
using qvGateway = void (*)(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs);

// ---- Errors and warnings ----

/// The library's standard errors, each with its identifier.
enum qvStandardError : int {
  kQvTooManyInputs = 1,     ///< VELKOR:maxrhs
  kQvTooFewInputs = 2,      ///< VELKOR:minrhs
  kQvTooManyOutputs = 3,    ///< VELKOR:maxlhs
  kQvSizeMismatch = 10,     ///< VELKOR:sizeMismatch
  kQvInvalidArgument = 15,  ///< VELKOR:invalidArgument
  kQvTextRequired = 16,     ///< VELKOR:textRequired
  kQvOutOfMemory = 18,      ///< VELKOR:class:OutOfMemory
};

[[noreturn]] void qvErrMsg(qvStandardError error);
[[noreturn, gnu::format(printf, 2, 3)]] void qvErrMsgIdAndTxt(char const* id, char const* format,
                                                              ...);
[[gnu::format(printf, 2, 3)]] void qvWarningMsgIdAndTxt(char const* id, char const* format, ...);
/// To call before throwing a user error across the library. Arrays that are held stay valid.
void qvCleanupForThrow() noexcept;
/// The last error that the host raised or saw leave a function; empty texts when there is none.
/// They stay the library's, and last until the next error.
void qvGetLastErrIdAndMsg(char const** id, char const** message) noexcept;
/// Says that the last error has been dealt with.
void qvErrorCleanup() noexcept;

inline constexpr std::uint32_t kQvErrorModeOff = 0;
inline constexpr std::uint32_t kQvErrorModeAll = 0xFFFFFFFF;

/// Returns the previous mode.
std::uint32_t qvSetErrorMode(std::uint32_t mode) noexcept;

// ---- Contexts ----
// They nest. Leaving one also leaves those that were entered after it.

using qvAllocListContext = struct qvAllocList*;
using qvArrayListContext = struct qvArrayList*;

qvAllocListContext qvEnterNewAllocListContext();
/// Frees the temporary storage (qvMallocEx) of the context.
void qvRestorePreviousAllocListContext(qvAllocListContext context) noexcept;
qvArrayListContext qvEnterNewArrayListContext();
/// The `keepCount` arrays of `keep` (any may be null) become temporaries of the enclosing context,
/// unless they are persistent. The context's other temporaries are destroyed, which can run user
/// code; without `destroyTemporaries` they are all kept.
void qvExitArrayListContext(qvArrayListContext context, qvArray* const* keep, std::size_t keepCount,
                            bool destroyTemporaries) noexcept;

inline constexpr int kQvPersistent = 0;
inline constexpr int kQvTemporary = 1;

/// kQvPersistent takes the array off its list, kQvTemporary puts it on the current one. Accepts
/// null.
void qvSetArrayScope(qvArray* array, int scope) noexcept;

// ---- Temporary storage ----
// It is freed with its allocation-list context, unless an array has taken it over (qvSetData).
// Null means that memory is exhausted.

void* qvMallocEx(std::size_t size) noexcept;
void* qvCallocEx(std::size_t count, std::size_t size) noexcept;
/// Also takes the data of an unshared array, which must then be given the result (qvSetData).
void* qvReallocEx(void* block, std::size_t size) noexcept;
void qvFreeEx(void* block) noexcept;

// ---- Making arrays ----
// New elements are zero, and new slots null.

/// Takes any class up to kQvFunctionHandle; a struct gets no fields.
qvArray* qvCreateNumericMatrix_730(std::size_t rows, std::size_t columns, qvClassID classID,
                                   qvComplexity complexity = kQvReal);
qvArray* qvCreateNumericArray_730(std::size_t dimensionCount, std::size_t const* dimensions,
                                  qvClassID classID, qvComplexity complexity = kQvReal);
qvArray* qvCreateDoubleMatrix_730(std::size_t rows, std::size_t columns,
                                  qvComplexity complexity = kQvReal);
qvArray* qvCreateDoubleScalar(double value);
qvArray* qvCreateLogicalMatrix_730(std::size_t rows, std::size_t columns);
qvArray* qvCreateLogicalArray_730(std::size_t dimensionCount, std::size_t const* dimensions);
qvArray* qvCreateLogicalScalar(bool value);
qvArray* qvCreateCharArray_730(std::size_t dimensionCount, std::size_t const* dimensions);
/// A row with one character for each byte; 0-by-0 for an empty or null text.
qvArray* qvCreateString(char const* text);
qvArray* qvCreateStringFromNChars_730(char const* text, std::size_t length);
qvArray* qvCreateCellMatrix_730(std::size_t rows, std::size_t columns);
qvArray* qvCreateStructMatrix_730(std::size_t rows, std::size_t columns, int fieldCount,
                                  char const* const* fieldNames);
qvArray* qvCreateStructArray_730(std::size_t dimensionCount, std::size_t const* dimensions,
                                 int fieldCount, char const* const* fieldNames);

// ---- Copies and lifetime ----
// All of these accept null, and give null for it.

/// The last array to share some data releases what the data holds, which can run user code.
void qvDestroyArray(qvArray* array) noexcept;
/// A new temporary header over the same data. Size, class and flags are each header's own.
qvArray* qvCreateSharedDataCopy(qvArray const* array);
/// The same, but persistent.
qvArray* qvCreateSharedCopyNotOnArrayList(qvArray const* array);
qvArray* qvCreateDeepCopy(qvArray const* array);
/// One more holder of the same header, who lets go with qvDestroyArray.
qvArray* qvAddReference(qvArray* array) noexcept;
/// Gives the array data of its own: slots become shared copies, and opaque elements are copied by
/// their type. The result is `array`, unless the header has further holders: then the caller's
/// hold moves to a new header, which it must store in place of the old.
qvArray* qvUnshareShallowEx(qvArray* array);
/// The same for the array and everything nested in it.
qvArray* qvUnshareEx(qvArray* array);
/// The array to store as a property's value. Takes `array` over, and may return it.
qvArray* qvPreparePropertyValueForContainment(qvArray* array);

/// Drops what `target` held and makes it a shared copy of `source`, at the same address.
void qvMoveCopyOntoHeader(qvArray* target, qvArray const* source);

/// Whether another header has the same data, or another holder the same header.
inline bool qvIsShared(qvArray const* array) noexcept {
  return array->shared_link != nullptr || array->reference_count > 0;
}

// ---- Size ----

inline std::size_t qvGetNumberOfElements(qvArray const* array) noexcept {
  return array->element_count;
}
inline std::size_t qvGetNumberOfDimensions(qvArray const* array) noexcept {
  return array->dimension_count;
}
inline std::size_t qvGetM(qvArray const* array) noexcept { return array->dimensions[0]; }
/// The product of all sizes but the first.
std::size_t qvGetN(qvArray const* array) noexcept;
inline bool qvIsEmpty(qvArray const* array) noexcept { return array->element_count == 0; }
inline bool qvIsScalar(qvArray const* array) noexcept { return array->element_count == 1; }
bool qvIsSameSize(qvArray const* a, qvArray const* b) noexcept;
/// The bytes of `data` that one element takes.
std::size_t qvGetElementSize(qvArray const* array) noexcept;
/// The memory that the array and all that it holds take. False when that cannot be told.
bool qvGetNumberOfBytes(qvArray const* array, std::size_t* bytes);

/// These three change the header only: the caller sees to it that the data fits. Sizes of 1 at the
/// end are dropped, down to two dimensions.
void qvSetDimensions_730(qvArray* array, std::size_t const* dimensions, std::size_t dimensionCount);
void qvSetM_730(qvArray* array, std::size_t rows);
void qvSetN_730(qvArray* array, std::size_t columns);
/// Elements keep their subscripts; new ones are zero, and those cut off are released.
void qvResizeArray(qvArray* array, std::size_t dimensionCount, std::size_t const* dimensions);
/// Reads size arguments (one vector, one scalar for a square, or several scalars) into
/// `dimensions`, whose room `*dimensionCount` gives on entry. Returns the element count. Raises
/// for an argument that is no size.
std::size_t qvGetDims(int nrhs, qvArray const* const* prhs, std::size_t* dimensions,
                      std::size_t* dimensionCount);

// ---- Class ----

/// The class as the dispatcher sees it: for objects, the id of their own class.
inline qvClassID qvGetTypeID(qvArray const* array) {
  return array->class_id < kQvOpaque ? array->class_id : array->get_class_id_non_trivial();
}
inline bool qvIsCell(qvArray const* array) noexcept { return array->class_id == kQvCell; }
inline bool qvIsStruct(qvArray const* array) noexcept { return array->class_id == kQvStruct; }
inline bool qvIsLogical(qvArray const* array) noexcept { return array->class_id == kQvLogical; }
inline bool qvIsChar(qvArray const* array) noexcept { return array->class_id == kQvChar; }
/// Logical and character arrays are not numeric.
inline bool qvIsNumeric(qvArray const* array) noexcept {
  return array->class_id >= kQvDouble && array->class_id <= kQvUint64;
}
inline bool qvIsComplex(qvArray const* array) noexcept { return array->is_complex; }
inline bool qvIsHeterogeneousArray(qvArray const* array) noexcept {
  return array->is_heterogeneous;
}
inline void qvSetHeterogeneous(qvArray* array, bool heterogeneous) noexcept {
  array->is_heterogeneous = heterogeneous;
}

/// Never null, and not the caller's to free.
char const* qvGetClassName(qvArray const* array);
/// The name of a class up to kQvObject, such as "double"; "unknown" for any other id.
char const* qvArrayClassIDName(qvClassID classID) noexcept;
/// Whether the array is of that class or of a subclass. False for null.
bool qvIsA(qvArray const* array, char const* className);
/// Relabels the header: a struct as an old-style object and back, or an empty array as any class.
/// An id above kQvObject goes to `dispatcher_id` and leaves the stored class alone.
void qvSetArrayType(qvArray* array, qvClassID classID) noexcept;
/// `array` itself when it has that class, else a new array with its values, rounded and saturated.
/// Raises when they cannot be converted.
qvArray* qvMustBe(qvArray* array, qvClassID classID);

/// `created` hears of every copy of a tagged array, `destroyed` of the end of every tagged array.
/// Either may be null.
void qvSetObjectCreateDestroyFn(void (*created)(qvArray*), void (*destroyed)(qvArray*)) noexcept;

// ---- Elements ----

/// The elements as `T`s (bool for a logical array). Null for an empty array.
template <typename T = void>
T* qvGetData(qvArray* array) noexcept {
  return static_cast<T*>(array->data);
}
template <typename T = void>
T const* qvGetData(qvArray const* array) noexcept {
  return static_cast<T const*>(array->data);
}
/// The array takes over `data`, which comes from qvMallocEx and its kin. The previous data is not
/// freed, and stays with the arrays that shared it.
void qvSetData(qvArray* array, void* data) noexcept;

/// The real part of the first element; 0 for null, and for an array that holds no number.
double qvGetScalar(qvArray const* array) noexcept;
/// The same, truncated and saturated.
int qvGetScalarInt(qvArray const* array) noexcept;
inline bool qvIsNaN(double value) noexcept { return value != value; }
bool qvIsLogicalScalar(qvArray const* array) noexcept;
bool qvIsLogicalScalarTrue(qvArray const* array) noexcept;
/// A new array of the elements that `index` names, counting from 1. Raises for a bad index.
qvArray* qvSubscriptedReference(qvArray const* array, qvArray const* index);

/// Equal sizes and equal values, whatever the numeric classes. Null reads as [].
bool qvAreMatricesEqualNanOptional(qvArray const* a, qvArray const* b, bool nansEqual);
/// The same class, size and bits throughout; opaque elements must be the very same.
bool qvIsIdentical(qvArray const* a, qvArray const* b);

// ---- Text ----

using qvAllocator = void* (*)(std::size_t);

/// The characters of a char array, in storage from `allocate`; null for any other array.
char* qvCreateCStrFromArray(qvArray const* array, qvAllocator allocate = qvMallocEx);
char* qvCopyString(char const* text, qvAllocator allocate = qvMallocEx);
/// Writes what fits in `size` bytes, with a zero. Returns 0 when the array is a char array and all
/// of it fitted, else 1.
int qvGetString_730(qvArray const* array, char* buffer, std::size_t size) noexcept;
/// Null and empty arrays give the empty text. Raises kQvTextRequired for another class than char.
std::string qvArrayToStdString(qvArray const* array);

// ---- Cells and structs ----
// What a getter returns stays the container's, and may be null. A setter takes `value` (or null)
// over, does not destroy the previous occupant, and does not unshare the container.

/// `slot` counts through the data, so these three also serve structs and old-style objects.
inline qvArray* qvGetCell_730(qvArray const* array, std::size_t slot) noexcept {
  return static_cast<qvArray**>(array->data)[slot];
}
void qvSetCell_730(qvArray* array, std::size_t slot, qvArray* value) noexcept;
/// Stores a shared copy of `value`.
void qvSetCopyInCell(qvArray* array, std::size_t slot, qvArray const* value);

inline int qvGetNumberOfFields(qvArray const* array) noexcept {
  return static_cast<int>(array->field_count);
}
/// Valid until the array is destroyed or gains a field.
char const* qvGetFieldNameByNumber(qvArray const* array, int field) noexcept;
/// -1 when there is no such field, as in any array that is no struct or old-style object.
int qvGetFieldNumber(qvArray const* array, char const* name) noexcept;
/// Returns the field's number; a field that exists is not added again.
int qvAddField(qvArray* array, char const* name);
/// These two give null for an element or a field that does not exist.
qvArray* qvGetFieldByNumber_730(qvArray const* array, std::size_t element, int field) noexcept;
qvArray* qvGetField_730(qvArray const* array, std::size_t element, char const* name) noexcept;
/// For these two, element and field must exist.
void qvSetFieldByNumber_730(qvArray* array, std::size_t element, int field,
                            qvArray* value) noexcept;
void qvSetField_730(qvArray* array, std::size_t element, char const* name, qvArray* value) noexcept;

// ---- Function handles ----

using qvFunctionHandleInvoker = void (*)(void* payload, int nlhs, qvArray** plhs, int nrhs,
                                         qvArray** prhs);

/// What the library needs to know about one kind of payload.
struct function_handle_table {
  void (*addRef)(void* payload);
  void (*release)(void* payload);
  bool (*isEqual)(void* a, void* b);
  char const* (*getName)(void* payload);
  int (*reserved)();  ///< Answers 0.
};

/// The table then serves every handle that is made with its `addRef`. It must stay in place.
void qvFunctionHandleRegistration(function_handle_table const* table);
/// Takes over one reference to `payload`, also when it raises.
qvArray* qvCreateFunctionHandle(qvFunctionHandleInvoker invoke, void* payload,
                                void (*addRef)(void*), void (*release)(void*));
/// These two give null for null, for another class and for a handle to nothing. The invoker tells
/// whose kind of payload it is.
qvFunctionHandleInvoker qvGetFunctionHandleInvoker(qvArray const* handle) noexcept;
void* qvGetFunctionHandlePayload(qvArray const* handle) noexcept;
/// The empty text when the handle has no name.
char const* qvGetFunctionHandleName(qvArray const* handle);
/// Raises when `handle` is null or leads nowhere. What the function throws becomes the last error,
/// and passes on.
void qvInvokeFunctionHandle(qvArray const* handle, int nlhs, qvArray** plhs, int nrhs,
                            qvArray const* const* prhs);
/// A new struct that describes the handle, with the values that it has captured.
qvArray* qvFunctionHandleToSavedStruct(qvArray const* handle);
/// The inverse. An array that describes no function gives a handle to nothing.
qvArray* qvSavedStructToFunctionHandle(qvArray const* saved);

// ---- Opaque types ----

/// The bytes behind the `path` of qvOpaqueCallbacks::getMethodPath.
inline constexpr std::size_t kQvMaxPathSize = 4096;

/// How the host works on the arrays of an opaque type. The order is fixed, and the comments count
/// the entries. A class, property or method is passed as a metadata array. Arrays that an entry
/// returns are the host's; those that it is given stay the host's.
struct qvOpaqueCallbacks {
  using Unused = void (*)();  ///< Does nothing.
  using UnusedQuery = bool (*)();

  // 0
  qvArray* (*createClassArray)(char const* className);
  qvArray* (*searchClassArray)(char const* className);
  bool (*classExists)(char const* className);
  /// Called once, when the last array that shares the data goes.
  void (*destroyData)(qvArray* array);
  Unused unused4;
  // 5
  Unused unused5;
  qvArray* (*getPropertyByMetaData)(qvArray const* array, qvArray const* property);
  Unused unused7;
  void (*setPropertyByMetaData)(qvArray* array, qvArray const* property, qvArray const* value);
  Unused unused9;
  // 10
  qvArray* (*getPropertyByName)(qvArray const* array, std::size_t index, char const* name);
  void (*setPropertyByName)(qvArray* array, std::size_t index, char const* name,
                            qvArray const* value);
  qvArray* (*shallowCopy)(qvArray const* array);
  qvArray* (*lookupProperty)(qvArray const* array, char const* name);
  qvArray* (*getPropertyNames)(qvArray const* array);
  // 15
  /// Called for one element that has been dropped from an array that lives on.
  void (*destroyElement)(void* element, qvArray const* owner);
  Unused unused16;
  void (*copyElement)(qvArray const* source, void* element, void** copy);
  UnusedQuery unused18;
  UnusedQuery unused19;
  // 20
  qvArray* (*save)(qvArray const* array, qvArray** savedSet);
  qvArray* (*load)(qvArray const* classArray, qvArray const* saved, qvArray** savedSet);
  qvArray* (*construct)(qvArray const* classArray, int nrhs, qvArray const** prhs);
  qvArray* (*findMethod)(qvArray const* array, char const* name);
  bool (*callMethodOnObject)(qvArray const* method, qvArray const* object, int nlhs, qvArray** plhs,
                             int nrhs, qvArray** prhs);
  // 25
  bool (*callMethod)(qvArray const* method, int nlhs, qvArray** plhs, int nrhs, qvArray** prhs);
  qvArray* (*findStaticMethod)(char const* qualifiedName);
  bool (*callStaticMethod)(qvArray const* method, int nlhs, qvArray** plhs, int nrhs,
                           qvArray** prhs);
  bool (*isFirstArgDispatch)(qvArray const* method);
  qvArray* (*getMethods)(qvArray const* classArray);
  // 30
  Unused unused30;  ///< May be null.
  Unused unused31;  ///< May be null.
  char const* (*getClassName)(qvArray const* array);
  bool (*getNumberOfBytes)(qvArray const* array, std::size_t* bytes);
  bool (*isExactClass)(qvArray const* array, char const* className);
  // 35
  qvArray* (*convert)(qvArray const* array, qvClassID target);
  UnusedQuery unused36;
  bool (*isEqual)(qvArray const* a, qvArray const* b, bool nansEqual);
  bool (*isA)(qvArray const* array, char const* className);
  qvClassID (*getClassID)(qvArray const* array);
  // 40
  void (*clearClasses)();
  Unused unused41;
  bool (*isClassArrayValid)(qvArray const* classArray);
  bool (*isMethodArrayValid)(qvArray const* method);
  bool (*isOtherArrayValid)(qvArray const* array);
  // 45
  void (*getMethodPath)(qvArray const* method, char* path);
};

static_assert(sizeof(qvOpaqueCallbacks) == 46 * sizeof(void*));
static_assert(offsetof(qvOpaqueCallbacks, copyElement) == 17 * sizeof(void*));
static_assert(offsetof(qvOpaqueCallbacks, getClassName) == 32 * sizeof(void*));

/// The descriptor of an opaque type.
struct qvOpaqueType {
  char const* name;
  qvOpaqueCallbacks const* callbacks;
};

/// Registers a type for the life of the process. Name and table must stay in place.
qvOpaqueType const* qvSubclassOpaqueArray(char const* name, qvOpaqueCallbacks const* callbacks);
qvArray* qvCreateOpaqueMatrix(std::size_t rows, std::size_t columns, qvOpaqueType const* type);

/// The callbacks of an opaque array's type.
inline qvOpaqueCallbacks const& qvGetCallbacks(qvArray const* array) noexcept {
  return *array->opaque_type->callbacks;
}
/// The name of an opaque array's type; the empty text for any other array.
char const* qvGetSubclass(qvArray const* array) noexcept;

/// These four ask each registered type in turn, and give false or null when none knows the name.
bool qvFindClass(char const* className);
qvArray* qvCreateClassArray(char const* className);
qvArray* qvSearchClassArray(char const* className);
qvArray* qvCreateStaticMethodArray(char const* qualifiedName);
/// The file of the method that a metadata array stands for, or a remark in its place.
std::string qvGetMethodFullPath(qvArray const* method);

#pragma GCC visibility pop
