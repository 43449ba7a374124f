#include <zelo/core/context.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/types/errors.hpp>
#include <zelo/types/repository.hpp>
#include <zelo/types/upcalls.hpp>

namespace zelo {
namespace {

struct Repository {
  /// The parent of the meta.type objects of the global types, which keeps them alive.
  ZELInterface& typeList() {
    if (!list) list = createGlobalTypeList();
    return *list;
  }

  ZELInterfacePtr list;
  NameIDHashMap<ZELInterface*> types{51};
  NamePairHashMap<ZELTypeConversion*> conversions{5003};
};

Repository& repository() {
  getSystemContext();
  static auto& instance = *new Repository;
  return instance;
}

}  // namespace

ZELInterfacePtr ZELTypeRepository::getType(ZELNameID const& name) {
  ZELNameID const packageName = extractPackageName(name.c_str());
  if (packageName.isNULL()) return repository().types.lookup(name);
  ZELPackage* const package = ZELPackage::getPackage(packageName);
  return package ? package->getType(name) : ZELInterfacePtr();
}

void ZELTypeRepository::addGlobalType(ZELDataType* type) {
  ZELNameID const name = type->getName();
  ZELInterface& list = repository().typeList();
  auto& types = repository().types;
  if (types.lookup(name)) raise(TypeRedefinedMsgException(name));

  // All that can fail comes before the type changes hands.
  ZELInterface*& entry = types.findOrInsert(name);
  ScopeExit undo([&] { types.erase(name); });
  ZELInterfacePtr const object = createTypeObject(type);
  undo.dismiss();
  linkTypeObject(list, object);
  entry = object;
}

void ZELTypeRepository::removeGlobalType(ZELNameID const& name) {
  if (ZELInterfacePtr const object = repository().types.erase(name)) {
    unlinkTypeObject(repository().typeList(), object);
  }
}

ZELIterator ZELTypeRepository::getGlobalTypes() { return childrenOf(&repository().typeList()); }

void ZELTypeRepository::addConversion(ZELNameID const& representation, ZELNameID const& type,
                                      ZELTypeConversion* conversion) {
  repository().conversions.put({representation, type}, conversion);
}

ZELTypeConversion* ZELTypeRepository::getConversion(ZELNameID const& representation,
                                                    ZELNameID const& type) {
  return repository().conversions.lookup({representation, type});
}

void ZELTypeRepository::removeConversion(ZELNameID const& representation, ZELNameID const& type) {
  repository().conversions.erase({representation, type});
}

ZELTypeConversion* hostConversionOf(ZELNameID const& type) {
  return ZELTypeRepository::getConversion(knownName<"any">(), type);
}

ZELTypeConversion* hostConversionOf(ZELDataTypePtr const& type) {
  return hostConversionOf(type.getID());
}

ZELDataTypePtr::ZELDataTypePtr(ZELNameID const& name)
    : ZELDataTypePtr(ZELTypeRepository::getType(name)) {}

}  // namespace zelo
