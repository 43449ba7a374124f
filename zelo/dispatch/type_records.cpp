// Which identifier a name has, and when the record of an identifier is made and dropped.

#include <algorithm>
#include <string_view>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/text.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/builtin_type.hpp>
#include <zelo/dispatch/records/old_style_type.hpp>
#include <zelo/dispatch/records/opaque_type.hpp>

namespace zelo {
namespace {

/// The opaque classes under this prefix come from a system whose names have no case.
bool isCaselessOpaqueName(std::string_view name) {
  constexpr std::string_view kPrefix = "COM.";
  // Something must follow the prefix, and the prefix itself must match in case: "COM.x" passes,
  // "COM." and "com.x" do not.
  return name.size() > kPrefix.size() && name.starts_with(kPrefix);
}

}  // namespace

int Mobject_system_impl::registerClassName(char const* name) {
  int const known = findClassID(name);
  return known != 0 ? known : names_->add(orEmpty(name));
}

int Mobject_system_impl::findClassID(char const* name) {
  if (!name) return 0;
  // An exact match wins over names that differ in case, which count only while the dispatcher's
  // exact-name flag is off.
  if (int const id = names_->find(name); id != ClassNameRegistry::kUnknown) return id;
  if (!dispatcher_ || dispatcher_->get_exact_names()) return 0;
  for (int const id : names_->findIgnoringCase(name)) {
    if (recordAs<MOOPSType>(id) || (isOpaqueClass(id) && isCaselessOpaqueName(name))) return id;
  }
  return 0;
}

int Mobject_system_impl::ensureClassType(char const* name) {
  if (!dispatcher_) return findClassID(name);
  dispatcher_->check_sname(name, droNAME_FUNCTION);
  int const known = std::max(names_->find(name), 0);
  // An identifier alone is not enough: a name may be registered and have no record, and then the
  // search goes on.
  if (known != 0 && record(known)) return known;

  if (!qvFindClass(name)) {
    if (!hasClassFolder(*dispatcher_, name)) return known;
    return getOrCreateOldStyleType(registerClassName(name)).classID();
  }
  QvArrayHolder const classArray = QvArrayHolder::persistent(qvCreateClassArray(name));
  if (!classArray) return known;
  // Loading comes before the identifier is read, because the array of a class that is not loaded
  // yet can still be typed kQvOpaque.
  if (omIsZELO(classArray.get())) loadClassDefinitionFile(name);
  return qvGetTypeID(classArray.get());
}

bool Mobject_system_impl::isOpaqueClass(int classID) { return recordAs<MOpaqueType>(classID); }

bool Mobject_system_impl::isObjectSystemClass(int classID) {
  // Holds a share of the record, because the question may load the class, and the record could be
  // dropped meanwhile.
  std::shared_ptr<MAbstractType> const type = typeOf(classID);
  return type && type->isObjectSystemClass();
}

template <class Record, class... Args>
Record& Mobject_system_impl::getOrCreateType(int classID, Args... args) {
  if (Record* const existing = recordAs<Record>(classID)) return *existing;
  // The identifier has a record of another kind, which must not be replaced while others may rely
  // on it.
  if (record(classID)) {
    raiseMessageError("VELKOR:dispatcher:InvalidObjtagReuse",
                      Message::ERR_ZELO_INVALID_OBJECT_TAG_REUSE, getClassName(classID));
  }
  if (!names_->contains(classID)) qvErrMsg(kQvInvalidArgument);
  // The identifier is the index, so 50 needs a table of 51 entries.
  if (classID >= typeCount()) types_.resize(classID + 1);
  auto const created = std::make_shared<Record>(*this, classID, args...);
  // The record enters the table only when its constructor is done; until then record(classID) does
  // not find it.
  types_[classID] = created;
  return *created;
}

MOOPSType& Mobject_system_impl::getOrCreateOldStyleType(int classID) {
  return getOrCreateType<MOOPSType>(classID);
}

void Mobject_system_impl::initBuiltinTypes() {
  for (int id = 0; id < kQvObject; ++id) {
    getOrCreateType<MBuiltinType>(id);
    for (int other = 0; other < kQvObject; ++other) {
      // Only the lower rank declares, so each unequal pair is set once and equal ranks stay
      // unrelated.
      if (kBuiltinClasses[id].rank < kBuiltinClasses[other].rank) setInferior(id, other);
    }
  }
  getOrCreateOldStyleType(kQvObject);
}

int Mobject_system_impl::registerOpaqueClass(char const* name, bool constructible) {
  // If the class has an opaque record already, `constructible` is ignored; setClassConstructible
  // is the way to change it.
  return getOrCreateType<MOpaqueType>(registerClassName(name), constructible).classID();
}

void Mobject_system_impl::setClassConstructible(char const* name, bool constructible) {
  if (auto* const type = recordAs<MOpaqueType>(registerClassName(name))) {
    type->setConstructible(constructible);
  }
}

void Mobject_system_impl::clearOpaqueClass(char const* name) {
  MOpaqueType const* const type = recordAs<MOpaqueType>(findClassID(name));
  // Dropping the record now would destroy it underneath its own ensureModule call.
  if (type && type->isModuleBeingCreated()) return;
  // A name without a function index has never been looked up.
  int const funcidx = dispatcher_ ? dispatcher_->get_sfuncname_to_funcidx(name) : 0;
  if (type) {
    if (funcidx != 0) dispatcher_->clear_FuncidxTuple(funcidx);
    // What its own definition declared (its inferior classes, SUPERIORTO in its code) goes with
    // it: a definition read anew declares its own. What other classes declared of it still holds.
    eraseRelations(type->classID(), true);
    dropType(type->classID());
  }
  // Runs without a record too, as a static function may be cached under the name. An index of 0
  // finds nothing, since real ones are above 0.
  forgetStaticFunction(funcidx);
}

bool Mobject_system_impl::clearOpaqueModules() {
  for (int id = 0; id < typeCount(); ++id) {
    if (auto* const type = recordAs<MOpaqueType>(id)) type->clearModule();
  }
  // The answer speaks for the static module alone; an opaque class's module that is in use simply
  // stays.
  return !staticModule_ || staticModule_->clear();
}

void Mobject_system_impl::freeUnusedOldStyleTypes() {
  for (int id = 0; id < typeCount(); ++id) {
    // A class with living objects keeps its record, and with it the layout that new objects are
    // checked against.
    if (recordAs<MOOPSType>(id) && getInstanceCount(id) == 0) dropType(id);
  }
}

// The class must have a record. It is unlinked from both sides first, so that no other record goes
// on naming it. Its entries in relations_ stay, and a caller that wants them gone calls
// eraseRelations itself.
void Mobject_system_impl::dropType(int classID) {
  MAbstractType const& type = *record(classID);
  while (!type.superclasses.empty()) removeSuperclass(classID, type.superclasses.front());
  while (!type.subclasses.empty()) removeSuperclass(type.subclasses.front(), classID);
  // The entry is empty by the time that the record's destructor runs.
  std::exchange(types_[classID], nullptr);
}

// The table is emptied before the old records are destroyed, so their destructors find no
// half-dead entries. The loop goes round again if one of them adds a record.
void Mobject_system_impl::dropAllTypes() {
  while (!types_.empty()) std::exchange(types_, {});
}

}  // namespace zelo
