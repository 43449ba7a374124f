#pragma once

// What the display and gxsetget have in common: which properties a client is shown, and their
// values as the host sees them.

#include <string>
#include <unordered_map>
#include <vector>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/visitor.hpp>

namespace zelo {

/// Whether `client` is shown the meta.property `property` of an object of the class `className`,
/// among those that it may read, or write. Access is tested against the class that defines it.
bool isPropertyReadableByClient(ZELClient const* client, ZELNameID const& className,
                                ZELInterface* property);
bool isPropertySettableByClient(ZELClient const* client, ZELNameID const& className,
                                ZELInterface* property);

/// Collects the meta.property objects that a rule accepts. Of several with one name, since the
/// names become the fields of a struct, it takes the one that the name means to the client, and
/// none where the rule does not accept that one. No user code may run while it lives.
class InterfacePropVisitor : private ZELVisitor<ZELInterface*> {
 public:
  using Rule = bool (*)(ZELClient const*, ZELNameID const&, ZELInterface*);

  /// Begins with the properties of `cls` and its ancestors that are not abstract, or with all of
  /// them `withAbstract`: each element of a heterogeneous array defines those of the array's class.
  InterfacePropVisitor(Rule accepts, ZELClient const* client, ZELClass& cls, bool withAbstract);

  InterfacePropVisitor& visitDynamicProperties(ZELInterface const& object);

  std::vector<ZELInterfacePtr> take();

 private:
  bool visit(ZELInterface* property) override;
  /// `object` is the one whose dynamic property `property` is.
  bool offer(ZELInterface* property, ZELInterface const* object);

  Rule accepts_;
  ZELClient const* client_;
  bool withAbstract_;
  ZELClass& cls_;
  ZELNameID className_;
  /// Null in the place of a name that lists none.
  std::vector<ZELInterfacePtr> properties_;
  /// The place of each name in properties_.
  std::unordered_map<std::string, std::size_t> names_;
};

struct GetVisitor : InterfacePropVisitor {
  GetVisitor(ZELClient const* client, ZELClass& cls, bool withAbstract = false)
      : InterfacePropVisitor(isPropertyReadableByClient, client, cls, withAbstract) {}
};

struct SetVisitor : InterfacePropVisitor {
  SetVisitor(ZELClient const* client, ZELClass& cls)
      : InterfacePropVisitor(isPropertySettableByClient, client, cls, false) {}
};

/// A display shows what the public may read, whoever asks for it.
struct DisplayVisitor : GetVisitor {
  explicit DisplayVisitor(ZELClass& cls, bool withAbstract = false);
};

/// The name of a meta.property; empty once it has been deleted.
char const* nameOfProperty(ZELInterface const* property);

/// The type of a meta.property, never null. Raises VELKOR:class:MissingType.
ZELDataTypePtr requireDataType(ZELInterface const* property);

/// `value`, of the type of `property`, as a new array that is not null.
/// Raises VELKOR:class:MissingType for a type that the host has no form for.
QvArrayHolder toHostArray(ZELValue value, ZELDataTypePtr const& type, ZELInterface const* property);

/// Reads `property` without an access test, through its get method and with its events.
QvArrayHolder readPropertyAsArray(ZELInterface* object, ZELInterface* property);

/// A new `rows`-by-1 struct array with an empty field for each of `properties`.
QvArrayHolder createPropertyStruct(std::size_t rows,
                                   std::vector<ZELInterfacePtr> const& properties);

/// Calls the language's `disp` as the running function would.
void callDisp(qvArray const* value);

}  // namespace zelo
