#include <zelo/bridge/arrays/property_access.hpp>
#include <zelo/bridge/calls/language_call.hpp>
#include <zelo/bridge/member_visibility.hpp>
#include <zelo/builtin/values/shown_properties.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/host_call.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/objects/property_access.hpp>
#include <zelo/types/reference_kinds.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

[[noreturn]] void raiseMissingType(ZELInterface const* property) {
  raiseMessageError("VELKOR:class:MissingType", Message::ERR_ZELO_MISSING_TYPE,
                    nameOfProperty(property));
}

}  // namespace

bool isPropertyReadableByClient(ZELClient const* client, ZELNameID const& className,
                                ZELInterface* property) {
  return isPropertyGettableByClient(client, className, property, /*visibleOnly=*/true);
}

bool isPropertySettableByClient(ZELClient const* client, ZELNameID const& className,
                                ZELInterface* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  if (!info || !info->isVisible() || info->isGrandfathered()) return false;
  ZELClass const* const definingClass = zeliClassOfMember(property);
  return doesClientHaveAccess(client, definingClass ? definingClass->getName() : className,
                              info->getMemberSetAccess());
}

InterfacePropVisitor::InterfacePropVisitor(Rule accepts, ZELClient const* client, ZELClass& cls,
                                           bool withAbstract)
    : accepts_(accepts),
      client_(client),
      withAbstract_(withAbstract),
      cls_(cls),
      className_(cls.getName()) {
  cls.visitProperties(static_cast<ZELVisitor<ZELInterface*>*>(this));
}

InterfacePropVisitor& InterfacePropVisitor::visitDynamicProperties(ZELInterface const& object) {
  for (ZELInterfacePtr const& property : collect(object.getDynamicProperties())) offer(property);
  return *this;
}

bool InterfacePropVisitor::visit(ZELInterface* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  return info && (withAbstract_ || !info->isAbstract()) && offer(property);
}

bool InterfacePropVisitor::offer(ZELInterface* property) {
  if (!accepts_(client_, className_, property)) return false;
  auto const [place, isNew] = names_.try_emplace(nameOfProperty(property), properties_.size());
  if (isNew) {
    properties_.emplace_back(property);
    return true;
  }
  // Another of the name: a superclass's private property, which one of a subclass hides from all
  // but the superclass's own code. The object's dynamic properties come last, and a class's
  // property of their name wins over them on every road, so the classes alone decide.
  if (!isMeantByItsName(cls_, nullptr, property, client_)) return false;
  properties_[place->second] = property;
  return true;
}

DisplayVisitor::DisplayVisitor(ZELClass& cls, bool withAbstract)
    : GetVisitor(ZELGetPublicClient(), cls, withAbstract) {}

char const* nameOfProperty(ZELInterface const* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  return info ? info->getName() : "";
}

ZELDataTypePtr requireDataType(ZELInterface const* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  if (!info) raiseInvalidHandle();
  ZELDataTypePtr type = info->getDataType();
  if (type.isNULL()) raiseMissingType(property);
  return type;
}

QvArrayHolder toHostArray(ZELValue value, ZELDataTypePtr const& type,
                          ZELInterface const* property) {
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  if (!conversion) raiseMissingType(property);
  auto* const converted = conversion->convertToExternal(value).as<qvArray*>();
  QvArrayHolder array(converted ? converted : qvCreateDoubleMatrix_730(0, 0));
  zeloConvertArrayToExternalInPlace(array.get());
  return array;
}

QvArrayHolder readPropertyAsArray(ZELInterface* object, ZELInterface* property) {
  ZELDataTypePtr const type = requireDataType(property);
  PropertyLoan const loan(object, property);
  return toHostArray(loan.value(), type, property);
}

QvArrayHolder createPropertyStruct(std::size_t rows,
                                   std::vector<ZELInterfacePtr> const& properties) {
  std::vector<char const*> names;
  names.reserve(properties.size());
  for (ZELInterfacePtr const& property : properties) names.push_back(nameOfProperty(property));
  return QvArrayHolder(
      qvCreateStructMatrix_730(rows, 1, static_cast<int>(names.size()), names.data()));
}

void callDisp(qvArray const* value) {
  invokeFunctionHandle(nullptr, 0, nullptr, 1, &value, lookupFunctionBinding("disp", 1, &value));
}

}  // namespace zelo
