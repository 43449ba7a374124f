/*
 * Reads and writes properties of class files, either through accessor functions or straight from
 * the stored value. Reads and writes begin with ensureSetUp, which makes the accessor handles and,
 * for a Constant, evaluates and stores the default. Then a callable accessor is run under the
 * class lock; failing that, a property that is not Dependent uses its stored value, and a
 * Dependent one raises an error. Set-up and default evaluation have separate flags, since a
 * default expression can run code that comes back to the same property.
 */
#include <zelo/bridge/calls/function_handles.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/expression.hpp>
#include <zelo/classdef/members/prop_info.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {

MPropInfo::MPropInfo(PropertyRecord const& record, MDefinedClassInfo& classInfo)
    : ZELGenericPropI(record.name, record.typeName),
      classInfo_(classInfo),
      getMethodName_(record.getMethodName),
      setMethodName_(record.setMethodName),
      defaultExpression_(record.defaultExpression) {
  // Without a default expression neither is allowed, so setUp stores nothing and getFactoryDefault
  // skips computeDefault.
  setInitAllowed(record.hasDefault());
  setResetAllowed(record.hasDefault());
}

// The checks come before the base is told, so a refusal leaves the property as it was. They look
// at the names from the file, not at handles that an attribute gave.
void MPropInfo::setAbstract(bool abstract) {
  if (abstract) {
    ZELNameID const& className = classInfo_.getClassName();
    if (hasGetMethodName()) raise(GetFunctionAbstractPropMsgException(getName(), className));
    if (hasSetMethodName()) raise(SetFunctionAbstractPropMsgException(getName(), className));
    if (!defaultExpression_.isEmpty())
      raise(InitialValueAbstractPropMsgException(getName(), className));
  }
  ZELGenericPropI::setAbstract(abstract);
}

// Setting up and resetting

void MPropInfo::setUp() {
  // Done before the early return, because ensureSetUp also comes here when just the path has
  // changed. Then the handles are made anew while the computed default stays.
  resolveAccessorMethods();
  if (setUpDone_) return;
  // The flag is set last. So a Constant whose default fails is tried again, and one whose default
  // reads it comes back here, to be refused by getFactoryDefault.
  if (isStatic() && !isDependent() && isInitAllowed()) setStoredValue(nullptr, getFactoryDefault());
  setUpDone_ = true;
}

// The generation is noted last: if making a handle raises, the old number stays and the next use
// tries again. An accessor without a name is left alone.
void MPropInfo::resolveAccessorMethods() {
  auto const handleTo = [this](ZELString const& name) {
    return QvArrayHolder(createLocalFunctionHandle(classInfo_.getClassName(), name));
  };
  if (hasGetMethodName()) setGetMethod(handleTo(getMethodName_).get());
  if (hasSetMethodName()) setSetMethod(handleTo(setMethodName_).get());
  pathGeneration_ = currentPathGeneration();
}

qvArray* MPropInfo::getGetMethod() {
  // While the default is being evaluated, a full set-up of a Constant would ask for that same
  // default and raise a recursion error. Making the handles alone lets the accessor be queried
  // from within the expression.
  defaultInProgress_ ? resolveAccessorMethods() : ensureSetUp();
  return heldGetMethod();
}

qvArray* MPropInfo::getSetMethod() {
  defaultInProgress_ ? resolveAccessorMethods() : ensureSetUp();
  return heldSetMethod();
}

void MPropInfo::releaseValues() {
  releaseTypedValues();
  // An accessor that an attribute gave has no name from which it could be made again.
  if (hasGetMethodName()) setGetMethod(nullptr);
  if (hasSetMethodName()) setSetMethod(nullptr);
}

// The next use then goes through setUp in full: handles are made from the names, and the default
// expression is evaluated again.
void MPropInfo::resetAccessMethods() {
  setUpDone_ = false;
  defaultComputed_ = false;
}

// The default

ZELValue MPropInfo::getFactoryDefault() {
  if (!defaultComputed_ && (isInitAllowed() || isResetAllowed())) computeDefault();
  return ZELGenericPropI::getFactoryDefault();
}

void MPropInfo::computeDefault() {
  // A default that needs itself arrives here a second time with the flag still set, and ends in an
  // error instead of endless recursion.
  if (defaultInProgress_) raise(RecursiveDefinitionMsgException(classInfo_.getClassName()));
  MClassLock const lock(classInfo_);
  ScopedValue const inProgress(defaultInProgress_, true);

  // For a type without a host conversion the expression is not evaluated, yet the default counts
  // as computed, and the base's value stands.
  if (hostConversionOf(getDataType())) {
    QvArrayHolder const result = evaluateInClass(classInfo_, defaultExpression_);
    // Asked for anew: the expression may have caused the type's class to be read again.
    ZELDataTypePtr const type = getDataType();
    ZELTypeConversion const& conversion = conversionFor(type);
    withValidValue(result.get(), *type, conversion,
                   [this](ZELValue value) { setFactoryDefault(value); });
  }
  // Reached when nothing raised, so a failed expression is evaluated again at the next request.
  defaultComputed_ = true;
}

// Until the default has been evaluated its value is unknown, so the answer is false.
bool MPropInfo::storesDefaultWithoutCode() const {
  if (!defaultComputed_) return false;
  if (ZELGenericPropI::storesDefaultWithoutCode()) return true;
  PropertyType const& type = *propertyType();
  // The value is read as a host array below, so the type must first be current and known to hold
  // one.
  if (isDependent() || isStatic() || !type.isCurrent() || !type.heldType()->isVELKORArrayType()) {
    return false;
  }
  // The base's getter only reads, but is not const.
  ZELValue const value = const_cast<MPropInfo*>(this)->ZELGenericPropI::getFactoryDefault();
  return zeloIsPlainArray(value.as<qvArray const*>());
}

// Null means that there is no default expression, no host conversion or no class file; `ids` and
// `names` are then left untouched.
Mfh_VELKOR_fn* MPropInfo::computeClosure(std::vector<int>& ids, std::vector<char const*>* names) {
  if (defaultExpression_.isEmpty() || !hostConversionOf(getDataType())) return nullptr;
  Mfh_VELKOR_fn* const classFile = classInfo_.getClassFileHandle().refresh();
  if (classFile) classFile->compute_closure(defaultExpression_, ids, names);
  return classFile;
}

// Reading and writing

bool MPropInfo::isRunning(qvArray const* accessor) {
  // A null or empty accessor counts as none. One that is held but cannot be called now is taken to
  // be running.
  return accessor && !qvIsEmpty(accessor) && !isCallable(accessor);
}

bool MPropInfo::isListenerGetAllowed() const {
  return ZELGenericPropI::isListenerGetAllowed() && !isRunning(heldGetMethod());
}

bool MPropInfo::isListenerSetAllowed() const {
  return ZELGenericPropI::isListenerSetAllowed() && !isRunning(heldSetMethod());
}

ZELValue MPropInfo::getValue(ZELInterface* object) {
  ensureSetUp();
  // A running get method is not callable, so a read of the property from inside it falls through
  // to the stored value.
  if (heldGetMethod() && isCallable(heldGetMethod())) return callGetMethod(object);
  if (!isDependent()) return readStoredValue(object);

  ZELNameID const& className = classInfo_.getClassName();
  if (isRunning(heldGetMethod())) raise(DependentGetAccessMsgException(className, getName()));
  raiseMessageError("VELKOR:class:noGetMethod", Message::ERR_ZELO_DEPENDENT_NO_GET_METHOD,
                    className, getName());
}

void MPropInfo::setValue(ZELInterface* object, ZELValue value) {
  ensureSetUp();
  // The same order as in getValue: a set method that assigns its own property writes the stored
  // value instead of calling itself.
  if (heldSetMethod() && isCallable(heldSetMethod())) return callSetMethod(object, value);
  if (!isDependent()) return writeStoredValue(object, value);

  ZELNameID const& className = classInfo_.getClassName();
  if (isRunning(heldSetMethod())) raise(DependentSetAccessMsgException(className, getName()));
  raiseMessageError("VELKOR:class:noSetMethod", Message::ERR_ZELO_DEPENDENT_NO_SET_METHOD,
                    className, getName());
}

// Must test the same conditions as setValue, or it would announce the wrong path.
bool MPropInfo::setsStoredValue() {
  ensureSetUp();
  return !isDependent() && !(heldSetMethod() && isCallable(heldSetMethod()));
}

void MPropInfo::releaseValue(ZELInterface* /*object*/, ZELValue value) {
  // A value from the get method was converted for this one read and must be destroyed; a stored
  // value still belongs to the property. The test therefore has to agree with the one that
  // getValue made.
  if (heldGetMethod() && isCallable(heldGetMethod())) resolvedType().destroy(value);
}

ZELTypeConversion const& MPropInfo::conversionFor(ZELDataTypePtr const& type) const {
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  if (!conversion) raise(InvalidTypeMsgException(getTypeName()));
  return *conversion;
}

/// Passes the object, unless the property is static, and then `value`, unless that is null.
QvArrayHolder MPropInfo::callAccessor(qvArray* accessor, int nlhs, ZELInterface* object,
                                      qvArray const* value) {
  // A change of the path during the call makes the handles anew.
  QvArrayHolder const handle(qvAddReference(accessor));
  QvArrayHolder const self =
      QvArrayHolder::persistent(isStatic() ? nullptr : omCreateZELOScalarFromInterface(object));
  // The inputs close up when one is absent. An instance's set method gets object and value, nrhs
  // 2; a static one gets the value in inputs[0], nrhs 1; a static get method gets nothing, nrhs 0.
  qvArray const* inputs[2] = {};
  int nrhs = 0;
  if (self) inputs[nrhs++] = self.get();
  if (value) inputs[nrhs++] = value;

  ZELClientContext const asClass(classInfo_.getClient(), 1);
  qvArray* output = nullptr;
  qvInvokeFunctionHandle(handle.get(), nlhs, &output, nrhs, inputs);
  QvArrayHolder result = QvArrayHolder::persistent(output);
  // An output of class none is treated like no output, so callers need to test just the holder.
  if (result && result->get_class_id() == kQvNone) result.reset();
  return result;
}

ZELValue MPropInfo::callGetMethod(ZELInterface* object) {
  MClassLock const lock(classInfo_);
  QvArrayHolder const result = callAccessor(heldGetMethod(), 1, object, nullptr);
  // Asked for after the call, since the accessor's code may have caused the type's class to be
  // read again.
  ZELDataTypePtr const type = getDataType();
  return conversionFor(type).convertToInternal(result.get());
}

void MPropInfo::callSetMethod(ZELInterfacePtr const& object, ZELValue value) {
  MClassLock const lock(classInfo_);
  ZELDataTypePtr const type = getDataType();
  QvArrayHolder input =
      QvArrayHolder::persistent(conversionFor(type).convertToExternal(value).as<qvArray*>());
  // callAccessor leaves out a null value, which would cost the set method its argument, so an
  // empty 0-by-0 double stands in for it.
  if (!input) input = QvArrayHolder::persistent(qvCreateDoubleMatrix_730(0, 0));

  // No output is requested, but one that comes back is still used. Without one, the change to a
  // value object would be lost in the copy, hence the error; a handle object was changed in place.
  if (QvArrayHolder const result = callAccessor(heldSetMethod(), 0, object, input.get())) {
    adoptResult(object, result.get());
  } else if (!classInfo_.isHandle()) {
    raise(SetFunctionReturnNoneMsgException(getName(), classInfo_.getClassName()));
  }
}

/// The set method of a value class changes a copy of the object, and returns that.
void MPropInfo::adoptResult(ZELInterface* object, qvArray const* result) const {
  ZELClass const* const cls = object ? object->getClass() : nullptr;
  ZELInterface* const returned = omGetFirstElementInterface(result);
  // Nothing to copy for a static property, which has no object, or when the method returned the
  // very object it was given.
  if (!cls || returned == object) return;
  // The class must match exactly; even an instance of a subclass is refused.
  if (!returned || returned->getClass() != cls) {
    raise(
        SetFunctionReturnWrongClassMsgException(getName(), qvGetClassName(result), cls->getName()));
  }
  // The caller keeps its own object, so the changed state is copied back into it.
  asObject(object)->copyFrom(returned);
}

}  // namespace zelo
