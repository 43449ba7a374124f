#include <cstddef>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/package/package_object.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/meta/accessors.hpp>

namespace zelo {

qvArray* createObjectColumn(std::vector<ZELInterfacePtr> const& objects) {
  QvArrayHolder column(qvCreateCellMatrix_730(objects.size(), 1));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]) qvSetCell_730(column.get(), i, omCreateZELOScalarFromInterface(objects[i]));
  }
  return column.release();
}

qvArray* createPackageArray(ZELPackage* package) {
  if (!package) return nullptr;
  return omCreateZELOScalarFromInterface(toPackageObject(package)->metaPackageObject());
}

bool isMetaPackage(ZELPackage const* package) {
  return package && package->getNameID() == knownName<"meta">();
}

ZELValue ClassMemberContainerPI::getValue(ZELInterface* object) {
  ZELClassI const* const cls = toClassObject(zeliClassOfMember(object));
  return cls ? omCreateZELOScalarFromInterface(cls->metaClassObject()) : nullptr;
}

}  // namespace zelo
