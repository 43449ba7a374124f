#include <string>

#include <standin/embedding/builtins/builtins.hpp>
#include <standin/embedding/builtins/indexing.hpp>
#include <standin/embedding/builtins/members.hpp>

namespace standin {
namespace {

void requireScalar(qvArray const* array, char const* name) {
  if (qvIsScalar(array)) return;
  qvErrMsgIdAndTxt("VELKOR:scalarRequired", "'%s' can be reached on one element only.", name);
}

[[noreturn]] void raiseNoSuchMember(qvArray const* array, char const* name) {
  qvErrMsgIdAndTxt("VELKOR:noSuchMember", "This %s has no member '%s'.", qvGetClassName(array),
                   name);
}

void setField(qvArray* array, char const* name, qvArray const* value) {
  if (builtin::isPlaceholder(array)) {
    ArrayPtr const blank(qvCreateStructMatrix_730(1, 1, 0, nullptr));
    qvMoveCopyOntoHeader(array, blank.get());
  }
  if (!qvIsStruct(array) && qvGetFieldNumber(array, name) < 0) raiseNoSuchMember(array, name);
  requireScalar(array, name);
  // Copied first, because the value may be the array itself.
  ArrayPtr copy = builtin::share(value);
  int const field = qvAddField(qvUnshareShallowEx(array), name);
  ArrayPtr const old(qvGetFieldByNumber_730(array, 0, field));
  qvSetFieldByNumber_730(array, 0, field, copy.release());
}

}  // namespace

ArrayPtr builtin::findProperty(qvArray const* array, char const* name) {
  return ArrayPtr(qvGetCallbacks(array).lookupProperty(array, name));
}

void builtin::callMember(qvArray const* array, char const* name, int nlhs, qvArray** plhs,
                         Inputs arguments) {
  qvOpaqueCallbacks const& type = qvGetCallbacks(array);
  auto const nrhs = static_cast<int>(arguments.size());
  auto** const prhs = const_cast<qvArray**>(arguments.data());

  if (array->opaque_kind != kQvMetaDataKind) {
    ArrayPtr const method(type.findMethod(array, name));
    if (method && type.callMethodOnObject(method.get(), array, nlhs, plhs, nrhs, prhs)) return;
  }
  std::string const qualifiedName = std::string(qvGetClassName(array)) + '.' + name;
  ArrayPtr const method(type.findStaticMethod(qualifiedName.c_str()));
  if (method && type.callStaticMethod(method.get(), nlhs, plhs, nrhs, prhs)) return;

  // Reading it as a property makes the object system say what is wrong.
  if (qvIsEmpty(array)) raiseNoSuchMember(array, name);
  plhs[0] = type.getPropertyByName(array, 0, name);
}

qvArray* getMember(qvArray const* array, char const* name) {
  qvArray* result = nullptr;
  if (!isOpaque(array)) {
    if (qvGetFieldNumber(array, name) < 0) raiseNoSuchMember(array, name);
    requireScalar(array, name);
    result = builtin::share(qvGetField_730(array, 0, name)).release();
  } else if (ArrayPtr const property = builtin::findProperty(array, name)) {
    requireScalar(array, name);
    result = qvGetCallbacks(array).getPropertyByMetaData(array, property.get());
  } else {
    builtin::callMember(array, name, 0, &result, {});
  }
  qvSetArrayScope(result, kQvTemporary);
  return result;
}

void setMember(qvArray* array, char const* name, qvArray const* value) {
  if (!isOpaque(array)) return setField(array, name, value);
  requireScalar(array, name);
  ArrayPtr const itself(value == array ? qvCreateSharedDataCopy(value) : nullptr);
  if (itself) value = itself.get();
  // A class array stands for its class: there is nothing in it to keep apart.
  if (array->opaque_kind != kQvMetaDataKind && qvIsShared(array)) qvUnshareShallowEx(array);

  if (ArrayPtr const property = builtin::findProperty(array, name)) {
    qvGetCallbacks(array).setPropertyByMetaData(array, property.get(), orEmpty(value));
  } else {
    qvGetCallbacks(array).setPropertyByName(array, 0, name, orEmpty(value));
  }
}

}  // namespace standin
