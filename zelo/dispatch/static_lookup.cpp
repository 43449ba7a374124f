// The functions that are called by their own name and not through an argument: constructors,
// static methods and package functions. The static module keeps their handles.

#include <exception>

#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/opaque/function_handles.hpp>
#include <zelo/dispatch/records/opaque_type.hpp>

namespace zelo {

Mfunction_handle* Mobject_system_impl::lookupConstructorOrStatic(int funcidx) {
  CounterBinGuard const timing(droBIN_STATIC_LOOKUP);
  if (!staticModule_) return nullptr;
  if (Mfh_opaque* const cached = findCachedStaticFunction(funcidx)) return cached;
  if (Mfh_opaque* const constructor = makeConstructorHandle(funcidx)) return constructor;
  return makeStaticHandle(funcidx);
}

Mfh_opaque* Mobject_system_impl::findCachedStaticFunction(int funcidx) {
  Mfh_opaque* handle = staticModule_->find(funcidx);
  if (!handle || !omIsZELO(handle->getHeldArray())) return handle;

  // The test may reload the class, which deletes the handle and the array that it holds. A
  // constructor's test needs only the class's name, which is cheaper to keep than the array.
  bool changed = false;
  if (handle->isConstructor()) {
    changed = hasClassChanged(ZELNameID(getOpaqueMetaDataClassName(handle->getHeldArray())));
  } else {
    QvArrayHolder const subject = QvArrayHolder::sharedCopyOf(handle->getHeldArray());
    changed = hasMethodClassChanged(subject.get());
  }
  handle = staticModule_->find(funcidx);
  if (!handle) return nullptr;
  if (changed) handle->deactivate();
  // A running handle cannot go, and will do: it names its function rather than pointing to it.
  if (handle->isActive() || handle->get_use_count() > 0) return handle;
  deleteFunctionHandle(handle);
  return nullptr;
}

Mfh_opaque* Mobject_system_impl::makeConstructorHandle(int funcidx) {
  char const* const name = dispatcher_->get_hfuncname(funcidx);
  if (!qvFindClass(name)) return nullptr;
  QvArrayHolder classArray = QvArrayHolder::persistent(qvCreateClassArray(name));
  if (!classArray) return nullptr;

  int const classID = qvGetTypeID(classArray.get());
  MOpaqueType const* const type = recordAs<MOpaqueType>(classID);
  bool const notLoadedYet = classID == kQvOpaque && omIsZELO(classArray.get());
  if (!notLoadedYet && !(type && type->isConstructorName(name))) return nullptr;

  // Loading the class may have looked its constructor up already.
  if (Mfh_opaque* const existing = staticModule_->find(funcidx)) return existing;
  staticModule_->load();
  return new Mfh_opaque_constructor(*staticModule_, funcidx, classID, std::move(classArray));
}

Mfh_opaque* Mobject_system_impl::makeStaticHandle(int funcidx) {
  try {
    LanguageCallGuard const contexts;
    char const* const name = dispatcher_->get_hfuncname(funcidx);
    QvArrayHolder method = QvArrayHolder::persistent(qvCreateStaticMethodArray(name));
    if (!method) return nullptr;
    if (Mfh_opaque* const existing = staticModule_->find(funcidx)) return existing;
    staticModule_->load();
    return new Mfh_opaque_static(*staticModule_, funcidx, std::move(method));
  } catch (std::exception const&) {
    // The dispatcher only asked whether the name is one of ours.
    return nullptr;
  }
}

void Mobject_system_impl::forgetStaticFunction(int funcidx) {
  Mfh_opaque* const handle = staticModule_ ? staticModule_->find(funcidx) : nullptr;
  if (!handle) return;
  if (handle->get_use_count() == 0) return deleteFunctionHandle(handle);
  if (handle->isConstructor()) return;
  handle->deactivate();
  dispatcher_->clear_FuncidxTuple(funcidx);
}

}  // namespace zelo
