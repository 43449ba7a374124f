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
  char const* ownerName() const { return refusingClassName(property.definingClass); }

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

/// The two names of a property metadata array, which the array holds.
struct MetaDataNames {
  ZELNameID const& owner;  ///< The class whose tables answered the lookup.
  ZELNameID const& name;   ///< The property's full name.

  explicit MetaDataNames(qvArray const* property)
      : owner(getOpaqueMetaDataClassName(property)), name(getOpaqueMetaDataMemberName(property)) {}
};

/// The class of `client`, if objects of `cls` are also its own.
ZELClassI* relatedClientClass(ZELClassI& cls, ZELClient const* client) {
  // Code outside every class, the host's own, has no name to look for.
  if (!client || client->getClassName().isNULL()) return nullptr;
  Ancestor const* const ancestor = cls.ancestry().find(client->getClassName());
  return ancestor ? ancestor->cls : nullptr;
}

bool allowsInexactNames(ZELClassI const& cls) {
  return cls.propertyTruncationAllowed() || cls.propertiesCaseInsensitive();
}

/// What a name means to the code that asks. Finding a member of a class by its exact name, on the
/// road of every `object.name`, costs no count of a reference.
struct PropertyMeaning {
  ZELClassI* owner = nullptr;             ///< The class whose tables answered; null if none did.
  PropertyMember const* found = nullptr;  ///< In the owner's tables.
  ZELInterface* dynamic = nullptr;        ///< The object's own, which the object holds.
  ZELNameID abbreviated = {};             ///< The full name, if the name was not it.
  bool ambiguous = false;                 ///< The name abbreviates several, and so means none.
  bool forEveryObject = false;            ///< A class's property of the exact name.

  bool isProperty() const { return found || dynamic; }
  [[gnu::always_inline]] PropertyMember member() const {
    if (dynamic) return {{dynamic, zeliToProp(dynamic)}};
    return found ? *found : PropertyMember();
  }
  ZELNameID const& fullName(ZELNameID const& given) const {
    return abbreviated.isNULL() ? given : abbreviated;
  }
};

PropertyMeaning inexactMeaning(ZELClassI& cls, char const* text) {
  if (!allowsInexactNames(cls)) return {};
  PropertyMatch match = findClassMemberByName(cls, text);
  if (!match.property) return {.ambiguous = match.ambiguous};
  return {.owner = &cls, .found = match.property, .abbreviated = std::move(match.name)};
}

/// The one order in which every road looks a name up, the host's `object.name` first among them:
///  1. the client's own class by the exact name, if objects of `cls` are also its own, so that a
///     class reaches its private property even where a subclass has one of the same name (an
///     abstract one there is passed over);
///  2. the class itself, and then the object's dynamic properties, by the exact name;
///  3. abbreviation or case, where the classes allow them: in the client's class (where an abstract
///     property means the one that `cls` has of its full name), and then, unless that was
///     ambiguous, in the object's.
/// So an exact name always wins over an abbreviation, whatever private property of the name a
/// superclass hides: that one is in no table of `cls`, and so leaves the name to abbreviate only
/// where no class has it. The object cannot have a dynamic property of a name that its class has.
/// `object` is null for an array of other than one object, whose dynamic properties do not count.
[[gnu::always_inline]] inline PropertyMeaning findMeaning(ZELClassI& cls,
                                                          ZELInterface const* object,
                                                          ZELNameID const& name, char const* text,
                                                          ZELClient const* client) {
  ZELClassI* const clientClass = relatedClientClass(cls, client);
  if (clientClass) {
    PropertyMember const* const own = clientClass->memberTables().findProperty(name);
    if (own && !own->info->isAbstract()) {
      return {.owner = clientClass, .found = own, .forEveryObject = true};
    }
  }
  if (PropertyMember const* const exact = cls.memberTables().findProperty(name)) {
    return {.owner = &cls, .found = exact, .forEveryObject = true};
  }
  if (ZELInterfacePtr const dynamic = object ? object->getDynamicProperty(name) : nullptr) {
    return {.dynamic = dynamic.get()};
  }
  if (clientClass) {
    PropertyMeaning meaning = inexactMeaning(*clientClass, text);
    // An abstract property holds nothing: the object's class defines it under the same name.
    if (meaning.found && meaning.found->info->isAbstract()) {
      meaning.owner = &cls;
      meaning.found = cls.memberTables().findProperty(meaning.abbreviated);
    }
    if (meaning.found || meaning.ambiguous) return meaning;
  }
  return inexactMeaning(cls, text);
}

/// The result has no info if there is no such property; an ambiguous name is none.
PropertyMember findAccessibleProperty(ZELInterface& object, ZELClassI& cls, ZELNameID const& name,
                                      ZELClient const* client) {
  return findMeaning(cls, &object, name, name.c_str(), client).member();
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
  ZELClassI* const cls = useClassByName(ZELNameID(getOpaqueMetaDataClassName(array)), false);
  if (!cls) raiseInvalidProperty(property.c_str(), getOpaqueMetaDataClassName(array).c_str());
  return *cls;
}

PropertySite siteInClass(ZELClassI& cls, ZELNameID const& name, bool exactOnly) {
  if (PropertyMember const* const exact = cls.memberTables().findProperty(name)) {
    return {&cls, {}, *exact};
  }
  PropertyMeaning const inexact = exactOnly ? PropertyMeaning() : inexactMeaning(cls, name.c_str());
  if (!inexact.found) raiseInvalidProperty(name.c_str(), cls.getName().c_str());
  return {&cls, {}, *inexact.found};
}

/// requireHostConversion(type), where `type` is what the site's property gives now. A generic
/// property keeps the answer for its type, and names its type as it was written where that names
/// none, as a read of it does: a null type has no name to give.
ZELTypeConversion const& requireConversionAt(PropertySite const& site, ZELDataTypePtr const& type) {
  ZELGenericPropI const* const generic = site.property.generic;
  if (generic && type.isNULL()) raise(InvalidTypeMsgException(generic->getTypeName()));
  if (!generic) return requireHostConversion(type);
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

/// The metadata array of what a name means; none if it means no property. An ambiguous name raises.
qvArray* metaDataOf(PropertyMeaning const& meaning, ZELClassI& cls, ZELNameID const& name,
                    char const* text) {
  if (meaning.isProperty()) {
    return createPropertyMetaDataArray(meaning.owner ? meaning.owner->getName() : cls.getName(),
                                       meaning.fullName(name));
  }
  if (meaning.ambiguous) raiseAmbiguousProperty(text, "");
  return nullptr;
}

/// The answer for a name that the class's table knows, which is the same for every caller: it is
/// kept there, so that the next `object.name` costs a hash and a shared copy.
qvArray* keptMetaData(ZELClassI& cls, MemberNameRecord const& record, ZELNameID const& name) {
  if (!record.cachedMetaData) {
    PropertyMatch const match = findClassMemberByName(cls, name.c_str());
    record.cachedMetaData = QvArrayHolder::persistent(
        record.enumMember ? createPropertyMetaDataArray(cls.getName(), name)
        : match.property  ? createPropertyMetaDataArray(cls.getName(), match.name)
                          : nullptr);
  }
  return qvCreateSharedDataCopy(record.cachedMetaData.get());
}

/// The property that a kept lookup chose, which its record names by the class whose tables answered
/// and the property's full name: together they tell it from any namesake, so that the meaning of
/// the name is not asked again. Where that class's property is abstract, `cls` defines it: a record
/// may have been made for an array of several objects, which is looked up in the array's class. No
/// owner if the record is not of `cls` or an ancestor, and so says nothing of it; no property if
/// the property has gone.
[[gnu::always_inline]] inline PropertyMeaning chosenMeaning(ZELClassI& cls,
                                                            ZELInterface const* object,
                                                            MetaDataNames const& record) {
  Ancestor const* const ancestor = cls.ancestry().find(record.owner);
  if (!ancestor) return {};
  ZELClassI* const owner = ancestor->cls;
  PropertyMember const* found = owner->memberTables().findProperty(record.name);
  if (owner != &cls && found && found->info->isAbstract()) {
    found = cls.memberTables().findProperty(record.name);
  }
  if (found || owner != &cls || !object) return {.owner = owner, .found = found};
  ZELInterfacePtr const dynamic = object->getDynamicProperty(record.name);
  return {.owner = owner, .dynamic = dynamic.get()};
}

/// The site of what the record names on `object`.
PropertySite chosenSiteInObject(ZELInterfacePtr object, MetaDataNames const& record,
                                ZELClient const* client) {
  ZELClassI& cls = *classObjectOf(*object);
  PropertyMeaning const chosen = chosenMeaning(cls, object.get(), record);
  if (!chosen.owner) return siteInObject(std::move(object), record.name, client);
  // The object is released from its construction before it is used, as on the road by name.
  if (!object->isValid()) releaseConstructionFor(object);
  if (!chosen.isProperty()) raiseInvalidProperty(record.name.c_str(), cls.getName().c_str());
  return {&cls, std::move(object), chosen.member()};
}

/// The site of what the record names in the class that an array stands for.
PropertySite chosenSiteInClass(ZELClassI& cls, MetaDataNames const& record) {
  PropertyMeaning const chosen = chosenMeaning(cls, nullptr, record);
  if (!chosen.owner) return siteInClass(cls, record.name, false);
  if (!chosen.isProperty()) raiseInvalidProperty(record.name.c_str(), cls.getName().c_str());
  return {&cls, {}, chosen.member()};
}

/// The element to write to. A value object that is being destroyed takes no more writes.
ZELInterfacePtr requireWritableElement(qvArray const* array, std::size_t index) {
  ZELInterfacePtr object = requireLiveElement(array, index);
  if (!object->isHandle() && object->isBeingDestroyed()) {
    raiseMessageError("VELKOR:class:editDestroyedObject", Message::ERR_ZELO_EDIT_DESTROYED_OBJECT);
  }
  return object;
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
  write(siteInObject(requireWritableElement(array, index), name, client), name, value, client);
}

qvArray* getArrayPropertyByMetaData(qvArray const* array, qvArray const* property,
                                    ZELClient const* client) {
  MetaDataNames const record(property);
  if (!isOpaqueMetaDataArray(array)) {
    return read(chosenSiteInObject(requireLiveElement(array, 0), record, client), record.name,
                client);
  }
  ZELClassI& cls = requireNamedClass(array, record.name);
  if (EnumMember const* const member = cls.memberTables().findEnumeration(record.name)) {
    return qvCreateSharedDataCopy(member->info->getValue());
  }
  return read(chosenSiteInClass(cls, record), record.name, client);
}

void setArrayPropertyByMetaData(qvArray* array, qvArray const* property, qvArray const* value,
                                ZELClient const* client) {
  MetaDataNames const record(property);
  PropertySite const site =
      isOpaqueMetaDataArray(array)
          ? chosenSiteInClass(requireNamedClass(array, record.name), record)
          : chosenSiteInObject(requireWritableElement(array, 0), record, client);
  write(site, record.name, value, client);
}

PropertyLookup lookUpProperty(ZELClass& cls, ZELInterface const* object, char const* name,
                              ZELClient const* client) {
  ZELNameID const given = ZELDictionary::queryNameID(name);
  PropertyMeaning const meaning = findMeaning(*toClassObject(&cls), object, given, name, client);
  return {.property = meaning.isProperty() ? meaning.member().object : nullptr,
          .name = meaning.fullName(given),
          .ambiguous = meaning.ambiguous,
          .forEveryObject = meaning.forEveryObject,
          .dynamic = meaning.dynamic != nullptr};
}

bool isMeantByItsName(ZELClass& cls, ZELInterface const* object, ZELInterface const* property,
                      ZELClient const* client) {
  ZELPropInfo const* const info = zeliToProp(property);
  return info && lookUpProperty(cls, object, info->getName(), client).property.get() == property;
}

qvArray* lookupPropertyMetaData(qvArray const* array, char const* name) {
  bool const isClass = isOpaqueMetaDataArray(array);
  ZELClassI* cls = omGetArrayClass(array, isClass);
  if (!cls) return nullptr;
  if (isClass) cls->checkClass(true);

  bool const isScalar = !isClass && qvIsScalar(array);
  ZELInterface const* const object = isScalar ? omGetFirstElementInterface(array) : nullptr;
  if (isScalar && !object) return nullptr;
  // The read and the write by the answer act on that one object, which may be of a subclass of the
  // array's (one element of a heterogeneous array): the name means what it means on the object.
  if (ZELClassI* const own = object ? classObjectOf(*object) : nullptr) cls = own;

  MemberTables const& members = cls->memberTables();
  ZELNameID const id = members.queryMemberName(name);
  MemberNameRecord const* const record = members.findMemberName(id);
  if (record && record->methodsOnly) return nullptr;
  // Where a superclass has a private property of the name, its code means that one, and the object
  // may have a dynamic property of the name, which its class does not; other code may mean an
  // abbreviation, or a name that is ambiguous to it. So the name is asked at every lookup, and only
  // the class's own answer is kept.
  if (!record || record->privateInherited) {
    PropertyMeaning const meaning = findMeaning(*cls, object, id, name, getCallingClient());
    if (!record || meaning.owner != cls) return metaDataOf(meaning, *cls, id, name);
  }
  if (qvArray* const kept = keptMetaData(*cls, *record, id)) return kept;
  return metaDataOf(findMeaning(*cls, object, id, name, getCallingClient()), *cls, id, name);
}

ZELInterfacePtr omGetPartialProperty(ZELInterfacePtr const& object, ZELString const& name,
                                     bool& ambiguous, ZELNameID& resolvedName) {
  ambiguous = false;
  resolvedName = ZELDictionary::queryNameID(name);
  ZELClass* const cls = object ? object->getClass() : nullptr;
  if (!cls) return {};
  // No caller is given: the name means what it means to the public.
  PropertyLookup found = lookUpProperty(*cls, object.get(), name.c_str(), nullptr);
  ambiguous = found.ambiguous;
  // A class that searched for the name and found nothing has no name to give.
  bool const searched = allowsInexactNames(*toClassObject(cls));
  resolvedName = found.property || !searched ? std::move(found.name) : ZELNameID();
  return std::move(found.property);
}

}  // namespace zelo
