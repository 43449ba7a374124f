#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/qualified_name.hpp>

namespace zelo {
namespace {

ZELDataTypePtr findPropertyType(ZELNameID const& definingClass, char const* name) {
  ZELDataTypePtr type(name);
  if (!type) type = ZELDataTypePtr(qualifyName(extractPackageName(definingClass.c_str()), name));
  if (!type) raise(InvalidTypeMsgException(name));
  return type;
}

}  // namespace

std::unique_ptr<ZELMethodSignature> makeSignature(SignatureDeclaration const& declaration) {
  std::unique_ptr<ZELMethodSignature> signature(ZELMethodSignature::createMethodSignature());
  for (auto const& [name, type] : declaration.inputs) {
    name ? signature->addNamedInput(type, name) : signature->addInput(type);
  }
  for (auto const& [name, type] : declaration.outputs) {
    name ? signature->addNamedOutput(type, name) : signature->addOutput(type);
  }
  signature->setNumOptionalInputs(declaration.optionalInputs);
  if (declaration.varargin) signature->setVarargin();
  if (declaration.varargout) signature->setVarargout();
  return signature;
}

std::unique_ptr<ZELMethodSignature> makeCatchAllSignature() {
  return makeSignature({.inputs = {{"varargin", "any"}},
                        .outputs = {{"varargout", "any"}},
                        .varargin = true,
                        .varargout = true});
}

BuiltinPropInfo::BuiltinPropInfo(ZELNameID const& definingClass,
                                 PropertyAttributes const& attributes)
    : ZELPropT(definingClass, attributes.name, findPropertyType(definingClass, attributes.type),
               attributes.getAccess, attributes.setAccess, attributes.flags,
               attributes.description) {}

void BuiltinPropInfo::setValue(ZELInterface*, ZELValue) {
  raiseSetProhibited(getName(), getDefiningClass().c_str());
}

void BuiltinPropInfo::releaseValue(ZELInterface*, ZELValue value) { getDataType()->destroy(value); }

}  // namespace zelo
