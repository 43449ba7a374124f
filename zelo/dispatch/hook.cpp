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
