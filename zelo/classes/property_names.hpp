#pragma once

#include <vector>

#include <zelo/core/name_id.hpp>

namespace zelo {

/// The property names of a class in order, for the classes that let a name be abbreviated or
/// spelt in any case.
class SortedPropertyNames {
 public:
  struct Match {
    ZELNameID name;  ///< Null if no name matches, or several do.
    bool ambiguous = false;
  };

  SortedPropertyNames() = default;
  SortedPropertyNames(std::vector<ZELNameID> names, bool caseInsensitive);

  /// A name that the order cannot tell from the one before it, or null.
  ZELNameID const* findDuplicate() const;

  /// The name that `text` spells out; failing that, with `truncationAllowed`, the only one that
  /// begins with `text`.
  Match search(char const* text, bool truncationAllowed) const;

  /// The names that begin with `prefix`, and those with which it begins. None for an empty prefix.
  std::vector<ZELNameID> withPrefix(char const* prefix) const;

 private:
  /// Compares at most `count` characters, in the order of the names.
  int compare(char const* a, char const* b, std::size_t count = PTRDIFF_MAX) const;

  std::vector<ZELNameID> names_;
  bool caseInsensitive_ = false;
};

}  // namespace zelo
