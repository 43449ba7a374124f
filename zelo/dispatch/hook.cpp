#include <zelo/bridge/class_files/search_path.hpp>
#include <zelo/bridge/startup.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/object_system.hpp>

namespace zelo {
namespace {

/// Tells the main object system of an old-style object, which may be posing as a plain struct.
void reportObject(qvArray* array, void (Mobject_system::*report)(qvArray*)) {
  Mobject_system* const objectSystem = droGetObjectSystem();
  if (!objectSystem) return;
  bool const relabel = qvIsStruct(array) && array->dispatcher_id > kQvObject;
  if (relabel) qvSetArrayType(array, kQvObject);
  ScopeExit const restore([&] {
    if (relabel) qvSetArrayType(array, kQvStruct);
  });
  if (qvGetTypeID(array) > kQvObject) (objectSystem->*report)(array);
}

void createObjectCallback(qvArray* array) { reportObject(array, &Mobject_system::arrayCreated); }

/// A change of the current folder comes as folders that join and leave the path.
void onPathFolderEvent(int event, tolDir) {
  if (event != tolEVENT_DIR_ADDED && event != tolEVENT_DIR_REMOVED) return;
  if (auto* const hook = dynamic_cast<Mobject_system_impl*>(droGetObjectSystem())) {
    hook->noticeCurrentFolder();
  }
}

}  // namespace

Mobject_system* droMakeDefaultObjectSystem() { return new Mobject_system_impl; }

void droFreeDefaultObjectSystem(Mobject_system* objectSystem) { delete objectSystem; }

void droDestroyObjectCallback(qvArray* array) {
  reportObject(array, &Mobject_system::arrayDestroyed);
}

Mobject_system_impl::Mobject_system_impl() {
  qvSetObjectCreateDestroyFn(createObjectCallback, droDestroyObjectCallback);
  registerFeatureSwitches();
}

Mobject_system_impl::~Mobject_system_impl() {
  if (dispatcher_) dispatcher_->clear_FuncidxTuples(droREASON_OBJECT_SYSTEM);
  dropAllTypes();
}

void Mobject_system_impl::attachDispatcher(Mdispatcher* dispatcher) {
  if (dispatcher_) detachDispatcher();
  dispatcher_ = dispatcher;
  initBuiltinTypes();
  staticModule_.reset(new Mlm_opaque_static(*dispatcher));
  registerPathInterest(dispatcher->get_path());
  currentFolder_ = tolGetCWD(dispatcher->get_path());
  tolRegisterPathInterest(dispatcher->get_path(), onPathFolderEvent);
}

void Mobject_system_impl::noticeCurrentFolder() {
  if (!dispatcher_) return;
  tolDir const current = tolGetCWD(dispatcher_->get_path());
  if (current == currentFolder_) return;
  currentFolder_ = current;
  for (std::shared_ptr<MAbstractType> const& type : types_) {
    if (type) type->forgetFoundMethodFiles();
  }
}

void Mobject_system_impl::detachDispatcher() {
  if (!dispatcher_) return;
  dispatcher_->invalidate_lookups(droREASON_OBJECT_SYSTEM, nullptr);
  dropAllTypes();
  dispatcher_->invalidate_lookups(droREASON_OBJECT_SYSTEM, nullptr);
  staticModule_.reset();
  dispatcher_ = nullptr;
}

void Mobject_system_impl::pushClassContext(char const* className) {
  ZELClassI const* const cls = lookupClassByName(className, false);
  classContexts_.emplace_back(cls ? *cls->client() : *ZELGetPublicClient());
}

void Mobject_system_impl::popClassContext() {
  if (!classContexts_.empty()) classContexts_.pop_back();
}

bool Mobject_system_impl::packageExists(char const* name) { return zelo::packageExists(name); }

bool Mobject_system_impl::isPackageFunction(char const* name) {
  return zelo::isPackageFunction(name);
}

}  // namespace zelo
