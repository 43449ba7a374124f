#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/host_values.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/bridge/calls/construction.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/bridge/object_functions.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/objects/property_access.hpp>
#include <zelo/types/conversions.hpp>
#include <zelo/types/errors.hpp>

namespace zelo {
namespace {

/// A property as one read or write has found it.
struct PropertySite {
  ZELClassI* cls;
  ZELInterfacePtr object;   ///< Null when the property is reached through its class.
  PropertyMember property;  ///< A dynamic one has no defining class.

  ZELPropInfo& info() const { return *property.info; }

  /// The class that error messages blame.
  char const* ownerName() const {
    return property.definingClass ? property.definingClass->getName().c_str() : "instance";
  }

  /// Most properties are public: that answer needs no call, and so runs no code.
  bool isPublic(CheckSuperclassAccess check) const {
    return check.accessOf(info()) == MemberAccess::Public;
  }
  bool isGranted(ZELClient const* client, CheckSuperclassAccess check) const {
    return isPublic(check) ||
           isPropertyAccessGranted(client, property.definingClass, cls, info(), check);
  }

  ZELInterfaceI& requireObject() const {
    if (!object) throwInvalidStaticProperty(ownerName(), info().getName());
    return *asObject(object);
  }
};

/// The class of `client`, if objects of `cls` are also its own.
ZELClassI* relatedClientClass(ZELClassI& cls, ZELClient const* client) {
  // Code outside every class, the host's own, has no name to look for.
  if (!client || client->getClassName().isNULL()) return nullptr;
  Ancestor const* const ancestor = cls.ancestry().find(client->getClassName());
  return ancestor ? ancestor->cls : nullptr;
}

PropertyMember const* findInexactProperty(ZELClassI& cls, ZELNameID const& name) {
  if (!cls.propertyTruncationAllowed() && !cls.propertiesCaseInsensitive()) return nullptr;
  return findClassMemberByName(cls, name.c_str()).property;
}

PropertyMember const* findOwnProperty(ZELClassI& cls, ZELNameID const& name,
                                      ZELClient const* client) {
  ZELClassI* const clientClass = relatedClientClass(cls, client);
  PropertyMember const* const own =
      clientClass ? clientClass->memberTables().findProperty(name) : nullptr;
  return own && !own->info->isAbstract() ? own : nullptr;
}

/// The client's own class is asked first (findClientsOwnProperty). The result has no info if there
/// is no such property.
PropertyMember findAccessibleProperty(ZELInterface& object, ZELClassI& cls, ZELNameID const& name,
                                      ZELClient const* client) {
  if (PropertyMember const* const own = findOwnProperty(cls, name, client)) return *own;
  if (PropertyMember const* const exact = cls.memberTables().findProperty(name)) return *exact;
  if (ZELInterfacePtr const dynamic = object.getDynamicProperty(name)) {
    return {{dynamic, zeliToProp(dynamic)}};
  }
  PropertyMember const* const inexact = findInexactProperty(cls, name);
  return inexact ? *inexact : PropertyMember();
}

ZELInterfacePtr requireLiveElement(qvArray const* array, std::size_t index) {
  auto const elements = objectElements(array);
  ZELInterface* const object = index < elements.size() ? elements[index].get() : nullptr;
  if (!object || !object->getClass()) raiseInvalidHandle();
  return object;
}

PropertySite siteInObject(ZELInterfacePtr object, ZELNameID const& name, ZELClient const* client) {
  ZELClassI& cls = *classObjectOf(*object);
  if (!object->isValid()) releaseConstructionFor(object);
  PropertyMember property = findAccessibleProperty(*object, cls, name, client);
  if (!property.info) raiseInvalidProperty(name.c_str(), cls.getName().c_str());
  return {&cls, std::move(object), std::move(property)};
}

/// The class that a metadata array names. Once that is cleared, it has no properties.
ZELClassI& requireNamedClass(qvArray const* array, ZELNameID const& property) {
  ZELClassI* const cls = omGetArrayClass(array, false);
  if (!cls) raiseInvalidProperty(property.c_str(), getOpaqueMetaDataClassName(array).c_str());
  return *cls;
}

PropertySite siteInClass(ZELClassI& cls, ZELNameID const& name, bool exactOnly) {
  PropertyMember const* property = cls.memberTables().findProperty(name);
  if (!property && !exactOnly) property = findInexactProperty(cls, name);
  if (!property) raiseInvalidProperty(name.c_str(), cls.getName().c_str());
  return {&cls, {}, *property};
}

/// requireHostConversion(type), where `type` is what the site's property gives now. A generic
/// property keeps the answer for its type.
ZELTypeConversion const& requireConversionAt(PropertySite const& site, ZELDataTypePtr const& type) {
  ZELGenericPropI const* const generic = site.property.generic;
  if (!generic || type.isNULL()) return requireHostConversion(type);
  ZELTypeConversion const* const conversion = generic->hostConversion();
  if (!conversion) raise(InvalidTypeMsgException(type.getID()));
  return *conversion;
}

qvArray* read(PropertySite const& site, ZELNameID const& name, ZELClient const* client) {
  if (!site.isGranted(client, CheckSuperclassGetAccess())) {
    raiseGetProhibited(name.c_str(), site.ownerName());
  }
  ZELPropInfo& info = site.info();
  ZELInterface* const object = info.isStatic() ? nullptr : &site.requireObject();

  if (canGetPropertyDirectly(&info, site.cls)) {
    StoredValueLoan const loan(info, object);
    auto const* const stored = loan.value().as<qvArray const*>();
    return stored ? zeloConvertArrayToExternal(stored) : qvCreateDoubleMatrix_730(0, 0);
  }
  ZELDataTypePtr const type = info.getDataType();
  // Reading may run code that takes the property away with its class.
  auto const toHost = [&](ZELValue value) {
    return toHostArray(site.property.isAlive() ? requireConversionAt(site, type)
                                               : requireHostConversion(type),
                       value)
        .release();
  };
  if (!object) return toHost(StoredValueLoan(info, nullptr).value());
  return toHost(PropertyLoan(object, site.property.object).value());
}

/// A value converted for a write, which its type releases when the write is done. The type is
/// resolved once, where a ZELTypedValue would resolve it at each use.
///
/// An array that the conversion would only copy is lent as it is. The copy would live no longer
/// than the write, which only reads what it is given (`value` stays the caller's all along the
/// way) and stores a copy of its own.
struct ConvertedValue {
  ZELDataType const* owner;  ///< Null while the value is the caller's array.
  ZELValue value;

  ConvertedValue(ZELDataType const& type, ZELTypeConversion const& conversion, qvArray const* array)
      : owner(copiesArraysOnly(conversion) ? nullptr : &type),
        value(owner ? conversion.convertToInternal(array) : ZELValue(array)) {}
  ConvertedValue(ConvertedValue const&) = delete;
  ConvertedValue& operator=(ConvertedValue const&) = delete;
  ~ConvertedValue() {
    if (owner) owner->destroy(value);
  }
};

/// Hands a value of the property's type to the property, which stores a copy of its own.
///
/// `asFound` says that no code has run since the site was found. The object had its class then,
/// and the member was alive, with the info that its meta-object gives, so the object need not ask
/// again. Otherwise code may have deleted either.
void store(PropertySite const& site, ZELValue value, bool asFound) {
  ZELPropInfo& info = site.info();
  if (info.isStatic()) return info.setValue(nullptr, value);
  ZELInterfaceI& object = site.requireObject();
  if (asFound) return object.setPropertyValueUnchecked(site.property.object.get(), info, value);
  object.setPropertyValueUnchecked(site.property.object, value);
}

/// The rest of a write whose value the type converts or checks, which may run code that replaces
/// the type: it is held throughout.
[[gnu::noinline]] void storeConverted(PropertySite const& site, qvArray const* value) {
  ZELDataTypePtr const type = site.info().getDataType();
  ZELTypeConversion const& conversion = requireConversionAt(site, type);
  ZELDataType const& resolved = *type;
  ConvertedValue const converted{resolved, conversion, value};
  requireValidValue(resolved, converted.value);
  store(site, converted.value, false);
}

void write(PropertySite const& site, ZELNameID const& name, qvArray const* value,
           ZELClient const* client) {
  bool const isPublic = site.isPublic(CheckSuperclassSetAccess());
  if (!isPublic && !site.isGranted(client, CheckSuperclassSetAccess())) {
    raiseSetProhibited(name.c_str(), site.ownerName());
  }
  // The common case, "any": the array would be lent as it is, every value is valid, and no code
  // runs on the way.
  ZELGenericPropI const* const generic = site.property.generic;
  if (generic && generic->takesArraysAsGiven()) return store(site, value, isPublic);
  storeConverted(site, value);
}

/// A property metadata array for what `name` matches in `cls`, which may be null; else null.
qvArray* matchInClass(ZELClassI* cls, char const* name, bool& ambiguous) {
  if (!cls) return nullptr;
  PropertyMatch const match = findClassMemberByName(*cls, name);
  ambiguous = match.ambiguous;
  return match.property ? createPropertyMetaDataArray(cls->getName(), match.name) : nullptr;
}

/// The answer for a name that the class's table knows. The class's own answer is the same for
/// every caller, and is kept there, so that the next `object.name` costs a hash and a shared copy.
/// Where a superclass has a private property of the name, its code is answered with that first, at
/// every lookup: the kept answer may be an abbreviation that code of that class does not mean.
qvArray* lookupKnownName(ZELClassI& cls, MemberNameRecord const& record, ZELNameID const& name) {
  bool ambiguous = false;
  if (record.privateInherited) {
    ZELClassI* const clientClass = relatedClientClass(cls, getCallingClient());
    if (qvArray* const own = matchInClass(clientClass, name.c_str(), ambiguous)) return own;
  }
  if (!record.cachedMetaData) {
    record.cachedMetaData = QvArrayHolder::persistent(
        record.enumMember ? createPropertyMetaDataArray(cls.getName(), name)
                          : matchInClass(&cls, name.c_str(), ambiguous));
  }
  return qvCreateSharedDataCopy(record.cachedMetaData.get());
}

qvArray* lookupInexactName(ZELClassI& cls, char const* name) {
  bool ambiguous = false;
  qvArray* found = matchInClass(relatedClientClass(cls, getCallingClient()), name, ambiguous);
  if (!found && !ambiguous) found = matchInClass(&cls, name, ambiguous);
  if (!found && ambiguous) raiseAmbiguousProperty(name, "");
  return found;
}

}  // namespace

qvArray* getArrayProperty(qvArray const* array, std::size_t index, ZELNameID const& name,
                          ZELClient const* client) {
  if (!isOpaqueMetaDataArray(array)) {
    return read(siteInObject(requireLiveElement(array, index), name, client), name, client);
  }
  ZELClassI& cls = requireNamedClass(array, name);
  if (EnumMember const* const member = cls.memberTables().findEnumeration(name)) {
    return qvCreateSharedDataCopy(member->info->getValue());
  }
  return read(siteInClass(cls, name, false), name, client);
}

void setArrayProperty(qvArray* array, std::size_t index, ZELNameID const& name,
                      qvArray const* value, ZELClient const* client) {
  if (isOpaqueMetaDataArray(array)) {
    return write(siteInClass(requireNamedClass(array, name), name, true), name, value, client);
  }
  ZELInterfacePtr object = requireLiveElement(array, index);
  if (!object->isHandle() && object->isBeingDestroyed()) {
    raiseMessageError("VELKOR:class:editDestroyedObject", Message::ERR_ZELO_EDIT_DESTROYED_OBJECT);
  }
  write(siteInObject(std::move(object), name, client), name, value, client);
}

ZELInterfacePtr findClientsOwnProperty(ZELClass& cls, ZELNameID const& name,
                                       ZELClient const* client) {
  PropertyMember const* const own = findOwnProperty(*toClassObject(&cls), name, client);
  return own ? own->object.get() : nullptr;
}

qvArray* lookupPropertyMetaData(qvArray const* array, char const* name) {
  bool const isClass = isOpaqueMetaDataArray(array);
  ZELClassI* const cls = omGetArrayClass(array, isClass);
  if (!cls) return nullptr;
  if (isClass) cls->checkClass(true);

  bool const isScalar = !isClass && qvIsScalar(array);
  ZELInterface const* const object = isScalar ? omGetFirstElementInterface(array) : nullptr;
  if (isScalar && !object) return nullptr;

  MemberTables const& members = cls->memberTables();
  ZELNameID const id = members.queryMemberName(name);
  if (MemberNameRecord const* const record = members.findMemberName(id)) {
    if (record->methodsOnly) return nullptr;
    if (qvArray* const known = lookupKnownName(*cls, *record, id)) return known;
  }
  if (object && object->getDynamicProperty(id)) {
    return createPropertyMetaDataArray(cls->getName(), id);
  }
  return lookupInexactName(*cls, name);
}

ZELInterfacePtr omGetPartialProperty(ZELInterfacePtr const& object, ZELString const& name,
                                     bool& ambiguous, ZELNameID& resolvedName) {
  ambiguous = false;
  resolvedName = ZELDictionary::queryNameID(name);
  if (ZELInterfacePtr const dynamic = object->getDynamicProperty(resolvedName))
    return dynamic.get();
  ZELClassI* const cls = classObjectOf(*object);
  if (!cls) return {};
  PropertyMatch match = findClassMemberByName(*cls, name.c_str());
  ambiguous = match.ambiguous;
  resolvedName = std::move(match.name);
  return match.property ? match.property->object.get() : nullptr;
}

}  // namespace zelo
