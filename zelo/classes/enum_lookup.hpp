#pragma once

#include <cstddef>
#include <memory>

#include <zelo/classes/member.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Finds the member of an enumeration class that has a given value. Of several members with one
/// value it finds the first.
class EnumLookup {
 public:
  /// An empty lookup for the members of `owner`, which outlives it, of the kind that suits a class
  /// whose first member has `firstValue`: by identity for handles, by the number for objects that
  /// wrap one, and else by comparing objects.
  static std::unique_ptr<EnumLookup> create(ZELClass const& owner, bool isHandle,
                                            qvArray const* firstValue);

  virtual ~EnumLookup() = default;

  virtual void addValue(EnumMember const& member, ZELNameID const& name) = 0;
  /// The member that equals element `index` of `array`; the null name if there is none.
  virtual ZELNameID lookupName(qvArray const* array, std::size_t index) = 0;
};

}  // namespace zelo
