// Which function a name reaches for a class.

#include <algorithm>

#include <boost/container/small_vector.hpp>

#include <zelo/core/host_guards.hpp>
#include <zelo/dispatch/dominant_class.hpp>
#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/dominant_attributes.hpp>
#include <zelo/dispatch/records/old_style_type.hpp>
#include <zelo/dispatch/records/opaque_type.hpp>

namespace zelo {

void Mobject_system_impl::addBuiltinImplementation(Mfh_VELKOR_fn* implementation) {
  if (MAbstractType* const type = record(implementation->get_typeidx())) {
    type->addBuiltinImplementation(implementation);
  }
}

Mfunction_handle* Mobject_system_impl::lookupBuiltinForClass(int classID, int funcidx,
                                                             std::uint32_t attributes) {
  MAbstractType* const type = record(classID);
  return type ? type->lookupBuiltin(funcidx, attributes) : nullptr;
}

Mfunction_handle* Mobject_system_impl::lookupBuiltinForArguments(int funcidx, int nargs,
                                                                 qvArray** args,
                                                                 droLookupFailure* failure) {
  if (nargs <= 0) return nullptr;
  int const classID = findDominantClassID(*this, nargs, args);
  std::uint32_t attributes = kAnyAttributes;
  Mfunction_handle* found = nullptr;
  if (classID < kQvObject) {
    attributes = dominantAttributes(nargs, args);
    found = lookupBuiltinForClass(classID, funcidx, attributes);
  } else if (isOpaqueClass(classID)) {
    found = lookupBuiltinForClass(kQvOpaque, funcidx, attributes);
  } else if (recordAs<MOOPSType>(classID)) {
    found = lookupBuiltinForClass(kQvStruct, funcidx, attributes);
  }
  if (!found) reportLookupFailure(failure, classID, attributes);
  return found;
}

Mfunction_handle* Mobject_system_impl::lookupMethod(int funcidx, droCallRecord const& call,
                                                    droLookupFailure* failure) {
  CounterBinGuard const timing(droBIN_METHOD_LOOKUP);
  if (call.classID == 0 || !dispatcher_ || !names_->contains(call.classID)) return nullptr;
  if (!record(call.classID)) ensureClassType(getClassName(call.classID));
  Mfh_VELKOR_fn* const method =
      lookupMethodInHierarchy(funcidx, call.classID, call.attributes, failure);
  if (method && method->is_restricted() && call.firstArgumentClass != call.classID) return nullptr;
  return method;
}

Mfh_VELKOR_fn* Mobject_system_impl::lookupInType(int classID, int funcidx, std::uint32_t attributes,
                                                 droLookupFailure* failure) {
  // A handle that the record has made already is the answer, and finding it runs nothing.
  if (MAbstractType const* const known = record(classID)) {
    if (Mfh_VELKOR_fn* const method = known->knownMethodInType(funcidx)) return method;
  }
  // Looking for a method may define its class anew, and the old record takes its handles with it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    std::shared_ptr<MAbstractType> const type = typeOf(classID);
    if (!type) break;
    Mfh_VELKOR_fn* const method = type->lookupMethodInType(funcidx, attributes, failure);
    if (type.get() == record(classID)) return method;
  }
  return nullptr;
}

Mfh_VELKOR_fn* Mobject_system_impl::lookupMethodInHierarchy(int funcidx, int classID,
                                                            std::uint32_t attributes,
                                                            droLookupFailure* failure) {
  if (auto* const method = lookupInType(classID, funcidx, attributes, failure)) return method;

  if (recordAs<MOOPSType>(classID) && dispatcher_->is_builtin_funcidx(funcidx)) {
    return lookupInType(kQvStruct, funcidx, kAnyAttributes, nullptr);
  }
  // Our own classes have looked at their superclasses already.
  if (!isOpaqueClass(classID) || isObjectSystemClass(classID)) return nullptr;
  for (int const superclass : std::vector(getSuperclasses(classID))) {
    if (superclass == kQvOpaque) break;
    if (auto* const method = lookupMethodInHierarchy(funcidx, superclass, attributes, nullptr)) {
      return method;
    }
  }
  return lookupInType(kQvOpaque, funcidx, kAnyAttributes, nullptr);
}

void Mobject_system_impl::collectMethodCandidates(int funcidx,
                                                  std::vector<Mfunction_handle*>& methods,
                                                  droCallRecord const& call) {
  auto const collect = [&](int classID) {
    Mfunction_handle* const method = lookupInType(classID, funcidx, call.attributes, nullptr);
    if (method && std::find(methods.begin(), methods.end(), method) == methods.end()) {
      methods.push_back(method);
    }
  };
  collect(call.classID);
  for (int const superclass : std::vector(getSuperclasses(call.classID))) collect(superclass);
}

void Mobject_system_impl::collectOpaqueMethods(int funcidx,
                                               std::vector<Mfunction_handle*>& methods) {
  for (int id = 0; id < typeCount(); ++id) {
    MOpaqueType const* const type = recordAs<MOpaqueType>(id);
    if (!type || type->isModuleBeingCreated()) continue;
    if (auto* const method = lookupInType(id, funcidx, kAnyAttributes, nullptr)) {
      methods.push_back(method);
    }
  }
}

void Mobject_system_impl::methodDefined(int classID, int funcidx) {
  propagateMethodDefined(classID, classID, funcidx);
}

void Mobject_system_impl::propagateMethodDefined(int classID, int definingClassID, int funcidx) {
  // Every class below is told, whatever the classes between them answer: a record that declines
  // may only be waiting to search, and so proves nothing about the files that those below it
  // reached. Each class is told once, however many paths lead to it.
  boost::container::small_vector<int, 16> line{classID};
  for (std::size_t i = 0; i < line.size(); ++i) {
    MAbstractType* const type = record(line[i]);
    if (!type) continue;
    type->methodDefined(definingClassID, funcidx);
    // Every old-style class derives from "struct", but does not inherit its method files this way.
    if (definingClassID == kQvStruct) continue;
    for (int const subclass : type->subclasses) {
      if (std::find(line.begin(), line.end(), subclass) == line.end()) line.push_back(subclass);
    }
  }
}

void Mobject_system_impl::inheritOldStyleMethods(int classID, int superclassID) {
  MOOPSType* const superclass = recordAs<MOOPSType>(superclassID);
  if (!superclass) return;
  for (auto const [funcidx, definingClassID] : superclass->getInheritedMethods()) {
    propagateMethodDefined(classID, definingClassID, funcidx);
  }
}

void Mobject_system_impl::invalidateMethod(int classID, int funcidx) {
  if (MAbstractType* const type = record(classID)) type->invalidateMethod(funcidx);
}

qvArray* Mobject_system_impl::getMethodsCell(char const* className, bool heterogeneous) {
  std::shared_ptr<MAbstractType> const type = typeOf(ensureClassType(className));
  return type ? type->methodsCell(heterogeneous) : qvCreateDoubleMatrix_730(0, 0);
}

void Mobject_system_impl::listClassMethods(char const* className,
                                           std::vector<droMethodDescription>& methods, bool full,
                                           bool markInherited, int depth, bool heterogeneous) {
  int const classID = ensureClassType(className);
  if (classID == 0 || !dispatcher_) return;
  if (std::shared_ptr<MAbstractType> const type = typeOf(classID)) {
    type->listMethods(methods, {full, markInherited, depth, heterogeneous});
  }
}

}  // namespace zelo
