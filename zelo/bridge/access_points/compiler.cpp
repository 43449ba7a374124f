/*
 * Answers a just-in-time compiler's questions about classes, arrays, properties and methods from
 * what is already loaded. Most queries turn a name or an array into its class, then consult that
 * class's member tables; an unknown class or member gives a null id, a null pointer, zero or
 * false. The one piece of state kept here is the pointer to the registered compiler, through which
 * notifyClassDefinitionsChanged sends its news. Property queries build on each other:
 * getPropertyID yields the id that getPropertyInfo, getPropertyAccess and getStaticPropertyPointer
 * take.
 */
#include <string_view>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/bridge/startup.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/core/access_points.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

// Null until a compiler registers, and again once one deregisters; nothing here deletes it.
ZELJITInterface* registeredCompiler = nullptr;

// The `false` forbids loading, so a class that exists but is not loaded yet counts as unknown to
// the queries built on this.
ZELClassI* findClass(ZELNameID const& name) { return lookupClassByName(name, false); }

// Accepts the null that findClass gives for an unknown class, so callers can chain the two without
// a check between.
PropertyMember const* findProperty(ZELClassI* cls, ZELNameID const& name) {
  return cls ? cls->memberTables().findProperty(name) : nullptr;
}

/// Null unless that element holds an object that has a class.
ZELInterface* liveElement(qvArray const* array, std::size_t index) {
  auto const elements = objectElements(array);
  // With 3 elements, index 3 is already past the end and gives null instead of a read beyond them.
  ZELInterface* const object = index < elements.size() ? elements[index].get() : nullptr;
  return object && object->getClass() ? object : nullptr;
}

/// The id of "double" or another class of plain arrays; with `orContainer`, of "cell" or "struct".
qvClassID hostClassNamed(std::string_view name, bool orContainer) {
  // Relies on the order of the ids: cell and struct lie before logical, so the starting point
  // alone decides whether they can match.
  for (qvClassID id = orContainer ? kQvCell : kQvLogical; id <= kQvUint64; ++id) {
    // Ids strictly between kQvChar and kQvDouble are passed over, even if their name matches.
    bool const holdsValues = id <= kQvChar || id >= kQvDouble;
    if (holdsValues && name == qvArrayClassIDName(id)) return id;
  }
  return kQvNone;
}

// Refines what the caller has filled in; without a type, `info` stays as it was. A type that is no
// ArrayType and is named "double scalar" loses its suffix, matches "double", and becomes
// Kind::Scalar with that host class.
void describeType(ZELDataTypePtr const& type, ZELPropertyJITInfo& info) {
  using Kind = ZELPropertyJITInfo::Kind;
  constexpr std::string_view kScalarSuffix = " scalar";
  if (type.isNULL()) return;
  std::string_view name = type->getName();

  if (ArrayType const* const arrayType = ArrayType::get(type)) {
    // A fixed dimension takes back a direct set the caller may have granted; the direct get is
    // left alone.
    if (arrayType->isDimensionFixed()) info.directSet = false;
    ZELNameID const element = arrayType->getElementClassName();
    // The element's name only decides the kind. The host class is then looked up by the name of
    // the whole type, with containers admitted.
    bool const isKnown = !element.isNULL() && ZELTypeRepository::getType(element);
    info.kind = isKnown ? Kind::ArrayOfKnownType : Kind::Array;
    if (isKnown) info.hostClass = hostClassNamed(name, true);
  } else if (name.ends_with(kScalarSuffix)) {
    name.remove_suffix(kScalarSuffix.size());
    // Containers are left out here, so "cell scalar" finds no host class and leaves the kind
    // unchanged.
    info.hostClass = hostClassNamed(name, false);
    if (info.hostClass != kQvNone) info.kind = Kind::Scalar;
  }
}

/// A local function belongs to the class of its file's main function.
qvClassID classIDOf(Mfh_VELKOR_fn const* function) {
  while (function && function->get_parent()) function = function->get_parent();
  // The loop has climbed to the outermost parent, so a function nested two deep reports the class
  // of the one at the top. A null function gives kQvNone.
  return function ? function->get_typeidx() : kQvNone;
}

/// The client as which `caller` reaches `property`; null if that name means another one to it.
ZELClient const* clientFor(Mfh_VELKOR_fn const* caller, PropertyMember const& property,
                           ZELNameID const& name) {
  qvClassID const classID = classIDOf(caller);
  ZELClassI* const callingClass = lookupClassByID(classID, false);
  // A caller that belongs to no loaded class gets the rights of the public.
  if (!callingClass) return ZELGetPublicClient();
  PropertyMember const* const own = findProperty(callingClass, name);
  // The infos are compared, not the names: if both lookups lead to the same info, the caller means
  // this very property. A null client makes getPropertyAccess refuse both directions.
  if (own && own->info != property.info) return nullptr;
  // Sharing the class's id is not enough for its rights: what omIsClassFunction recognises is
  // still treated as the public.
  bool const isPlainFunction = omIsClassFunction(classID, caller->get_hfuncname());
  return isPlainFunction ? ZELGetPublicClient() : callingClass->client();
}

/// What a call by `caller` chooses from; null where that cannot be told beforehand.
ZELMethodListI const* candidatesOf(qvArray const* method, Mfh_VELKOR_fn const* caller) {
  ZELNameID const& name = getOpaqueMetaDataMemberName(method);
  ZELClassI* const cls = omGetArrayClass(method, false);
  // The recorded class name may be that of a package, whose functions are then the candidates.
  if (!cls) {
    ZELPackageI* const package = lookupPackageByName(getOpaqueMetaDataClassName(method));
    return package ? package->getMethodList(name) : nullptr;
  }
  if (ZELClassI* const callingClass = lookupClassByID(classIDOf(caller), false)) {
    ZELMethodInfo const* const own = callingClass->getPrivateAccessMethods(name)->firstInfo();
    if (!own || own->getMemberAccess() == MemberAccess::Private) return nullptr;
  }
  return cls->getPrivateAccessMethods(name);
}

}  // namespace

// ---- The compiler itself ----

void ZELJITInterface::registerZELJITInterface(ZELJITInterface* jit) { registeredCompiler = jit; }
// The argument is not looked at: a call with any compiler clears the registration.
void ZELJITInterface::deregisterZELJITInterface(ZELJITInterface*) { registeredCompiler = nullptr; }

// Without a registered compiler the news is dropped, not kept for one that registers later.
void notifyClassDefinitionsChanged() {
  if (registeredCompiler) registeredCompiler->classDefinitionsChanged();
}

// ---- Classes ----

ZELNameID ZELJITInterface::getClassID(char const* name) {
  ZELNameID id = ZELDictionary::queryNameID(name);
  // An interned name may belong to a property or a type, so it counts only if a loaded class bears
  // it.
  return isClassZELO(id) ? id : ZELNameID();
}

ZELNameID ZELJITInterface::getZeloID(qvClassID dispatcherID) {
  ZELClassI const* const cls = lookupClassByID(dispatcherID, false);
  return cls ? cls->getName() : ZELNameID();
}

// The way back from getZeloID, for loaded classes.
qvClassID ZELJITInterface::getDispatcherID(ZELNameID const& cls) {
  ZELClassI* const found = findClass(cls);
  return found ? found->getDispatcherID() : kQvNone;
}

std::string ZELJITInterface::getClassNameFromPath(char const* path) {
  return classNameForFilePath(path).c_str();
}

bool ZELJITInterface::isClassZELO(ZELNameID const& cls) { return findClass(cls) != nullptr; }

bool ZELJITInterface::isClassHandle(ZELNameID const& cls) {
  ZELClassI* const found = findClass(cls);
  return found && found->isHandle();
}

bool ZELJITInterface::isClassHeterogeneous(ZELNameID const& cls) {
  return isSubclass(cls, knownName<"HeterogeneousHandle">());
}

// Only `cls` has to be loaded; `other` is passed on by name and not looked up here.
bool ZELJITInterface::isSubclass(ZELNameID const& cls, ZELNameID const& other) {
  ZELClassI* const found = findClass(cls);
  return found && found->isSubclass(other);
}

// The order of a's hierarchy decides: if it lists B before A and `b` descends from both, B is
// returned and A is never tried. Unrelated or unknown classes give the null name.
ZELNameID ZELJITInterface::findMostSpecificCommonAncestor(ZELNameID const& a, ZELNameID const& b) {
  ZELClassI* const second = findClass(b);
  ZELClassI* const first = findClass(a);
  if (!first || !second) return {};
  first->finalizeClass();
  for (Ancestor const& ancestor : first->ancestry().hierarchy()) {
    if (second->isSubclass(ancestor.name)) return ancestor.name;
  }
  return {};
}

void ZELJITInterface::visitProperties(ZELNameID const& cls, ZELVisitor<ZELPropInfo*>* visitor) {
  // If no class comes back, the visitor is not called and the caller gets no sign of it.
  if (ZELClassI* const found = checkClassIfNotNull(findClass(cls), false)) {
    found->visitProperties(visitor);
  }
}

void ZELJITInterface::visitMethods(ZELNameID const& cls, ZELVisitor<ZELMethodInfo*>* visitor) {
  if (ZELClassI* const found = checkClassIfNotNull(findClass(cls), false)) {
    found->visitMethods(visitor);
  }
}

// ---- Objects ----

bool ZELJITInterface::isArrayZELO(qvArray const* array) { return omIsZELO(array); }

// The match is exact, so objects of a subclass of `cls` do not count. Where the array's own id
// leads to no class, omGetArrayClass takes the one its elements share, and mixed elements give
// false.
bool ZELJITInterface::isArrayHomogeneous(qvArray const* array, ZELNameID const& cls) {
  ZELClassI const* const found = omGetArrayClass(array, false);
  return found && found->getName() == cls;
}

bool ZELJITInterface::isArrayHandle(qvArray const* array) {
  ZELClassI* const cls = omGetArrayClass(array, false);
  return cls && cls->isHandle();
}

void* ZELJITInterface::getObjectBasePointer(qvArray* array, std::size_t index, ZELNameID const& cls,
                                            bool /*check*/) {
  ZELInterface const* const object = liveElement(array, index);
  if (!object) return nullptr;
  // A null `cls` asks for the data of the object's own class.
  return object->getInstanceData(cls.isNULL() ? object->getClass()->getName() : cls);
}

// Measured on a scratch instance: if the object starts at 0x1000 and the word for `base` lies at
// 0x1040, the offset is 64. Zero also stands for an unknown class, a failed creation or a base
// without such a word.
std::size_t ZELJITInterface::getClassOffset(ZELNameID const& cls, ZELNameID const& base) {
  ZELClassI* const found = findClass(cls);
  ZELInterfacePtr const scratch = found ? found->createInstance() : ZELInterfacePtr();
  void** const word = scratch ? asObject(scratch)->getInstanceDataAddress(base) : nullptr;
  if (!word) return 0;
  return reinterpret_cast<std::uintptr_t>(word) - reinterpret_cast<std::uintptr_t>(scratch.get());
}

// ---- Properties ----

ZELNameID ZELJITInterface::getPropertyID(ZELNameID const& cls, char const* name) {
  ZELClassI* const found = findClass(cls);
  // A class interns the names of its members when it is finalised.
  if (found) found->finalizeClass();
  ZELNameID id = ZELDictionary::queryNameID(name);
  // The name may be interned for an unrelated reason, so the class itself has the last word.
  return findProperty(found, id) ? id : ZELNameID();
}

ZELPropertyJITInfo ZELJITInterface::getPropertyInfo(ZELNameID const& cls,
                                                    ZELNameID const& property) {
  ZELClassI* const found = findClass(cls);
  PropertyMember const* const member = findProperty(found, property);
  auto const slot = getPropertySlot(member ? member->info : nullptr);
  // This is the sole guard for the dereferences below; it relies on getPropertySlot giving no slot
  // for a null info.
  if (!slot) return {};

  ZELPropInfo const& described = *member->info;
  // A dependent property or a custom metaclass rules out direct access both ways. Listeners and
  // accessor methods block only their own direction, so a property with just a set method can
  // still be read directly.
  bool const isPlain = !described.isDependent() && !found->usesCustomMetaClass();
  ZELPropertyJITInfo info{
      .definingClass = member->definingClass->getName(),
      .offset = slot->offset,
      .directGet = isPlain && !described.isListenerGetAllowed() && !slot->hasGetMethod,
      .directSet = isPlain && !described.isListenerSetAllowed() && !slot->hasSetMethod,
      .constant = described.isStatic(),
  };
  // Comes last because it may withdraw the directSet granted above.
  describeType(described.getDataType(), info);
  return info;
}

void ZELJITInterface::getPropertyAccess(ZELNameID const& cls, ZELNameID const& property,
                                        Mfh_VELKOR_fn const* caller, bool& getAllowed,
                                        bool& setAllowed) {
  // Set first, so that the early return for an unknown property or a null client means no access.
  getAllowed = setAllowed = false;
  try {
    QvContextGuard const contexts;
    PropertyMember const* const member = findProperty(findClass(cls), property);
    ZELClient const* const client = member ? clientFor(caller, *member, property) : nullptr;
    if (!client) return;
    ZELNameID const& owner = member->definingClass->getName();
    getAllowed = doesClientHaveAccess(client, owner, member->info->getMemberGetAccess());
    setAllowed = doesClientHaveAccess(client, owner, member->info->getMemberSetAccess());
  } catch (std::exception const&) {
    // The get flag may already be true when the set test throws, so both are cleared again.
    getAllowed = setAllowed = false;
  }
}

void ZELJITInterface::isDirectAccessAllowed(qvArray* array, std::size_t index,
                                            ZELNameID const& property, bool& directGet,
                                            bool& directSet) {
  ZELInterface const* const object = liveElement(array, index);
  PropertyMember const* member = findProperty(object ? classObjectOf(*object) : nullptr, property);
  auto const slot = getPropertySlot(member ? member->info : nullptr);
  // Only accessor methods count here; listeners, dependence and the type are weighed in
  // getPropertyInfo.
  directGet = slot && !slot->hasGetMethod;
  directSet = slot && !slot->hasSetMethod;
}

qvArray** ZELJITInterface::getStaticPropertyPointer(ZELNameID const& cls,
                                                    ZELNameID const& property) {
  PropertyMember const* const member = findProperty(findClass(cls), property);
  if (!member || !member->generic) return nullptr;
  // This is the address of the stored value, not a copy, so a write through it changes the
  // property itself.
  return reinterpret_cast<qvArray**>(member->generic->getStaticValueAddress());
}

qvArray* ZELJITInterface::copyArrayForPropertyValue(qvArray* value) {
  return zeloConvertArrayToInternal(value);
}

void ZELJITInterface::destroyPropertyValueArray(qvArray* value) {
  // Undoes the internal form that copyArrayForPropertyValue produces before the host destroys the
  // array; object arrays go to the host as they are.
  if (value && !omIsZELO(value)) zeloConvertArrayToExternalInPlace(value);
  qvDestroyArray(value);
}

// ---- Methods ----

Mfh_VELKOR_fn* ZELJITInterface::getMFunctionFromOpaque(Mfh_VELKOR_fn* handle,
                                                       Mfh_VELKOR_fn* caller) {
  qvArray const* const method = getFunctionOfOpaqueHandle(handle);
  ZELMethodListI const* const candidates =
      getMetaDataRecord(method) ? candidatesOf(method, caller) : nullptr;
  // With two or more candidates the choice would need the arguments of the call, which are not
  // known here.
  if (!candidates || candidates->size() != 1) return nullptr;
  return resolveMethodFunction(candidates->firstInfo());
}

}  // namespace zelo
