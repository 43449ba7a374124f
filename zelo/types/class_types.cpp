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

/// Whether `type` is one of the four of `className`. A class may be named like a type that is not
/// its own, such as "string".
bool standsFor(ZELDataTypePtr const& type, ZELNameID const& className) {
  auto const* const arrayType = dynamic_cast<TypedAndDimensionedArrayType const*>(type.get());
  return arrayType && arrayType->objectClass() == className;
}

/// The global type of that name, without making the name.
ZELDataTypePtr findGlobalType(std::string const& name) {
  ZELNameID const id = ZELDictionary::queryNameID(name.c_str());
  return id.isNULL() ? ZELDataTypePtr() : ZELDataTypePtr(id);
}

/// Removes the type of `className` of that shape, from its package or, where the class had no
/// package that could be found, from the global types under its short name.
void removeDataType(ZELNameID const& className, Shape const& shape) {
  auto const [packageName, shortName] = splitQualifiedName(className.c_str());
  if (!packageName.isNULL()) {
    ZELNameID const name = ZELDictionary::queryNameID(withSuffix(className, shape).c_str());
    ZELDataTypePtr const type = name.isNULL() ? nullptr : findLoadedPackageType(name);
    if (standsFor(type, className)) {
      ZELInterfacePtr const list = type.getInterface()->getParent();
      if (ZELPackage* const package = list ? zeliToPackage(list->getParent()) : nullptr) {
        package->removeType(type);
      }
      return;
    }
  }
  std::string const name = withSuffix(shortName, shape);
  if (standsFor(findGlobalType(name), className)) ZELTypeRepository::removeGlobalType(name.c_str());
}

}  // namespace

void zeloAddClassType(char const* className) {
  // A name that leaves its class no name of its own has no names for the types either.
  if (namesNoClass(className)) return;
  ZELNameID const objectClass = className;
  if (ZELTypeRepository::getType(objectClass)) return;

  auto const [packageName, shortName] = splitQualifiedName(className);
  ZELPackage* const package = packageName.isNULL() ? nullptr : ZELPackage::getPackage(packageName);
  // Without a package to hold them, the types are global under the short name.
  if (!package && standsFor(findGlobalType(withSuffix(shortName, kShapes[0])), objectClass)) return;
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
  if (className.isNULL()) return;
  for (Shape const& shape : kShapes) {
    try {
      removeDataType(className, shape);
    } catch (std::exception const&) {
      // Out of memory. The type stays, and serves the next class of that name just as well.
    }
  }
}

}  // namespace zelo
