#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/errors.hpp>
#include <zelo/classdef/definition/class_info.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

using Quorvane::System::IUserException;

/// What saveobj answers; empty if it fails or gives no output.
QvArrayHolder callSaveobj(qvArray const* method, qvArray const* object, ZELClassI const& cls) {
  ErrorModeGuard const errorMode(kQvErrorModeAll);
  LanguageCallGuard const guard;
  try {
    qvArray* output = nullptr;
    if (invokeOpaqueMethod(method, false, object, 1, &output, 0, nullptr, cls.client())) {
      return QvArrayHolder::persistent(output);
    }
  } catch (IUserException const& error) {
    issueMessageWarning(error.GetID().c_str(), Message::WARN_ZELO_SAVE_ERROR, cls.getName(),
                        error.GetMessageTxt());
  } catch (std::exception const&) {
    char const* id = nullptr;
    char const* text = nullptr;
    qvGetLastErrIdAndMsg(&id, &text);
    issueMessageWarning(id, Message::WARN_ZELO_SAVE_ERROR, cls.getName(), text);
  }
  return {};
}

/// The first object that loadobj answers; null if it fails or answers an empty array.
ZELInterfacePtr callLoadobj(qvArray const* method, qvArray const* saved, ZELClassI const& cls) {
  LanguageCallGuard const guard;
  try {
    QvArrayHolder output;
    invokeOpaqueMethod(method, true, nullptr, 1, output.slot(), 1, &saved, cls.client());
    if (!output || !omIsZELO(output.get())) throwMustReturnObject(cls.getName().c_str());
    return omGetFirstElementInterface(output.get());
  } catch (IUserException const& error) {
    issueMessageWarning(error.GetID().c_str(), Message::WARN_ZELO_LOAD_CLASS_ERROR, cls.getName(),
                        error.GetMessageTxt());
    return {};
  }
}

}  // namespace

bool MDefinedClassInfo::customSave(ZELInterfacePtr const& object, ZELValue& value,
                                   ZELDataTypePtr& type) {
  ZELClassI const* const cls = classObjectOf(*object);
  if (!cls) return false;
  QvArrayHolder const array(omCreateZELOScalarFromInterface(object));
  QvArrayHolder const method(findMethodForArray(array.get(), knownName<"saveobj">()));
  if (!method) return false;
  QvArrayHolder saved = callSaveobj(method.get(), array.get(), *cls);
  if (!saved) return false;

  bool const replacesObject = !qvIsA(saved.get(), cls->getName().c_str());
  type = ZELDataTypePtr(knownName<"any">());
  value = saved.release();
  return replacesObject;
}

void MDefinedClassInfo::customLoad(ZELInterfacePtr& object, ZELValue value,
                                   ZELDataTypePtr const& type) {
  ZELClassI const* const cls = classObjectOf(*object);
  if (!cls) return;
  // The static method of the class's name, as "pkg.K.loadobj" names it; without building that
  // name, which each object loaded would intern and split anew.
  QvArrayHolder const method(
      cls->getName().isNULL()
          ? nullptr
          : createMethodMetaDataArray(cls->getName(), knownName<"loadobj">(), true));
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  if (!method || !conversion) return;

  QvArrayHolder const saved(conversion->convertToExternal(value).as<qvArray*>());
  if (ZELInterfacePtr loaded = callLoadobj(method.get(), saved.get(), *cls))
    object = std::move(loaded);
}

}  // namespace zelo
