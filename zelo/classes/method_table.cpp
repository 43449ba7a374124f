#include <algorithm>
#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/default_methods.hpp>
#include <zelo/classes/method_table.hpp>
#include <zelo/core/markers.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {
namespace {

bool haveEqualSignatures(ZELMethodInfo const& a, ZELMethodInfo const& b) {
  ZELMethodSignature const* const signature = a.getMethodSignature();
  return signature && signature->isEqual(b.getMethodSignature());
}

/// Whether `winner` takes the place of `loser`, rather than being an overload of it.
bool replaces(ZELMethodInfo const& winner, ZELMethodInfo const& loser) {
  return winner.doesMethodOverrideAllSignatures() || haveEqualSignatures(winner, loser);
}

bool isDefinedInSubclassOf(MethodMember const& a, MethodMember const& b) {
  return isKnownSubclass(*a.definingClass, b.definingClass->getName());
}

/// Which of two definitions overrides the other; null if neither has a claim to.
MethodMember const* findWinner(MethodMember const& added, MethodMember const& existing) {
  if (isDefinedInSubclassOf(added, existing)) return &added;
  if (isDefinedInSubclassOf(existing, added)) return &existing;
  if (added.info->isSealed()) return &added;
  if (existing.info->isSealed() || added.info->isAbstract()) return &existing;
  if (existing.info->isAbstract()) return &added;
  return nullptr;
}

void checkMayOverride(MethodMember const& winner, MethodMember const& loser) {
  MemberAccess const access = loser.info->getMemberAccess();
  if (access == MemberAccess::Private) return;

  char const* const name = winner.info->getName();
  ZELNameID const& cls = winner.definingClass->getName();
  ZELNameID const& superclass = loser.definingClass->getName();
  if (access != winner.info->getMemberAccess() && !isMarked<PlaceholderMethodInfo>(loser.info)) {
    raise(MethodOverrideAccessMsgException(name, cls, superclass));
  }
  if (loser.info->isSealed()) raise(MethodOverrideSealedMsgException(name, cls, superclass));
}

}  // namespace

// ---- ZELMethodListI ----

ZELIterator ZELMethodListI::getMethods() const {
  std::vector<ZELInterfacePtr> objects;
  objects.reserve(methods_.size());
  for (MethodMember const& method : methods_) objects.push_back(method.object);
  return enumerate(std::move(objects));
}

ZELMethodInfo* ZELMethodListI::firstInfo() const {
  return !empty() && methods_.front().isAlive() ? methods_.front().info : nullptr;
}

bool ZELMethodListI::contains(ZELInterface const* method) const {
  return std::ranges::any_of(methods_,
                             [&](MethodMember const& listed) { return listed.object == method; });
}

void ZELMethodListI::addMethod(MethodMember const& method) {
  if (!method.info->getMethodSignature()) return;
  if (method.definingClass) {
    for (MethodMember& listed : methods_) {
      if (replaces(*method.info, *listed.info)) {
        listed = method;
        return;
      }
    }
  }
  methods_.push_back(method);
}

void ZELMethodListI::removeMethod(ZELMethodInfo const* info) {
  auto const found = std::ranges::find(methods_, info, &MethodMember::info);
  if (found == methods_.end()) return;
  std::swap(*found, methods_.back());
  methods_.pop_back();
}

// ---- MethodEntry ----

bool MethodEntry::lists(ZELInterface const* method) const {
  return localMethods_.contains(method) || publicAccessMethods_.contains(method) ||
         protectedAccessMethods_.contains(method) || privateAccessMethods_.contains(method);
}

void MethodEntry::addMethod(MethodMember const& method, bool definedHere) {
  Precedence const precedence = method.definingClass ? checkOverride(method) : Precedence::New;
  if (precedence == Precedence::New) enterByAccess(method, definedHere);
  // A definition that comes later may yet settle the conflict.
  if (precedence == Precedence::Conflict) conflictingMethods_.push_back(method);
  noteDefinition(method, definedHere);
}

void MethodEntry::enterByAccess(MethodMember const& method, bool definedHere) {
  if (definedHere) localMethods_.addMethod(method);
  switch (method.info->getMemberAccess()) {
    case MemberAccess::Public:
      publicAccessMethods_.addMethod(method);
      if (method.info->getMethodSignature()) publicMethod_ = method;
      [[fallthrough]];
    case MemberAccess::Protected:
      protectedAccessMethods_.addMethod(method);
      privateAccessMethods_.addMethod(method);
      break;
    case MemberAccess::Private:
      if (definedHere) privateAccessMethods_.addMethod(method);
      break;
    case MemberAccess::None:
      break;
  }
}

void MethodEntry::noteDefinition(MethodMember const& method, bool definedHere) {
  if (allFromDefinitionFiles_ || !anyFromDefinitionFiles_) {
    bool const fromFile =
        method.definingClass ? isMMethodInfo(method.info) : isMPackageFunctionInfo(method.info);
    allFromDefinitionFiles_ = allFromDefinitionFiles_ && fromFile;
    anyFromDefinitionFiles_ = anyFromDefinitionFiles_ || fromFile;
  }
  MemberAccess const access = method.info->getMemberAccess();
  if (access == MemberAccess::Protected) hasProtected_ = true;
  if (access == MemberAccess::Private) (definedHere ? hasOwnPrivate_ : hasInheritedPrivate_) = true;
}

void MethodEntry::removeMethod(ZELMethodInfo const* info) {
  for (ZELMethodListI* const list :
       {&localMethods_, &publicAccessMethods_, &protectedAccessMethods_, &privateAccessMethods_}) {
    list->removeMethod(info);
  }
  if (publicMethod_.info == info) {
    publicMethod_ = publicAccessMethods_.empty() ? MethodMember{} : publicAccessMethods_.end()[-1];
  }
}

MethodEntry::Precedence MethodEntry::checkOverride(MethodMember const& method) const {
  // Overloads do not end the search; the last of them that says anything has the word.
  Precedence precedence = Precedence::New;
  for (MethodMember const& existing : privateAccessMethods_) {
    if (MethodMember const* const winner = findWinner(method, existing)) {
      MethodMember const& loser = winner == &method ? existing : method;
      if (replaces(*winner->info, *loser.info)) {
        checkMayOverride(*winner, loser);
        return winner == &method ? Precedence::New : Precedence::Existing;
      }
      if (winner == &existing && isDefinedInSubclassOf(existing, method)) {
        precedence = Precedence::Existing;
      }
    } else if (isMarked<InheritedMethodInfo>(method.info)) {
      precedence = Precedence::Existing;
    } else if (isMarked<InheritedMethodInfo>(existing.info)) {
      precedence = Precedence::New;
    } else {
      precedence = Precedence::Conflict;
      if (replaces(*method.info, *existing.info) && replaces(*existing.info, *method.info)) break;
    }
  }
  return precedence;
}

bool MethodEntry::checkDefinitions(ZELNameID const& className) const {
  for (MethodMember const& method : conflictingMethods_) {
    if (checkOverride(method) == Precedence::Conflict) {
      raise(MethodAmbiguousMsgException(method.info->getName(), className));
    }
  }
  return std::ranges::any_of(protectedAccessMethods_,
                             [](MethodMember const& method) { return method.info->isAbstract(); });
}

// ---- MethodTable ----

MethodEntry const& MethodTable::lookup(ZELNameID const& name) const {
  if (auto const* const entry = entries_.find(name)) return **entry;
  static MethodEntry const& none = *new MethodEntry;
  return none;
}

void MethodTable::addMethod(ZELNameID const& name, MethodMember const& method, bool definedHere) {
  if (!entries_.find(name)) entries_.put(name, std::make_shared<MethodEntry>());
  entries_.lookup(name)->addMethod(method, definedHere);
}

void MethodTable::addFunction(ZELInterfacePtr const& function) {
  if (ZELMethodInfo* const info = zeliToMethod(function)) {
    addMethod(info->getName(), {.object = function, .info = info}, /*definedHere=*/true);
  }
}

void MethodTable::removeFunction(ZELMethodInfo const* info) {
  ZELNameID const name(info->getName());
  std::shared_ptr<MethodEntry> const entry = entries_.lookup(name);
  if (!entry) return;
  entry->removeMethod(info);
  if (entry->empty()) entries_.erase(name);
}

bool MethodTable::lists(ZELInterface const* method) const {
  ZELMethodInfo const* const info = zeliToMethod(method);
  return info && lookup(info->getName()).lists(method);
}

}  // namespace zelo
