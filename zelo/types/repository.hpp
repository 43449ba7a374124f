#pragma once

#include <cstdint>

#include <zelo/core/iterator.hpp>
#include <zelo/core/type_capabilities.hpp>

namespace zelo {

/// The data types by name, and the converters by representation and type name.
///
/// The representations are "any" (host arrays), "string" (C strings) and
/// JavaTypeConversion::javaTypeName. A type's name is what ZELDataTypePtr::getID answers.
class ZELO_API ZELTypeRepository {
 public:
  ZELTypeRepository() = delete;

  /// The meta.type object of the type, or null. A dotted name is asked of its package, which is
  /// loaded if need be.
  static ZELInterfacePtr getType(ZELNameID const& name);
  /// Registers `type` under its name and takes it over. If that raises, as with
  /// VELKOR:class:TypeRedefined, the type stays the caller's.
  static void addGlobalType(ZELDataType* type);
  /// Unregisters the type, if there is one. It is deleted with its last ZELDataTypePtr.
  static void removeGlobalType(ZELNameID const& name);
  /// The meta.type objects of the global types, in the order of their registration.
  static ZELIterator getGlobalTypes();

  /// Enters `conversion` in place of any other. A converter always stays its owner's.
  static void addConversion(ZELNameID const& representation, ZELNameID const& type,
                            ZELTypeConversion* conversion);
  /// Null if there is none.
  static ZELTypeConversion* getConversion(ZELNameID const& representation, ZELNameID const& type);
  static void removeConversion(ZELNameID const& representation, ZELNameID const& type);
};

/// The converter between host arrays and the type, or null.
ZELTypeConversion* hostConversionOf(ZELNameID const& type);
ZELTypeConversion* hostConversionOf(ZELDataTypePtr const& type);

/// A data type together with its converter between host arrays and its values.
struct HostType {
  ZELDataTypePtr type;
  ZELTypeConversion* conversion = nullptr;
  /// What `type` points to, found once: each use of `type` would find it from its meta-object
  /// again. Good for as long as `type` is held.
  ZELDataType* data = nullptr;
};

/// The same as ZELDataTypePtr(name) and hostConversionOf(name), in that order; either may be null.
/// Calls repeat often, so a global type's answer is kept until the repository changes.
HostType findHostType(ZELNameID const& name);

/// What findHostType keeps of a global type's name, as bare pointers. All three stay good while
/// typeRepositoryChanges() stands: the type list keeps the meta-object alive, the meta-object its
/// type, and a converter's owner takes it out of the table before it goes.
struct KnownHostType {
  ZELInterface* typeObject = nullptr;
  ZELTypeConversion* conversion = nullptr;
  ZELDataType* data = nullptr;
  /// Whether the type is a NumberDataType, whose values hold nothing.
  bool holdsNumbers = false;

  /// The answer of findHostType, with its own reference to the type.
  HostType take() const { return {ZELInterfacePtr(typeObject), conversion, data}; }
  /// The same for the conversion of one value that is let go of by its type, if at all: without
  /// the reference where the values are numbers. `data` is then good while the repository stands.
  HostType takeForValue() const { return holdsNumbers ? HostType{{}, conversion, data} : take(); }
};

/// What findHostType keeps of `name`, or null. Only looks; finds nothing that it was not asked for.
KnownHostType const* rememberedHostType(ZELNameID const& name);

namespace detail {
/// Only repository.cpp changes it.
extern std::uint64_t typeRepositoryChanges;
}  // namespace detail

/// Moves with each change of the types or of the converters, when all that findHostType keeps is
/// forgotten. Reading it needs no context.
inline std::uint64_t typeRepositoryChanges() { return detail::typeRepositoryChanges; }

}  // namespace zelo
