#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/classes/package/package_object.hpp>

namespace zelo {

ZELInterfacePtr createMetaObject(ZELClassI& metaClass, ZELNameID const& kind, void* entity) {
  ZELInterfacePtr object = metaClass.createInstance();
  // A custom meta-class may be half built, or describe something else.
  if (!object || !metaClass.ancestry().find(kind)) {
    raiseUndefinedCustomMetaClass(metaClass.getName());
  }
  metaClass.addInstance(object);
  object->setInstanceData(kind, entity);
  return object;
}

ZELInterfacePtr createMetaObject(ZELNameID const& kind, void* entity) {
  return createMetaObject(*findDefinedClass(kind), kind, entity);
}

ZELInterfacePtr createTreeNodeObject(ZELClassI& cls) {
  ZELInterfacePtr object = createSingleDataTreeNode(&cls);
  markInstanceDataCreated(*object);
  markConstructed(*object);
  cls.countLiveInstance();
  return object;
}

void linkMetaObject(ZELInterface& parent, ZELInterfacePtr const& child) {
  parent.addChild(classObjectOf(parent)->client(), child);
}

bool isMetaObjectModifiable(ZELInterface* metaObject) {
  ZELClass* const described = zeliToClass(metaObject);
  ZELClassI const* const cls = toClassObject(described ? described : zeliClassOfMember(metaObject));
  return !cls || !cls->isFinalized();
}

bool isMethodListed(ZELInterface* method) {
  if (ZELClass const* const cls = zeliClassOfMember(method)) {
    return toClassObject(cls)->listsMethod(method);
  }
  ZELInterfacePtr const list = method ? method->getParent() : nullptr;
  ZELPackageI const* const package = list ? packageObjectOf(list->getParent()) : nullptr;
  return package && package->functionTable().lists(method);
}

}  // namespace zelo
