// How a class gets from its class info to its superclasses and its tables.
//
// Every step may come back here: a class info asks about the class that it is populating, a
// superclass names its own subclass, a default value makes an instance. Such a call finds
// finalisation under way, returns at once, and sees the class as far as it has been built.

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <vector>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/default_methods.hpp>
#include <zelo/classes/generic/generic_class.hpp>
#include <zelo/classes/property_initializers.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/scope.hpp>

namespace zelo {

void ZELClassI::continueFinalization() {
  if (!finalizeStarted_) {
    finalizeStarted_ = true;
    ScopedValue const locked(beingBuilt_, true);
    runFinalizationSteps();
    finalized_ = true;
  }
  if (finalized_) {
    staticPropertiesInitialized_ = true;
    ScopedValue const pin(pins_, pins_ + 1);
    initStaticProperties(*this);
  }
}

void ZELClassI::runFinalizationSteps() {
  resolveCustomMetaClass();
  createMemberLists();
  classInfo_->populateClass(this, client());
  addDefaultMethods();
  addImplicitHandleSuperclass();
  copyAttributes();
  fillMemberTables();
  chooseInstanceFactory();
  dispatcherInfo_.registerWith(droGetObjectSystem());
  createEnumLookup();
}

void ZELClassI::prepareBootstrapClass() {
  finalizeStarted_ = true;
  createMemberLists();
  chooseInstanceFactory();
}

void ZELClassI::completeBootstrapClass() {
  classInfo_->populateClass(this, client());
  addImplicitHandleSuperclass();
  addDefaultMethods();
  copyAttributes();
  fillMemberTables();
  dispatcherInfo_.registerWith(droGetObjectSystem());
  finalized_ = true;
}

void ZELClassI::rebuildMemberTables() {
  finalizeClass();
  // Properties that were added since need places in the objects that are made from now on.
  if (auto* const generic = dynamic_cast<ZELGenericClassI*>(classInfo_.get())) {
    generic->layOutAddedProperties(*this);
    chooseInstanceFactory();
  }
  // Counted before the refill, which may fail: whatever was kept by the old tables is gone.
  ++memberTableGeneration_;
  tables_.clear();
  fillMemberTables();
  createEnumLookup();
}

ZELClassI* ZELClassI::checkClass(bool rethrow) {
  if (staticPropertiesInitialized_) return this;
  if (rethrow) {
    finalizeOrDiscard();
    return this;
  }
  LanguageCallGuard const contexts;
  try {
    finalizeOrDiscard();
    return this;
  } catch (std::exception const&) {
    return nullptr;
  }
}

void ZELClassI::finalizeOrDiscard() {
  try {
    finalizeClass();
  } catch (std::exception const&) {
    discard();
    throw;
  }
}

// ---- Superclasses ----

void ZELClassI::addSuperclass(ZELNameID const& name, bool noOwnData, int dataOffset, bool inherit) {
  if (name == getName()) raise(RecursiveDefinitionMsgException(name));
  ZELClassI* const superclass = lookupClassByName(name, true);
  if (!superclass) raise(InvalidSuperclassMsgException(name));

  superclass->finalizeOrDiscard();
  if (superclass->hasFailedBefore()) raise(InvalidSuperclassMsgException(name));
  // The second test is for a class that is given a superclass after it has got subclasses.
  if (!superclass->finalized_ || superclass->ancestry_.find(getName())) {
    raise(RecursiveSuperclassMsgException(getName(), getName()));
  }
  if (superclass->isSealed()) raise(SealedClassMsgException(name));
  if (superclass->isEnumeration()) {
    raiseMessageError("VELKOR:class:SubclassOfEnum", Message::ERR_ZELO_SUBCLASS_OF_ENUM,
                      superclass->getName());
  }

  linkSuperclass(*superclass, noOwnData, dataOffset, inherit);
  inheritCustomMetaClass(*superclass);
}

void ZELClassI::linkSuperclass(ZELClassI& superclass, bool noOwnData, int dataOffset,
                               bool inherit) {
  if (ancestry_.isDirectSuperclass(superclass.getName())) return;
  checkAncestryCanChange();

  std::size_t const dataClasses = ancestry_.instanceDataClasses().size();
  superclassModules_.reserve(superclassModules_.size() + 1);
  superclass.subclasses_.push_back(this);
  ScopeExit unlink([&] { superclass.subclasses_.pop_back(); });
  if (!ancestry_.addSuperclass(superclass, noOwnData, dataOffset, inherit)) return;
  unlink.dismiss();
  // The objects that are made from now on need a word for each class with data.
  if (instanceFactory_ && ancestry_.instanceDataClasses().size() != dataClasses) {
    chooseInstanceFactory();
  }

  ZELModule* const module = superclass.classInfo_->getModule();
  if (module && module != classInfo_->getModule()) {
    module->lock();
    superclassModules_.push_back(module);
  }
}

// An object has a data word for each class with data that its class had when it was made, and was
// counted, and locked modules, for each ancestor that its class had when its data were made. Its
// end, its copies, the walks over its values, the save and the display all read it by the class's
// ancestry as it is, so that ancestry may change only while no such object lives, nor one whose
// data are being made. Subclasses keep the ancestry that they took, and their objects with it. The
// classes of the meta package gain their superclasses after their first objects, before any code
// can see one.
void ZELClassI::checkAncestryCanChange() const {
  if (finalized_ && (ownInstanceCount_ > 0 || instancesBeingLaidOut_ > 0)) {
    raise(ParentChangeMsgException(getName()));
  }
}

void ZELClassI::addImplicitHandleSuperclass() {
  ZELNameID const& handle = knownName<"handle">();
  if (classInfo_->isHandle() && !ancestry_.find(handle)) addSuperclass(handle, /*noOwnData=*/true);
}

// ---- Custom meta-classes ----

void ZELClassI::resolveCustomMetaClass() {
  if (!usesCustomMetaClass_ || customMetaClass_) return;
  if (auto const* const user = dynamic_cast<ZELUseCustomMetaData const*>(classInfo_.get())) {
    customMetaClassName_ = user->getMetaClassClassID();
  }
  ZELClassI* const metaClass = lookupClassByName(customMetaClassName_, true);
  if (!metaClass) raiseUndefinedCustomMetaClass(customMetaClassName_);

  metaClass->finalizeClass();
  if (metaClass->hasFailedBefore()) raiseUndefinedCustomMetaClass(customMetaClassName_);
  customMetaClassInfo_ = dynamic_cast<ZELCustomMetaClass*>(metaClass->getClassInfo());
  customMetaClass_ = metaClass;
  ++metaClass->lockCount_;
}

void ZELClassI::inheritCustomMetaClass(ZELClassI const& superclass) {
  if (!superclass.usesCustomMetaClass_) return;
  if (!usesCustomMetaClass_) {
    usesCustomMetaClass_ = true;
    customMetaClassName_ = superclass.customMetaClassName_;
    resolveCustomMetaClass();
  } else if (customMetaClassName_ != superclass.customMetaClassName_) {
    raiseMessageError("VELKOR:class:MultipleCustomMetaClasses",
                      Message::ERR_ZELO_MULTIPLE_CUSTOM_META_CLASS, getName(),
                      superclass.getName());
  }
}

// ---- The other steps ----

void ZELClassI::addDefaultMethods() {
  addBuiltinStaticMethods(*this);
  addStandardInheritedMethods(*this);
  if (classInfo_->isEnumeration()) addEnumerationCharConversion(*this);
}

void ZELClassI::copyAttributes() {
  propertiesCaseInsensitive_ = classInfo_->arePropertiesCaseInsensitive();
  propertyTruncationAllowed_ = classInfo_->isPropertyTruncationAllowed();
  childrenSaved_ = classInfo_->areChildrenSaved() &&
                   std::ranges::all_of(ancestry_.directSuperclasses(), &ZELClassI::childrenSaved_);
}

void ZELClassI::fillMemberTables() {
  if (customMetaClassInfo_) customMetaClassInfo_->validateClass(this);
  tables_.fill(*this);
}

void ZELClassI::chooseInstanceFactory() {
  std::vector<ZELClassI*> const& owners = ancestry_.instanceDataClasses();
  instanceFactory_ =
      selectInstanceFactory(classInfo_->getConnectivity(), owners.size(), classInfo_->isHandle());
  // One allocation for the object and its data, where only a generic class has data.
  auto const* const generic =
      owners.size() == 1 ? dynamic_cast<ZELGenericClassI const*>(owners.front()->classInfo_.get())
                         : nullptr;
  std::size_t const bytes = generic ? generic->instanceBlockSize() : 0;
  inlineDataBytes_ = bytes <= std::numeric_limits<std::uint16_t>::max() ? bytes : 0;
}

void ZELClassI::createEnumLookup() {
  if (!classInfo_->isEnumeration()) return;
  std::unique_ptr<EnumLookup> lookup;
  std::size_t longestName = 0;
  // A copy of each member, since making its value runs a constructor.
  lists_.enumeratedValueList.forEach([&](EnumMember const member) {
    if (!lookup) {
      lookup = EnumLookup::create(*this, classInfo_->isHandle(), member.info->getValue());
    }
    ZELNameID const name(member.info->getName());
    longestName = std::max(longestName, name.view().size());
    lookup->addValue(member, name);
  });
  enumLookup_ = std::move(lookup);
  longestEnumerationNameLength_ = longestName;
}

}  // namespace zelo
