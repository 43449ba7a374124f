#include <algorithm>
#include <utility>

#include <zelo/classes/ancestry.hpp>
#include <zelo/classes/class_object.hpp>

namespace zelo {
namespace {

// Each diamond doubles the paths to what lies above it. The instance counts that they are added to
// must not wrap around.
constexpr std::uint32_t kMaxPaths = 1U << 20;

}  // namespace

std::uint64_t detail::ancestryChanges = 1;

Ancestry::Ancestry(ZELClassI* cls, ZELNameID const& name) {
  addToHierarchy(
      {.cls = cls, .name = name, .info = {}, .noOwnData = false, .inherits = true, .paths = 1});
}

bool Ancestry::addSuperclass(ZELClassI& superclass, bool noOwnData, int dataOffset, bool inherits) {
  if (isDirectSuperclass(superclass.getName())) return false;

  // Nothing can fail after this, so no ancestor is ever entered without the class that keeps it.
  ++detail::ancestryChanges;
  Ancestry const& theirs = superclass.ancestry();
  hierarchy_.reserve(hierarchy_.size() + theirs.hierarchy_.size());
  instanceDataClasses_.reserve(instanceDataClasses_.size() + theirs.hierarchy_.size());
  directSuperclasses_.push_back(&superclass);

  Ancestor& direct = addToHierarchy({.cls = &superclass,
                                     .name = superclass.getName(),
                                     .info = {.blockIndex = 0, .blockOffset = dataOffset},
                                     .noOwnData = noOwnData,
                                     .inherits = inherits,
                                     .paths = 1});
  direct.info.directIndex = static_cast<int>(directSuperclasses_.size()) - 1;

  for (std::size_t i = 1; i < theirs.hierarchy_.size(); ++i) {
    Ancestor ancestor = theirs.hierarchy_[i];
    if (ancestor.noOwnData) {
      // It stays with the class whose block it shares, and that one has been entered before it.
      ZELClassI const* const owner = theirs.instanceDataClasses_[ancestor.info.blockIndex];
      ancestor.info.blockIndex = find(owner->getName())->info.blockIndex;
    }
    ancestor.info.directIndex = AncestorInfo::kNone;
    addToHierarchy(std::move(ancestor));
  }
  return true;
}

Ancestor& Ancestry::addToHierarchy(Ancestor ancestor) {
  auto const known = std::ranges::find(hierarchy_, ancestor.cls, &Ancestor::cls);
  if (known != hierarchy_.end()) {
    known->paths = std::min(known->paths + ancestor.paths, kMaxPaths);
    return *known;
  }
  if (!ancestor.noOwnData) {
    ancestor.info.blockIndex = static_cast<int>(instanceDataClasses_.size());
    instanceDataClasses_.push_back(ancestor.cls);
  }
  return hierarchy_.emplace_back(std::move(ancestor));
}

}  // namespace zelo
