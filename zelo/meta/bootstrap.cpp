// Every class lives in a meta.class object, so the package `meta` cannot be made the ordinary way:
// that needs the very classes that it is to hold. It is put together by hand, from objects that are
// made without asking their classes anything.
//
// None of its classes is finalised here, since their properties need data types, and a data type
// needs a meta.type object. The four whose instances every finalisation makes are only prepared;
// registerBuiltinTypes completes them once the types exist.

#include <memory>
#include <utility>
#include <vector>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/meta/schema.hpp>

namespace zelo {
namespace {

class SchemaPackageInfo final : public ZELPackageInfo {
 public:
  char const* getName() const override { return "meta"; }
  char const* getDescription() const override {
    return "The package containing classes used to represent meta components.";
  }
  void setPackage(ZELPackage*) override {}
};

class SchemaBootStrapPackage final : public ZELPackageI {
 public:
  SchemaBootStrapPackage() : ZELPackageI(Source(new SchemaPackageInfo), nullptr) {}

  void bootstrap() {
    // Given no meta-object, the first class makes one as an instance of itself.
    ZELClassI& metaClass = defineClass(nullptr, std::make_unique<SchemaClass>());
    defineClasses<SchemaClassList, SchemaPackage, SchemaPackageList, SchemaFunctionList,
                  SchemaTypeList, SchemaMethodList, SchemaPropertyList, SchemaEventList,
                  SchemaEnumerationList, SchemaProperty, SchemaMethod, SchemaEvent,
                  SchemaEnumeration, SchemaType, SchemaDynamicProperty>(metaClass);

    ZELInterfacePtr const metaObject = createTreeNodeObject(classNamed(metaPackageClassID()));
    metaObject->setInstanceData(metaPackageClassID(), static_cast<ZELPackage*>(this));
    // From here on the classes can be found by name, as all further steps need.
    enterGlobalPackage(getNameID(), metaObject);

    createMemberLists(*metaObject);
    for (ZELInterface* const cls : std::exchange(unlisted_, {})) linkMetaObject(classList(), cls);

    for (auto* const classID :
         {metaPropertyClassID, metaMethodClassID, metaEventClassID, metaClassClassID}) {
      classNamed(classID()).prepareBootstrapClass();
    }
  }

 private:
  template <class... Schema>
  void defineClasses(ZELClassI& metaClass) {
    (defineClass(createTreeNodeObject(metaClass), std::make_unique<Schema>()), ...);
  }

  ZELClassI& defineClass(ZELInterface* metaClassObject, std::unique_ptr<ZELClassInfo> info) {
    auto* const cls = new ZELClassI(metaClassObject, std::move(info), this);
    classTable().put(cls->getName(), cls->metaClassObject());
    unlisted_.push_back(cls->metaClassObject());
    return *cls;
  }

  ZELClassI& classNamed(ZELNameID const& name) {
    return *toClassObject(zeliToClass(classTable().lookup(name)));
  }

  /// The meta.class objects in the order of their making, until there is a list for them.
  std::vector<ZELInterface*> unlisted_;
};

}  // namespace

void createMetaPackage() {
  // Never deleted, not even after a failure: its classes cannot be taken apart in any order.
  (new SchemaBootStrapPackage)->bootstrap();
}

}  // namespace zelo
