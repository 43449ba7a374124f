#pragma once

// A class's place in the inheritance graph, and where each ancestor's data lies in an instance.
//
// Ancestors are kept as pointers, since a class outlives its subclasses. Each appears once, with
// the number of paths that lead to it, so that nothing has to walk the graph itself.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <zelo/core/name_id.hpp>

namespace zelo {

class ZELClassI;

namespace detail {
/// Only ancestry.cpp changes it.
extern std::uint64_t ancestryChanges;
}  // namespace detail

/// Moves whenever any class gains an ancestor. A class only ever gains ancestors, so while this
/// stands, whether a class has an ancestor of a given name is as it was.
inline std::uint64_t ancestryChanges() { return detail::ancestryChanges; }

struct AncestorInfo {
  static constexpr int kNone = -1;

  /// Which of an instance's data blocks holds the ancestor's data; kNone for no ancestor.
  int blockIndex = kNone;
  /// Where in that block, in bytes.
  int blockOffset = 0;
  /// Its place among the direct superclasses, or kNone.
  int directIndex = kNone;
};

struct Ancestor {
  ZELClassI* cls;
  ZELNameID name;
  AncestorInfo info;
  bool noOwnData;       ///< Its data lies in the block of a subclass.
  bool inherits;        ///< Its members are inherited.
  std::uint32_t paths;  ///< How many ways lead to it: it counts an instance once for each.
};

class Ancestry {
 public:
  /// A class without superclasses.
  Ancestry(ZELClassI* cls, ZELNameID const& name);

  /// The class itself, then its ancestors: depth first, in the order of their declaration.
  std::vector<Ancestor> const& hierarchy() const { return hierarchy_; }
  std::vector<ZELClassI*> const& directSuperclasses() const { return directSuperclasses_; }
  /// The owner of each data block of an instance, beginning with the class itself.
  std::vector<ZELClassI*> const& instanceDataClasses() const { return instanceDataClasses_; }

  /// The class itself or its ancestor of that name; else null.
  Ancestor const* find(ZELNameID const& name) const {
    for (Ancestor const& ancestor : hierarchy_) {
      if (ancestor.name == name) return &ancestor;
    }
    return nullptr;
  }

  bool isDirectSuperclass(ZELNameID const& name) const {
    Ancestor const* const known = find(name);
    return known && known->info.directIndex != AncestorInfo::kNone;
  }

  /// Enters a direct superclass and then its ancestors. False, with nothing changed, if it is a
  /// direct superclass already.
  bool addSuperclass(ZELClassI& superclass, bool noOwnData, int dataOffset, bool inherits);

 private:
  /// The entry of `ancestor.name`, which is made from `ancestor` if need be.
  Ancestor& addToHierarchy(Ancestor ancestor);

  std::vector<Ancestor> hierarchy_;
  std::vector<ZELClassI*> directSuperclasses_;
  std::vector<ZELClassI*> instanceDataClasses_;
};

}  // namespace zelo
