#include <string_view>
#include <unordered_map>
#include <vector>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/conversion.hpp>
#include <zelo/bridge/arrays/host_values.hpp>
#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/bridge/calls/method_call.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/bridge/user_errors.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/host/drosk/object_system.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {
namespace {

/// A persistent array with the value, whoever may see it; none if reading it raises a user error.
QvArrayHolder readForStruct(ZELInterface* object, ZELInterface* property) {
  return unlessUserError(QvArrayHolder(), [&] {
    LanguageCallGuard const guard;
    ZELDataTypePtr const type = zeliToProp(property)->getDataType();
    PropertyLoan const loan(object, property);
    return QvArrayHolder::persistent(toHostArray(type, loan.value()).release());
  });
}

/// The properties of the object that a struct shows, one for each name, in the order of the
/// visit. Of several of one name, such as a superclass's private one and a subclass's that hides
/// it from all but the superclass's code, or an object's dynamic one, it is the one that the name
/// means to `client`, or none if that one is not among them; no other is read.
std::vector<ZELInterfacePtr> propertiesForStruct(ZELClass& cls, ZELInterface* object,
                                                 ZELClient const* client) {
  std::vector<ZELInterfacePtr> properties;
  auto visitor = makeVisitor<ZELInterface*>([&](ZELInterface* property) {
    ZELPropInfo const* const info = zeliToProp(property);
    if (info && !info->isAbstract()) properties.emplace_back(property);
  });
  cls.visitProperties(&visitor);
  for (ZELInterfacePtr const& property : collect(object->getDynamicProperties())) {
    visitor.visit(property);
  }

  // Each name has the place of its first property, as a field would.
  std::unordered_map<std::string_view, std::size_t> placeOfName;
  std::vector<std::size_t> places;
  std::vector<std::size_t> counts;
  for (ZELInterfacePtr const& property : properties) {
    auto const [place, isNew] =
        placeOfName.try_emplace(zeliToProp(property)->getName(), counts.size());
    if (isNew) counts.push_back(0);
    places.push_back(place->second);
    ++counts[place->second];
  }
  std::vector<ZELInterfacePtr> chosen(counts.size());
  for (std::size_t i = 0; i < properties.size(); ++i) {
    std::size_t const place = places[i];
    if (counts[place] == 1 || isMeantByItsName(cls, object, properties[i], client)) {
      chosen[place] = std::move(properties[i]);
    }
  }
  std::erase_if(chosen, [](ZELInterfacePtr const& property) { return !property; });
  return chosen;
}

void addField(qvArray* structure, ZELInterface* object, ZELInterface* property) {
  // A copy: a get method may delete a dynamic property.
  ZELString const name = zeliToProp(property)->getName();
  QvArrayHolder value = readForStruct(object, property);
  if (!value) return;
  int const field = qvAddField(structure, name);
  qvSetFieldByNumber_730(structure, 0, field, value.release());
}

qvArray* convertToStruct(qvArray const* array) {
  if (!svIsFeatureEnabled(kStructConversionFeature)) return nullptr;
  issueMessageWarning("VELKOR:structOnObject", Message::WARN_ZELO_STRUCT_USE);

  ZELInterfacePtr const object = omGetFirstElementInterface(array);
  if (!omGetArrayClass(array, false) || !object) return nullptr;
  if (object->isHandle() && object->isDestroyed()) raiseInvalidHandle();
  // The element's own class: in a heterogeneous array it defines what the array's class leaves
  // abstract, and has properties of its own.
  ZELClass* const cls = object->getClass();
  if (!cls) raiseInvalidHandle();

  auto const structure = QvArrayHolder::persistent(qvCreateStructMatrix_730(1, 1, 0, nullptr));
  for (ZELInterfacePtr const& property : propertiesForStruct(*cls, object, getCallingClient())) {
    addField(structure.get(), object, property);
  }
  return qvCreateSharedDataCopy(structure.get());
}

/// What `converter` makes of `array`; none if it fails.
QvArrayHolder callConverter(qvArray const* converter, qvArray const* array) {
  if (isOpaqueMetaDataArray(array)) return {};
  return unlessUserError(QvArrayHolder(), [&] {
    ErrorModeGuard const quiet(kQvErrorModeOff);
    LanguageCallGuard guard;
    qvArray* result = nullptr;
    invokeOpaqueMethod(converter, false, array, 1, &result, 0, nullptr, getCallingClient());
    return QvArrayHolder(guard.keep(result));
  });
}

qvArray* convertToClass(qvArray const* array, char const* className) {
  QvArrayHolder const converter(findMethodForArray(array, className));
  if (!converter) {
    return qvIsA(array, className) ? getBuiltinClassDataCopy(array, className) : nullptr;
  }
  QvArrayHolder result = callConverter(converter.get(), array);
  return qvIsA(result.get(), className) ? result.release() : nullptr;
}

}  // namespace

qvArray* omCreateConvertedCopy(qvArray const* array, qvClassID target) {
  if (target == kQvCell) return nullptr;
  if (target == kQvStruct) return convertToStruct(array);
  if (target < kQvObject) return convertToClass(array, qvArrayClassIDName(target));
  Mobject_system* const objectSystem = droGetObjectSystem();
  return objectSystem ? convertToClass(array, objectSystem->getClassName(target)) : nullptr;
}

}  // namespace zelo
