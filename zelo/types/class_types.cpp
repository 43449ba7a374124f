#include <string>

#include <zelo/core/package.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/types/array_data_type.hpp>
#include <zelo/types/class_types.hpp>
#include <zelo/types/errors.hpp>
#include <zelo/types/upcalls.hpp>

namespace zelo {
namespace {

struct Shape {
  char const* suffix;
  Dimensionality dimensionality;
};

constexpr Shape kShapes[] = {{"", std::nullopt},
                             {" scalar", kScalarShape},
                             {" vector", kVectorShape},
                             {" matrix", kMatrixShape}};

std::string withSuffix(ZELNameID const& name, Shape const& shape) {
  return std::string(name.view()) + shape.suffix;
}

/// Removes the type `name` if it stands for `className`. A class may be named like a type that is
/// not its own, such as "string".
void removeDataType(ZELNameID const& name, ZELNameID const& className) {
  bool const isGlobal = className.view().find('.') == std::string_view::npos;
  ZELDataTypePtr const type =
      isGlobal ? ZELTypeRepository::getType(name) : findLoadedPackageType(name);
  auto const* const arrayType = dynamic_cast<TypedAndDimensionedArrayType const*>(type.get());
  if (!arrayType || arrayType->objectClass() != className) return;

  if (isGlobal) return ZELTypeRepository::removeGlobalType(name);
  ZELInterfacePtr const list = type.getInterface()->getParent();
  if (ZELPackage* const package = list ? zeliToPackage(list->getParent()) : nullptr) {
    package->removeType(type);
  }
}

}  // namespace

void zeloAddClassType(char const* className) {
  ZELNameID const objectClass = className;
  if (objectClass.isNULL() || ZELTypeRepository::getType(objectClass)) return;

  auto const [packageName, shortName] = splitQualifiedName(className);
  ZELPackage* const package = packageName.isNULL() ? nullptr : ZELPackage::getPackage(packageName);
  for (Shape const& shape : kShapes) {
    std::string const name = withSuffix(shortName, shape);
    // Before the new type exists, since it would take the place of the old one's converter.
    if (!package && ZELTypeRepository::getType(name.c_str())) {
      raise(TypeRedefinedMsgException(name));
    }
    addDataType(std::make_unique<TypedAndDimensionedArrayType>(
                    name.c_str(), shape.dimensionality, kQvNone, objectClass,
                    qualifyName(packageName, name.c_str())),
                package);
  }
}

void removeClassDataTypes(ZELNameID const& className) noexcept {
  for (Shape const& shape : kShapes) {
    try {
      ZELNameID const name = ZELDictionary::queryNameID(withSuffix(className, shape).c_str());
      if (!name.isNULL()) removeDataType(name, className);
    } catch (std::exception const&) {
      // Out of memory. The type stays, and serves the next class of that name just as well.
    }
  }
}

}  // namespace zelo
