// The class meta.class: what it shows of a class, and when that class may be cleared.

#include <cstddef>
#include <utility>
#include <vector>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/generic/generic_class.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/markers.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/visitor.hpp>
#include <zelo/meta/accessors.hpp>
#include <zelo/meta/class_methods.hpp>
#include <zelo/meta/schema.hpp>

namespace zelo {
namespace {

/// The members of one kind that are in force in the class, its own first. What the library gives
/// to every class is left out.
template <auto toInfo>
class ZELPropReadOnlyTempArrayFromVisitor final : public ZELPropReadOnlyTempArray<ZELClassI> {
 public:
  using Visit = void (ZELClassI::*)(ZELVisitor<ZELInterface*>*) const;

  ZELPropReadOnlyTempArrayFromVisitor(ZELNameID const& metaClass, char const* name, Visit visit)
      : ZELPropReadOnlyTempArray(metaClass, name,
                                 [visit](ZELClassI& cls) { return membersOf(cls, visit); }) {}

 private:
  static ZELIterator membersOf(ZELClassI& cls, Visit visit) {
    // A visit alone would find nothing in a class that has not been used yet.
    cls.finalizeClass();
    std::vector<ZELInterfacePtr> members;
    auto visitor =
        makeVisitor<ZELInterface*>([&](ZELInterface* member) { members.emplace_back(member); });
    (cls.*visit)(&visitor);
    return enumerate(std::move(members));
  }

  bool isListed(ZELClassI& cls, ZELInterface const& member) const override {
    auto const* const info = toInfo(&member);
    return info && !isMarked<InvisibleMetaData>(info) &&
           (info->isVisible() || !isMetaPackage(cls.getPackage()));
  }
};

/// A cell for each name, which stays empty if that class is not loaded.
qvArray* createClassColumn(Enumeration<ZELNameID> const& names) {
  std::vector<ZELInterfacePtr> classes;
  for (ZELNameID const& name : names) classes.emplace_back(lookupClassInterfaceByName(name, false));
  return createObjectColumn(classes);
}

struct ClassSuperClassesPI final : ComputedArrayAccessor {
  explicit ClassSuperClassesPI(ZELNameID const& metaClass)
      : ComputedArrayAccessor(metaClass, "SuperClasses") {}

  ZELValue getValue(ZELInterface* object) override {
    return createClassColumn(entityOf<ZELClass>(object).getSuperclasses());
  }
};

[[noreturn]] void raiseRequireClass(char const* className) {
  raise(RequireClassMsgException(className));
}

struct ClassInferiorClassesPI final : ComputedArrayAccessor {
  explicit ClassInferiorClassesPI(ZELNameID const& metaClass)
      : ComputedArrayAccessor(metaClass, "InferiorClasses") {}

  ZELValue getValue(ZELInterface* object) override {
    return createClassColumn(entityOf<ZELClass>(object).getInferiorClasses());
  }

  /// Takes the first object of each cell that holds meta.class objects, and skips the other cells.
  void setValue(ZELInterface* object, ZELValue value) override {
    auto const* const cell = value.as<qvArray const*>();
    if (!cell) return;
    if (!qvIsCell(cell)) raiseRequireClass("cell");

    std::vector<ZELNameID> names;
    for (std::size_t i = 0; i < qvGetNumberOfElements(cell); ++i) {
      if (ZELClass const* const cls =
              zeliToClass(omGetFirstElementInterface(qvGetCell_730(cell, i)))) {
        names.push_back(cls->getName());
      }
    }
    entityOf<ZELClassI>(object).setInferiorClasses(std::move(names));
  }
};

using ClassContainerPI = ContainingPackageAccessor<ZELClass, &ZELClass::getPackage>;

void addClassAttributeProperties(ZELClass& cls) {
  using Info = ZELGenericClassI;
  using Flag = ZELPropGeneric<ZELClass, Info, bool>;

  addAccessor<ZELPropGenericGetID<ZELClass>>(cls, "Name", &ZELClass::getName);
  addDescriptionProperties<ZELClass, Info>(cls);
  addAccessor<Flag>(cls, "Hidden", &ZELClass::isHidden, &Info::setHidden);
  addAccessor<Flag>(cls, "Sealed", &ZELClass::isSealed, &Info::setSealed);
  for (char const* const name : {"Enumerable", "Enumeration"}) {
    addAccessor<Flag>(cls, name, &ZELClass::isEnumeration, &Info::setEnumeration, kHiddenFlags);
  }
  addAccessor<Flag>(cls, "ConstructOnLoad", &ZELClass::isConstructedOnLoad,
                    &Info::setConstructedOnLoad);
  addAccessor<Flag>(cls, "SupportClassFunctions", &ZELClass::areClassFunctionsAllowed,
                    &Info::setClassFunctionsAllowed, kHiddenFlags);
  addAccessor<ClassInferiorClassesPI>(cls);
  addAccessor<Flag>(cls, "CaseInsensitiveProperties", &ZELClass::arePropertiesCaseInsensitive,
                    &Info::setPropertiesCaseInsensitive, kHiddenFlags);
  addAccessor<Flag>(cls, "TruncatedProperties", &ZELClass::isPropertyTruncationAllowed,
                    &Info::setPropertyTruncationAllowed, kHiddenFlags);
}

void addRelationProperties(ZELClass& cls) {
  using Properties = ZELPropReadOnlyTempArrayFromVisitor<zeliToProp>;
  using Methods = ZELPropReadOnlyTempArrayFromVisitor<zeliToMethod>;
  using Events = ZELPropReadOnlyTempArrayFromVisitor<zeliToEvent>;

  addAccessor<Properties>(cls, "Properties",
                          Properties::Visit{&ZELClassI::visitEffectiveProperties});
  addAccessor<Methods>(cls, "Methods", Methods::Visit{&ZELClassI::visitEffectiveMethods});
  addAccessor<Events>(cls, "Events", Events::Visit{&ZELClassI::visitEffectiveEvents});
  addAccessor<ZELPropReadOnlyTempArray<ZELClass>>(cls, "EnumeratedValues",
                                                  &ZELClass::getEnumerations);
  addAccessor<ClassSuperClassesPI>(cls);
  addAccessor<ClassContainerPI>(cls);
}

}  // namespace

void SchemaClass::populateClass(ZELClass* cls, ZELClient const*) {
  addClassAttributeProperties(*cls);
  addRelationProperties(*cls);
  addMetaClassMethods(*cls);
  cls->addMethod(new ZELPrivateConstructor(*cls));
  for (char const* const event : {"InstanceCreated", "InstanceDestroyed"}) {
    cls->addEvent(event, MemberAccess::Private, MemberAccess::Public, "event.ClassInstanceEvent",
                  nullptr, nullptr);
  }
}

void SchemaClass::destroyInstanceData(ZELInterface*, void* data) {
  if (data) toClassObject(static_cast<ZELClass*>(data))->onMetaObjectDestroyed();
}

bool SchemaClass::isInstanceDestructible(ZELClient const*, ZELInterface* object) {
  ZELClassI* const cls = toClassObject(zeliToClass(object));
  return !cls || cls->beginEnd();
}

}  // namespace zelo
