#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/arrays/opaque_type.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/host/drosk/object_system.hpp>

namespace zelo {
namespace {

/// The names of the ids that have been asked for, by id. An id keeps its name for the life of the
/// process, so each is interned only once; the table is never destroyed.
std::vector<ZELNameID>* namesOfIDs = nullptr;
ZELNameID const noClassName;

// Out of line, so that finding a known id's name needs no stack frame.
[[gnu::noinline]] ZELNameID const& nameNewID(qvClassID classID) {
  Mobject_system* const objectSystem = droGetObjectSystem();
  ZELNameID name = objectSystem ? objectSystem->getClassName(classID) : nullptr;
  if (name.isNULL()) return noClassName;
  if (!namesOfIDs) namesOfIDs = new std::vector<ZELNameID>;
  auto const index = static_cast<std::size_t>(classID);
  if (index >= namesOfIDs->size()) namesOfIDs->resize(index + 1);
  return (*namesOfIDs)[index] = std::move(name);
}

/// The null name for an id that stands for no class. It is handed out without a copy, and stays
/// until the next id is named: lookupClassByName copies its name before it loads anything.
ZELNameID const& classNameOfID(qvClassID classID) {
  if (classID <= 0 || classID == kQvOpaque) return noClassName;
  auto const index = static_cast<std::size_t>(classID);
  if (namesOfIDs && index < namesOfIDs->size() && !(*namesOfIDs)[index].isNULL()) {
    return (*namesOfIDs)[index];
  }
  return nameNewID(classID);
}

ZELClassI* commonClassOfElements(qvArray const* array) {
  ZELInterface const* const first = omGetFirstElementInterface(array);
  if (!first) return nullptr;
  ZELClassI* const cls = classObjectOf(*first);
  auto const elements = objectElements(array);
  bool const alike = std::all_of(elements.begin(), elements.end(), [&](auto const& element) {
    return element && element->getClass() == cls;
  });
  return alike ? cls : nullptr;
}

/// The members of the class of an object array; null for any other array.
MemberTables const* membersOfObjects(qvArray const* array) {
  ZELClassI* const cls = isOpaqueMetaDataArray(array) ? nullptr : omGetArrayClass(array, false);
  return cls ? &cls->memberTables() : nullptr;
}

/// For a class name, the class id of the object array that last passed omIsA for it, and the count
/// of the global class table then. While the count stands, the same id gives the same answer: an id
/// keeps its name for the life of the process, the table holds the same class under that name, a
/// complete class stays complete, and a class's superclasses are only ever added to. Only a class
/// that the global table holds is kept, since a package's class may change without that count. The
/// name's word is safe as a key: the class's ancestry holds the name for as long as the class
/// lives.
struct PassedClassID {
  std::int64_t className = 0;
  qvClassID id = 0;
  std::uint64_t changes = 0;
};

PassedClassID& passedClassID(ZELNameID const& className) {
  static std::array<PassedClassID, 16> slots;
  // Names are interned, so the address is the key; its low bits are alignment.
  return slots[(static_cast<std::uint64_t>(className.value()) >> 5) % slots.size()];
}

/// omIsA for a class that may have to be loaded or finalised first, which may run user code.
[[gnu::noinline]] bool isALoadingItsClass(qvArray const* array, ZELNameID const& className) {
  return unlessUserError(false, [&] {
    LanguageCallGuard const guard;
    ZELClassI* const cls = omGetArrayClass(array, true);
    return cls && cls->isSubclass(className);
  });
}

/// omIsA for an array that has not passed for `className` before, remembering the id if it does.
// Out of line, so that an array that has passed needs no stack frame.
[[gnu::noinline]] bool isAByItsClass(qvArray const* array, ZELNameID const& className) {
  bool const metaData = array->opaque_kind == kQvMetaDataKind;
  // A class that is loaded and complete runs no user code when asked, and so needs no contexts.
  ZELNameID const& loadedName =
      metaData ? getOpaqueMetaDataClassName(array) : classNameOfID(array->dispatcher_id);
  ZELClassI* const loaded = lookupClassByName(loadedName, false);
  if (!loaded || !loaded->isComplete()) return isALoadingItsClass(array, className);
  if (!loaded->isSubclass(className)) return false;
  if (!metaData && isKeptGlobalClass(loadedName)) {
    passedClassID(className) = {className.value(), array->dispatcher_id, globalClassTableChanges()};
  }
  return true;
}

}  // namespace

ZELClassI* lookupClassByID(qvClassID classID, bool load) {
  return lookupClassByName(classNameOfID(classID), load);
}

ZELClassI* omGetArrayClass(qvArray const* array, bool load) {
  if (isOpaqueMetaDataArray(array))
    return lookupClassByName(getOpaqueMetaDataClassName(array), load);
  ZELClassI* const cls = lookupClassByID(array->dispatcher_id, load);
  return cls ? cls : commonClassOfElements(array);
}

bool omIsA(qvArray const* array, ZELNameID const& className) {
  if (!omIsZELO(array)) return false;
  // Equal names are one interned name.
  if (className == knownName<kOpaqueTypeName>()) return true;
  PassedClassID const& passed = passedClassID(className);
  bool const passedBefore =
      array->opaque_kind != kQvMetaDataKind && passed.id == array->dispatcher_id &&
      passed.className == className.value() && passed.changes == globalClassTableChanges();
  return passedBefore || isAByItsClass(array, className);
}

char const* omGetArrayClassName(qvArray const* array) {
  if (isOpaqueMetaDataArray(array)) return getOpaqueMetaDataClassName(array).c_str();
  if (ZELClassI const* const cls = omGetArrayClass(array, false)) return cls->getName().c_str();
  Mobject_system* const objectSystem = droGetObjectSystem();
  return objectSystem ? objectSystem->getClassName(qvGetTypeID(array))
                      : qvArrayClassIDName(array->get_class_id());
}

qvClassID getArrayClassID(qvArray const* array) {
  if (array->dispatcher_id > 0) return array->dispatcher_id;
  ZELClassI* const cls = omGetArrayClass(array, false);
  qvClassID const id = cls ? cls->getDispatcherID() : kQvOpaque;
  if (id < 1 || id == kQvOpaque) return kQvOpaque;
  return array->dispatcher_id = id;
}

bool omIsClassFunction(qvClassID classID, char const* name) {
  ZELClassI* const cls = lookupClassByID(classID, false);
  return cls && cls->areClassFunctionsAllowed() && isClassFunction(cls, name);
}

bool omIsOpaqueValidForSwitch(qvArray const* array) {
  qvArray const* const value = omGetUnderlyingArray(array);
  if (!value || !qvIsScalar(value)) return false;
  ZELClass* const cls = ZELClass::getClass(qvGetClassName(array));
  return cls && cls->isEnumeration();
}

bool omDoesClassImplementSubsref(qvArray const* array) {
  MemberTables const* const members = membersOfObjects(array);
  return members && members->hasPublicSubsref();
}

bool omDoesClassImplementSubsasgn(qvArray const* array, bool& isFirstArgDispatch) {
  MemberTables const* const members = membersOfObjects(array);
  if (!members) return false;
  isFirstArgDispatch = members->subsasgnFirstArgDispatch();
  return members->hasPublicSubsasgn();
}

}  // namespace zelo
