#pragma once

#include <zelo/dispatch/records/abstract_type.hpp>
#include <zelo/dispatch/records/function_table.hpp>
#include <zelo/dispatch/records/method_files.hpp>

namespace zelo {

/// Interned texts, which compare by address.
using FieldNames = std::vector<char const*>;

/// The names of the first `count` fields of a struct or an old-style object.
FieldNames internFieldNames(Mdispatcher const& dispatcher, qvArray const* array, int count);

/// A class that is nothing but a class folder. Its first object fixes its layout, that is its
/// fields and its parents, for as long as the record lives.
class MOOPSType final : public MAbstractType {
 public:
  static constexpr Kind kKind = Kind::OldStyle;

  MOOPSType(Mobject_system_impl& hook, int classID);

  void addMethodFile(int funcidx, char const* extension, char const* directory) override;
  bool methodDefined(int definingClassID, int funcidx) override;
  void forgetFoundMethodFiles() override;
  Mfh_VELKOR_fn* lookupMethodInType(int funcidx, std::uint32_t attributes,
                                    droLookupFailure* failure) override;
  void listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) override;
  std::vector<InheritedMethod> getInheritedMethods() const override;
  std::vector<int> getMethodIndexes() override;

  /// What the class's objects are stamped with; 0 until the layout is recorded.
  std::uint32_t layoutChecksum() const { return layoutChecksum_; }
  /// Fixes the layout as these fields and the present superclasses.
  void recordLayout(FieldNames names);
  /// Raises if a new object would differ from the recorded layout.
  void checkLayout(FieldNames const& names, std::vector<int> const& parents) const;
  /// Stamps `object` if its fields are those of the recorded layout.
  void stampObjectLayout(qvArray* object) const;

 private:
  FieldNames fieldNames_;
  std::uint32_t layoutChecksum_ = 0;
  FunctionTable<MethodFileRecord> methods_;
};

}  // namespace zelo
