// The table through which the host works on our arrays. The larger entries have files of their own;
// here are the small ones, and the adapters that find out who is calling.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/byte_count.hpp>
#include <zelo/bridge/arrays/conversion.hpp>
#include <zelo/bridge/arrays/equality.hpp>
#include <zelo/bridge/arrays/member_tables.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/arrays/opaque_type.hpp>
#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/class_files/clearing.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/bridge/host_hooks.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {
namespace {

// ---- Elements ----

/// Takes over the reference that an element's word stands for.
ZELInterfacePtr adoptWord(void* word) noexcept {
  ZELInterfacePtr reference;
  std::memcpy(static_cast<void*>(&reference), &word, sizeof word);
  return reference;
}

/// The object that an element's word leads to, whichever kind of reference it is.
ZELInterface* objectOfWord(void* word) noexcept {
  auto const kindBit = static_cast<std::uintptr_t>(ZELReferenceType::Internal);
  return reinterpret_cast<ZELInterface*>(reinterpret_cast<std::uintptr_t>(word) & ~kindBit);
}

void destroyElement(void* element, qvArray const* owner) {
  if (owner->opaque_kind == kQvMetaDataKind) {
    delete static_cast<OpaqueMetaData*>(element);
  } else {
    adoptWord(element).release();
  }
}

void destroyData(qvArray* array) {
  void** const words = qvGetData<void*>(array);
  std::size_t const count = words ? qvGetNumberOfElements(array) : 0;
  auto const objects = objectElements(array);  // None in a metadata array.
  for (std::size_t i = 0; i < count; ++i) {
    prefetchObjectAhead(objects, i);
    // Emptied first: a delete method may come across this array.
    destroyElement(std::exchange(words[i], nullptr), array);
  }
}

void copyElement(qvArray const* source, void* element, void** copy) {
  *copy = nullptr;
  if (!element || source->opaque_kind == kQvMetaDataKind) return;
  ZELInterface* const object = objectOfWord(element);
  bool const shared = object->isHandle() || object->isBeingDestroyed();
  new (copy) ZELInterfacePtr(shared ? object : object->createCopy().get());
}

// ---- Classes ----

bool classOrFileExists(char const* className) {
  ErrorModeGuard const quiet(kQvErrorModeOff);
  return classOrClassFileExists(className, false);
}

bool isExactClass(qvArray const* array, char const* className) {
  return unlessUserError(false, [&] {
    LanguageCallGuard const guard;
    ZELClassI const* const cls = lookupClassByName(className, false);
    return cls && cls == omGetArrayClass(array, false);
  });
}

bool isA(qvArray const* array, char const* className) { return omIsA(array, ZELNameID(className)); }

qvArray* construct(qvArray const* classArray, int nrhs, qvArray const** prhs) {
  // A copy: the constructor may make the host drop its class array.
  ZELNameID const className = getOpaqueMetaDataClassName(classArray);
  return omConstructObjectWithClient(className, nrhs, prhs, getCallingClient());
}

qvArray* load(qvArray const*, qvArray const* saved, qvArray** savedSet) {
  callPreLoadObjectFcn(saved);
  return loadObjects(saved, savedSet);
}

// ---- Properties ----

qvArray* getPropertyByMetaData(qvArray const* array, qvArray const* property) {
  return getArrayPropertyByMetaData(array, property, getCallingClient());
}

void setPropertyByMetaData(qvArray* array, qvArray const* property, qvArray const* value) {
  setArrayPropertyByMetaData(array, property, value, getCallingClient());
}

qvArray* getPropertyByName(qvArray const* array, std::size_t index, char const* name) {
  return getArrayProperty(array, index, name, getCallingClient());
}

void setPropertyByName(qvArray* array, std::size_t index, char const* name, qvArray const* value) {
  setArrayProperty(array, index, name, value, getCallingClient());
}

// ---- Methods ----

/// An instance method cannot be called on a class.
void requireInstance(qvArray const* method, qvArray const* object) {
  if (!isOpaqueMetaDataArray(object)) return;
  raise(InvalidStaticMethodMsgException(getOpaqueMetaDataMemberName(method),
                                        getOpaqueMetaDataClassName(method)));
}

bool callMethodOnObject(qvArray const* method, qvArray const* object, int nlhs, qvArray** plhs,
                        int nrhs, qvArray** prhs) {
  requireInstance(method, object);
  return invokeOpaqueMethod(method, false, object, nlhs, plhs, nrhs, prhs, getCallingClient());
}

bool callMethod(qvArray const* method, int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  if (nrhs > 0) requireInstance(method, prhs[0]);
  return invokeOpaqueMethod(method, false, nullptr, nlhs, plhs, nrhs, prhs, getCallingClient());
}

bool callStaticMethod(qvArray const* method, int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  return invokeStaticMethod(method, nlhs, plhs, nrhs, prhs, getCallingClient());
}

bool isFirstArgDispatch(qvArray const* method) {
  return isMethodFirstArgDispatch(getOpaqueMetaDataClassName(method),
                                  getOpaqueMetaDataMemberName(method));
}

void getMethodPath(qvArray const* method, char* path) {
  *path = '\0';
  ZELMethodInfo* const info =
      findFirstMethod(getOpaqueMetaDataClassName(method), getOpaqueMetaDataMemberName(method));
  if (!info) return;
  if (char const* const file = getMethodFilePath(info)) {
    std::snprintf(path, kQvMaxPathSize, "%s", file);
  } else {
    std::snprintf(path, kQvMaxPathSize, "%s is a built-in method", info->getName());
  }
}

// ---- The table ----

void doNothing() {}
bool answerFalse() { return false; }

/// Metadata arrays hold names, or renew themselves, so the host never needs to fetch one again.
bool isAlwaysValid(qvArray const*) { return true; }

constexpr qvOpaqueCallbacks kCallbacks = {
    .createClassArray = createClassMetaDataArray,
    .searchClassArray = createClassMetaDataArray,
    .classExists = classOrFileExists,
    .destroyData = destroyData,
    .unused4 = doNothing,
    .unused5 = doNothing,
    .getPropertyByMetaData = getPropertyByMetaData,
    .unused7 = doNothing,
    .setPropertyByMetaData = setPropertyByMetaData,
    .unused9 = doNothing,
    .getPropertyByName = getPropertyByName,
    .setPropertyByName = setPropertyByName,
    .shallowCopy = qvCreateSharedDataCopy,
    .lookupProperty = lookupPropertyMetaData,
    .getPropertyNames = getPropertyNamesCell,
    .destroyElement = destroyElement,
    .unused16 = doNothing,
    .copyElement = copyElement,
    .unused18 = answerFalse,
    .unused19 = answerFalse,
    .save = [](qvArray const* array, qvArray** savedSet) { return saveObjects(array, savedSet); },
    .load = load,
    .construct = construct,
    .findMethod = findMethodForArray,
    .callMethodOnObject = callMethodOnObject,
    .callMethod = callMethod,
    .findStaticMethod = findMethodByQualifiedName,
    .callStaticMethod = callStaticMethod,
    .isFirstArgDispatch = isFirstArgDispatch,
    .getMethods = [](qvArray const* classArray) { return getClassMethodsCell(classArray, false); },
    .unused30 = nullptr,
    .unused31 = nullptr,
    .getClassName = omGetArrayClassName,
    .getNumberOfBytes = getArrayByteCount,
    .isExactClass = isExactClass,
    .convert = omCreateConvertedCopy,
    .unused36 = answerFalse,
    .isEqual = areArraysEqual,
    .isA = isA,
    .getClassID = getArrayClassID,
    .clearClasses = clearUnusedClasses,
    .unused41 = doNothing,
    .isClassArrayValid = isAlwaysValid,
    .isMethodArrayValid = isAlwaysValid,
    .isOtherArrayValid = isAlwaysValid,
    .getMethodPath = getMethodPath,
};

}  // namespace

void registerZELOOpaqueType() {
  static bool registered = false;
  if (registered) return;
  setZELOTypeDescriptor(qvSubclassOpaqueArray(kOpaqueTypeName, &kCallbacks));
  registered = true;
}

}  // namespace zelo
