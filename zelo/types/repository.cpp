#include <zelo/core/context.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/qualified_name.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/types/errors.hpp>
#include <zelo/types/fundamental_types.hpp>
#include <zelo/types/repository.hpp>
#include <zelo/types/upcalls.hpp>

namespace zelo {

std::uint64_t detail::typeRepositoryChanges = 1;

namespace {

struct Repository {
  /// The parent of the meta.type objects of the global types, which keeps them alive.
  ZELInterface& typeList() {
    if (!list) list = createGlobalTypeList();
    return *list;
  }

  /// Each change of either table forgets what was found in them.
  void changed() {
    hostTypes.clear();
    ++detail::typeRepositoryChanges;
  }

  ZELInterfacePtr list;
  NameIDHashMap<ZELInterface*> types{51};
  NamePairHashMap<ZELTypeConversion*> conversions{5003};
  /// The registered global types that findHostType was asked for, by name.
  NameIDHashMap<KnownHostType> hostTypes{51};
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
  repository().changed();
}

void ZELTypeRepository::removeGlobalType(ZELNameID const& name) {
  ZELInterfacePtr const object = repository().types.erase(name);
  repository().changed();
  if (object) {
    unlinkTypeObject(repository().typeList(), object);
  }
}

ZELIterator ZELTypeRepository::getGlobalTypes() { return childrenOf(&repository().typeList()); }

void ZELTypeRepository::addConversion(ZELNameID const& representation, ZELNameID const& type,
                                      ZELTypeConversion* conversion) {
  repository().conversions.put({representation, type}, conversion);
  repository().changed();
}

ZELTypeConversion* ZELTypeRepository::getConversion(ZELNameID const& representation,
                                                    ZELNameID const& type) {
  return repository().conversions.lookup({representation, type});
}

void ZELTypeRepository::removeConversion(ZELNameID const& representation, ZELNameID const& type) {
  repository().conversions.erase({representation, type});
  repository().changed();
}

ZELTypeConversion* hostConversionOf(ZELNameID const& type) {
  KnownHostType const* const found = repository().hostTypes.find(type);
  if (found) return found->conversion;
  return ZELTypeRepository::getConversion(knownName<"any">(), type);
}

ZELTypeConversion* hostConversionOf(ZELDataTypePtr const& type) {
  return hostConversionOf(type.getID());
}

HostType findHostType(ZELNameID const& name) {
  auto& hostTypes = repository().hostTypes;
  if (KnownHostType const* const found = hostTypes.find(name)) return found->take();
  HostType resolved{ZELDataTypePtr(name), hostConversionOf(name)};
  resolved.data = resolved.type.get();
  // A name that is not yet a type stays out: the table must not keep a name that nothing else does.
  ZELInterfacePtr const& object = resolved.type.getInterface();
  if (object && object == repository().types.lookup(name)) {
    bool const holdsNumbers = dynamic_cast<NumberDataType const*>(resolved.data) != nullptr;
    hostTypes.put(name, {object, resolved.conversion, resolved.data, holdsNumbers});
  }
  return resolved;
}

KnownHostType const* rememberedHostType(ZELNameID const& name) {
  return repository().hostTypes.find(name);
}

ZELDataTypePtr::ZELDataTypePtr(ZELNameID const& name)
    : ZELDataTypePtr(ZELTypeRepository::getType(name)) {}

}  // namespace zelo
