#pragma once

// The methods of a class, or the functions of a package, by name and by who may call them.
//
// Definitions of one name that differ in their signatures stand side by side in an entry's lists.
// A class enters its own methods first and then those of its ancestors, so an inherited definition
// usually finds that it has been overridden already, and enters no list.

#include <cstddef>
#include <memory>
#include <vector>

#include <zelo/classes/member.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// Methods of one name. Each has an info and a signature.
class ZELMethodListI final : public ZELMethodList {
 public:
  ZELIterator getMethods() const override;

  auto begin() const { return methods_.begin(); }
  auto end() const { return methods_.end(); }
  bool empty() const { return methods_.empty(); }
  std::size_t size() const { return methods_.size(); }
  /// The info of the first method; null if there is none.
  ZELMethodInfo* firstInfo() const;
  bool contains(ZELInterface const* method) const;

  /// A method of a class takes the place of the first one that it overrides; else it is appended.
  void addMethod(MethodMember const& method);
  /// The last method takes the place of the one that is removed.
  void removeMethod(ZELMethodInfo const* info);

 private:
  std::vector<MethodMember> methods_;
};

/// What a table knows of one name.
class MethodEntry {
 public:
  /// The definitions of the table's owner itself.
  ZELMethodListI const& localMethods() const { return localMethods_; }
  /// What anybody, a subclass, and the owner itself may call.
  ZELMethodListI const& publicAccessMethods() const { return publicAccessMethods_; }
  ZELMethodListI const& protectedAccessMethods() const { return protectedAccessMethods_; }
  ZELMethodListI const& privateAccessMethods() const { return privateAccessMethods_; }
  std::size_t privateAccessCount() const { return privateAccessMethods_.size(); }

  /// The public method that took effect last, or null.
  MethodMember const* publicMethod() const { return publicMethod_.info ? &publicMethod_ : nullptr; }

  // These six speak of every definition that was met, also of those that entered no list.

  /// All come from class-definition files or package folders, and so have untyped signatures.
  bool allFromDefinitionFiles() const { return allFromDefinitionFiles_; }
  /// Some do. Where none does, a caller need not ask each method what it is.
  bool anyFromDefinitionFiles() const { return anyFromDefinitionFiles_; }
  bool allPublic() const { return !hasOwnPrivate_ && !hasInheritedPrivate_ && !hasProtected_; }
  bool hasOwnPrivate() const { return hasOwnPrivate_; }
  bool hasInheritedPrivate() const { return hasInheritedPrivate_; }
  bool hasProtected() const { return hasProtected_; }

  /// Whether any of the four lists holds the meta.method `method`.
  bool lists(ZELInterface const* method) const;
  bool empty() const { return localMethods_.empty() && privateAccessMethods_.empty(); }

  /// Raises VELKOR:class:methodOverrideAccess and VELKOR:class:methodOverrideSealed.
  void addMethod(MethodMember const& method, bool definedHere);
  void removeMethod(ZELMethodInfo const* info);

  /// Once all definitions are in: raises VELKOR:class:methodAmbiguous for a conflict that no later
  /// definition has settled, and answers whether a method in force is abstract.
  bool checkDefinitions(ZELNameID const& className) const;

 private:
  enum class Precedence { New, Existing, Conflict };

  /// How `method` stands to the definitions that are in force. Raises for an illegal override.
  Precedence checkOverride(MethodMember const& method) const;
  void enterByAccess(MethodMember const& method, bool definedHere);
  void noteDefinition(MethodMember const& method, bool definedHere);

  ZELMethodListI localMethods_;
  ZELMethodListI publicAccessMethods_;
  ZELMethodListI protectedAccessMethods_;
  ZELMethodListI privateAccessMethods_;
  std::vector<MethodMember> conflictingMethods_;
  MethodMember publicMethod_;
  bool allFromDefinitionFiles_ = true;
  bool anyFromDefinitionFiles_ = false;
  bool hasOwnPrivate_ = false;
  bool hasInheritedPrivate_ = false;
  bool hasProtected_ = false;
};

class MethodTable {
 public:
  /// The entry of `name`, or an empty one. It is good until it is removed or the table is cleared.
  MethodEntry const& lookup(ZELNameID const& name) const;
  /// The entry of `name` for a caller that keeps it; null if there is none. It shows later changes,
  /// and outlasts the table, but its methods do not outlast their class or package.
  std::shared_ptr<MethodEntry const> share(ZELNameID const& name) const {
    return entries_.lookup(name);
  }
  /// Where the table keeps the entry of `name`, or null. The place holds that entry until the table
  /// is cleared; an entry is never replaced by another of its name, nor erased from a class's
  /// table.
  std::shared_ptr<MethodEntry> const* placeOf(ZELNameID const& name) const {
    return entries_.find(name);
  }

  /// Enters a definition of `name`; see MethodEntry::addMethod.
  void addMethod(ZELNameID const& name, MethodMember const& method, bool definedHere);
  /// Enters the meta.method of a package function.
  void addFunction(ZELInterfacePtr const& function);
  /// Takes a package function out, and its entry too if it was the last of its name.
  void removeFunction(ZELMethodInfo const* info);
  void clear() { entries_.clear(); }

  /// Whether the entry of its name lists the meta.method `method`.
  bool lists(ZELInterface const* method) const;

  /// Calls `visit(name, entry)` for each entry, in no set order.
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (auto const& [name, entry] : entries_) visit(name, std::as_const(*entry));
  }

 private:
  NameIDHashMap<std::shared_ptr<MethodEntry>> entries_{101};
};

}  // namespace zelo
