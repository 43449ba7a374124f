/*
 * Carries a class from filled records to a live class and ties it to its file. The constructor
 * hands initializeMClass to the base class; when it runs, it stores the class and its client,
 * notes the loaded file and builds the members from the records. The free functions at the end
 * reach the info or its file from a general pointer.
 */
#include <algorithm>
#include <typeinfo>

#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/definition/initialization.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/expression.hpp>
#include <zelo/classdef/members/folder_functions.hpp>
#include <zelo/classes/class_object.hpp>

namespace zelo {

MDefinedClassInfo::MDefinedClassInfo(ZELNameID const& className, bool inClassFolder,
                                     char const* path)
    : ZELGenericClassI(className, initializeMClass),
      records_(getName()),
      classFile_(className, path, inClassFolder) {}

void MDefinedClassInfo::addSuperclassName(ZELNameID name) {
  // Noted at once, because superclass names are not looked up until first use. Only a direct
  // superclass of that name is caught here.
  if (name == knownName<"handle">()) setHandle(true);
  records_.addSuperclassName(std::move(name));
}

bool MDefinedClassInfo::hasFunctionInfo(char const* name) const {
  if (!theClass_) return false;
  ZELMethodListI const& methods = *theClass_->getLocalMethods(name);
  return std::any_of(methods.begin(), methods.end(), [](MethodMember const& method) {
    return method.isAlive() && dynamic_cast<MFunctionInfo const*>(method.info);
  });
}

bool MDefinedClassInfo::isLocked() const {
  return ZELGenericClassI::isLocked() || lockCount_ > 0 || classFile_.isModuleBusy();
}

void MDefinedClassInfo::initializeMClass(ZELGenericClass* info, ZELClass* cls,
                                         ZELClient const* client) {
  auto& self = static_cast<MDefinedClassInfo&>(*info);
  // An attribute's value has used the class. Going on would leave it without the rest of its file.
  if (self.beingDefined_) raise(RecursiveDefinitionMsgException(self.getClassName()));

  // Set before the build: evaluateInClass takes its access from client_, and hasFunctionInfo
  // answers no while theClass_ is null.
  self.theClass_ = toClassObject(cls);
  self.client_ = client;
  self.classFile_.recordLoadedFile();
  buildClassFromRecords(self, *self.theClass_);
}

MDefinedClassInfo* toMDefinedClassInfo(ZELClass const* cls) {
  ZELClassInfo* const info = cls ? cls->getClassInfo() : nullptr;
  // The class is final, and this is much cheaper than a dynamic_cast.
  return info && typeid(*info) == typeid(MDefinedClassInfo) ? static_cast<MDefinedClassInfo*>(info)
                                                            : nullptr;
}

namespace {

MClassFileHandle* classFileOf(ZELClassInfo* info) {
  // The null test must come first: typeid on a dereferenced null pointer throws std::bad_typeid,
  // which would end the program in the noexcept callers below.
  return info && typeid(*info) == typeid(MDefinedClassInfo)
             ? &static_cast<MDefinedClassInfo*>(info)->getClassFileHandle()
             : nullptr;
}

}  // namespace

void releaseClassFile(ZELClassInfo* info) noexcept {
  if (MClassFileHandle* const classFile = classFileOf(info)) classFile->release();
}

void reclaimClassFile(ZELClassInfo* info) noexcept {
  if (MClassFileHandle* const classFile = classFileOf(info)) classFile->reclaim();
}

QvArrayHolder evaluateInClass(MDefinedClassInfo& info, char const* text) {
  // Lives until the return, so that the expression is evaluated with the class as the caller. The
  // client is null before first use.
  ZELClientContext const asClass(info.getClient(), 1);
  return evaluateDefaultExpression(text, info.getClassFileHandle().refresh());
}

}  // namespace zelo
