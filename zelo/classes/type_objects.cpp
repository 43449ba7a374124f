// The meta-objects of the global data types.

#include <zelo/classes/class_table.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/types/upcalls.hpp>

namespace zelo {

// It lasts as long as the process, and is not counted among its class's instances.
ZELInterfacePtr createGlobalTypeList() {
  return createSingleDataTreeNode(findDefinedClass(metaTypeListClassID()));
}

ZELInterfacePtr createTypeObject(ZELDataType* type) {
  return createMetaObject(metaTypeClassID(), type);
}

void linkTypeObject(ZELInterface& typeList, ZELInterfacePtr const& typeObject) {
  linkMetaObject(typeList, typeObject);
}

void unlinkTypeObject(ZELInterface& typeList, ZELInterfacePtr const& typeObject) {
  typeList.removeChild(findDefinedClass(metaTypeListClassID())->client(), typeObject);
}

ZELInterfacePtr findLoadedPackageType(ZELNameID const& qualifiedName) {
  ZELNameID const packageName = extractPackageName(qualifiedName.c_str());
  auto const* const package = packageObjectOf(lookupPackageInterfaceByName(packageName, false));
  return package ? package->findLoadedType(qualifiedName) : nullptr;
}

}  // namespace zelo
