/*
 * Answers for a class that consists of class folders: a table leads from function indexes to the
 * files that provide the methods, and a checksum stands for the layout of the objects. The
 * constructor reads the folders, and each record searches for its file only when a lookup or
 * listing needs it. recordLayout has to run before checkLayout or stampObjectLayout can match
 * anything, as the stored checksum is 0 until then and no computed one is.
 */
#include <algorithm>
#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/old_style_type.hpp>

namespace zelo {
namespace {

/// Never 0.
std::uint32_t computeLayoutChecksum(FieldNames const& names, std::vector<int> const& parents) {
  std::uint32_t sum = varn_hash_int(0, static_cast<std::int32_t>(names.size()));
  sum = varn_hash_int(sum, static_cast<std::int32_t>(parents.size()));
  // Hashes the address and not the letters, so the names must be interned, and a sum means nothing
  // outside this process.
  for (char const* const name : names) sum = varn_hash_pointer(sum, name);
  for (int const parent : parents) sum = varn_hash_int(sum, parent);
  return std::max(sum, 1u);
}

}  // namespace

FieldNames internFieldNames(Mdispatcher const& dispatcher, qvArray const* array, int count) {
  FieldNames names;
  for (int field = 0; field < count; ++field) {
    char const* const name = qvGetFieldNameByNumber(array, field);
    // Raises for a null name, so none reaches the name table.
    dispatcher.check_sname(name, droNAME_FUNCTION);
    names.push_back(varn_namehash_add(dispatcher.get_namehash(), name));
  }
  return names;
}

MOOPSType::MOOPSType(Mobject_system_impl& hook, int classID) : MAbstractType(kKind, hook, classID) {
  readClassFolders();
}

void MOOPSType::addMethodFile(int funcidx, char const* extension, char const* directory) {
  // An entry that exists is left as it is, so of two files with known extensions the first one
  // added stays.
  auto const [entry, isNew] =
      methods_.try_emplace(funcidx, classID(), classID(), funcidx, extension, directory);
  auto const isKnown = [&](char const* text) {
    return hook().dispatcher()->get_iExtension(text, false) >= 0;
  };
  // A null extension counts as unknown, so a record that methodDefined made without a file takes
  // the first usable one offered here.
  if (!isNew && !isKnown(entry->second.extension()) && isKnown(extension)) {
    entry->second.replaceFile(extension, directory);
  }
}

bool MOOPSType::methodDefined(int definingClassID, int funcidx) {
  auto const [entry, isNew] = methods_.try_emplace(funcidx, classID(), definingClassID, funcidx);
  // A record made just now counts as a change too; it holds no file yet and searches on first use.
  return isNew || entry->second.adoptDefiningClass(hook(), definingClassID);
}

void MOOPSType::forgetFoundMethodFiles() {
  for (auto& [funcidx, file] : methods_) file.searchAgain();
}

Mfh_VELKOR_fn* MOOPSType::lookupMethodInType(int funcidx, std::uint32_t,
                                             droLookupFailure* failure) {
  MethodFileRecord* file = findEntry(methods_, funcidx);
  if (!file) file = findAliasEntry(methods_, hook().dispatcher(), funcidx);
  // An entry whose file cannot be found gives null and is reported just like a method with no
  // entry.
  Mfh_VELKOR_fn* const method = file ? file->getMethodFileHandle(hook()) : nullptr;
  if (!method) reportLookupFailure(failure, classID(), kAnyAttributes);
  return method;
}

void MOOPSType::listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) {
  collectMethodDescriptions(methods, listing);
  if (!listing.full) return;
  // Runs over a copy, so that a change to the superclasses while an ancestor is listed cannot
  // upset the loop.
  for (int const superclass : std::vector(superclasses)) {
    if (superclass == kQvStruct) continue;
    hook().listClassMethods(hook().getClassName(superclass), methods, listing.full,
                            listing.markInherited, listing.depth + 1, listing.heterogeneous);
  }
}

std::vector<MAbstractType::InheritedMethod> MOOPSType::getInheritedMethods() const {
  std::vector<InheritedMethod> inherited;
  for (auto const& [funcidx, file] : methods_) {
    inherited.push_back({funcidx, file.definingClassID()});
  }
  return inherited;
}

std::vector<int> MOOPSType::getMethodIndexes() {
  std::vector<int> indexes;
  for (auto& [funcidx, file] : methods_) {
    // The handle must be asked for first: that runs the search, which may settle on another
    // defining class than the one noted before.
    if (file.getMethodFileHandle(hook()) && file.definingClassID() == classID()) {
      indexes.push_back(funcidx);
    }
  }
  return indexes;
}

void MOOPSType::recordLayout(FieldNames names) {
  fieldNames_ = std::move(names);
  // The sum covers the superclasses as they are now, so they must be complete before this call.
  layoutChecksum_ = computeLayoutChecksum(fieldNames_, superclasses);
}

void MOOPSType::checkLayout(FieldNames const& names, std::vector<int> const& parents) const {
  if (parents.size() != superclasses.size()) {
    raise(ParentChangeMsgException(className()));
  }
  if (names.size() != fieldNames_.size()) {
    raiseMessageError("VELKOR:dispatcher:objectMemberCount", Message::ERR_ZELO_INVALID_FIELD_CHANGE,
                      className());
  }
  // The checksum still matters when both lists agree: if the superclasses changed from {40} to
  // {41} after recording, parents {41} equal the present list but not the recorded sum.
  if (names != fieldNames_ || parents != superclasses ||
      computeLayoutChecksum(names, parents) != layoutChecksum_) {
    raiseMessageError("VELKOR:dispatcher:objectChecksum", Message::ERR_ZELO_OBJECT_CHECKSUM,
                      className());
  }
}

void MOOPSType::stampObjectLayout(qvArray* object) const {
  bool const parentless = superclasses.size() == 1 && superclasses.front() == kQvStruct;
  int const ownCount = static_cast<int>(fieldNames_.size());
  int const fieldCount = qvGetNumberOfFields(object);
  // An object holds its own fields first and then one field per parent, named after it. With 3 own
  // fields and 2 parents it needs 5 fields, the parents at 3 and 4; without parents it needs 3.
  if (fieldCount != ownCount + (parentless ? 0 : std::ssize(superclasses))) return;

  std::vector<int> parents;
  for (int field = ownCount; field < fieldCount; ++field) {
    parents.push_back(hook().findClassID(qvGetFieldNameByNumber(object, field)));
    if (parents.back() == 0) return;
  }
  // A parentless class is recorded with kQvStruct as its one superclass, so the sum must be taken
  // over the same list.
  if (parents.empty()) parents.push_back(kQvStruct);
  FieldNames const names = internFieldNames(*hook().dispatcher(), object, ownCount);
  if (computeLayoutChecksum(names, parents) == layoutChecksum_) {
    object->layout_stamp = layoutChecksum_;
  }
}

}  // namespace zelo
