#include <algorithm>
#include <utility>

#include <zelo/bridge/calls/construction.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/members/constructors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

/// Asks for the one output that every constructor has, and takes what was put in its slot.
QvArrayHolder takePresetOutput(int* nlhs, qvArray** plhs) {
  *nlhs = std::max(*nlhs, 1);
  return QvArrayHolder::persistent(std::exchange(plhs[0], nullptr));
}

void fillCurrentFrame() {
  if (ConstructionFrame* const frame = ConstructionFrame::current()) frame->fill();
}

/// The inputs go to the first superclass that can hold a value, and the others get none.
void constructSuperclasses(ZELClassI& cls, int nrhs, qvArray const** prhs) {
  for (ZELNameID const& name : cls.getSuperclasses()) {
    ZELClassI* const superclass = findDefinedClass(name);
    if (!superclass) continue;
    bool const takesInputs = !superclass->isAbstract() && name != knownName<"handle">();
    int const count = takesInputs ? std::exchange(nrhs, 0) : 0;
    callClassConstructor(superclass, cls.client(), count, count > 0 ? prhs : nullptr);
  }
}

void requireMembers(ZELClassI& cls, qvArray const* values) {
  std::size_t const count = qvGetNumberOfElements(omGetUnderlyingArray(values));
  for (std::size_t i = 0; i < count; ++i) {
    if (cls.getEnumerationName(values, i).isNULL()) {
      raiseMessageError("VELKOR:class:InvalidEnum", Message::ERR_ZELO_INVALID_ENUM, cls.getName());
    }
  }
}

}  // namespace

void MConstructorMI::invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
                            qvArray const** prhs) {
  QvArrayHolder const preset = takePresetOutput(nlhs, plhs);
  MMethodInfo::invoke(caller, nlhs, plhs, nrhs, prhs);
  if (!plhs[0]) plhs[0] = copyConstructionResult();
}

void MConstructorMI::setAbstract(bool /*abstract*/) {
  raiseMessageError("VELKOR:class:abstractConstructor", Message::ERR_ZELO_ABSTRACT_CONSTRUCTOR,
                    scopeName());
}

MEnumConstructorMI::MEnumConstructorMI(MethodSource const& source)
    : MMethodInfo(source, makeSignature({.inputs = {{"varargin", knownName<"any">()}},
                                         .outputs = {{"e", source.classInfo.getClassName()}},
                                         .varargin = true})) {}

void MEnumConstructorMI::invoke(ZELClient const* /*caller*/, int* nlhs, qvArray** plhs, int nrhs,
                                qvArray const** prhs) {
  QvArrayHolder const preset = takePresetOutput(nlhs, plhs);
  // Taken at once, so that the superclasses' code makes its own objects of the class as usual.
  bool const isMember = std::exchange(classInfo().makingMember(), false);
  ZELClassI& cls = *classInfo().getClass();
  fillCurrentFrame();
  constructSuperclasses(cls, nrhs, prhs);

  QvArrayHolder result(copyConstructionResult());
  if (result && !isMember) requireMembers(cls, result.get());
  plhs[0] = result.release();
}

MPureEnumConstructorMI::MPureEnumConstructorMI(MethodSource const& source)
    : MMethodInfo(source, makeSignature({.outputs = {{"e", source.classInfo.getClassName()}}})) {
  setMemberAccess(MemberAccess::Private);
}

void MPureEnumConstructorMI::invoke(ZELClient const* /*caller*/, int* nlhs, qvArray** plhs,
                                    int /*nrhs*/, qvArray const** /*prhs*/) {
  QvArrayHolder const preset = takePresetOutput(nlhs, plhs);
  fillCurrentFrame();
  plhs[0] = copyConstructionResult();
}

}  // namespace zelo
