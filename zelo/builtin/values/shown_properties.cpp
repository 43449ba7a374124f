/*
 * Decides which properties a client is shown and turns their values into host arrays. A visitor
 * walks the class while it is constructed, may go on to an object's dynamic properties, puts each
 * through its rule and gathers them by name until take() hands them over. createPropertyStruct
 * makes one field for each in that order, and callers fill the fields by number with values from
 * readPropertyAsArray or toHostArray.
 */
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
  // Lists leave out hidden properties, whereas `get` of a name passes false here and can still
  // read them.
  return isPropertyGettableByClient(client, className, property, /*visibleOnly=*/true);
}

bool isPropertySettableByClient(ZELClient const* client, ZELNameID const& className,
                                ZELInterface* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  if (!info || !info->isVisible() || info->isGrandfathered()) return false;
  // Falls back on the class that was asked about if the property has no defining class.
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
  // This calls back into visit(), so it has to stay in the body, after all members are
  // initialized. During construction a subclass's override of visit() would not be reached.
  cls.visitProperties(static_cast<ZELVisitor<ZELInterface*>*>(this));
}

// Call it before take(); it returns the visitor so that the two can be chained.
InterfacePropVisitor& InterfacePropVisitor::visitDynamicProperties(ZELInterface const& object) {
  for (ZELInterfacePtr const& property : collect(object.getDynamicProperties())) {
    offer(property, &object);
  }
  return *this;
}

bool InterfacePropVisitor::visit(ZELInterface* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  // The object cannot have a dynamic property of a name that its class has, and only the meaning
  // of such a name depends on it.
  return info && (withAbstract_ || !info->isAbstract()) && offer(property, nullptr);
}

bool InterfacePropVisitor::offer(ZELInterface* property, ZELInterface const* object) {
  // A refused property takes no place at all, so its name is listed only if another one of that
  // name is accepted and meant.
  if (!accepts_(client_, className_, property)) return false;
  // Of several properties of a name, such as a superclass's private one and a subclass's that
  // hides it from all but the superclass's code, the name lists the one that it means to the
  // client, as `get` and `set` of the name take it, in the place of the first; and none where
  // that one is not shown.
  bool const meant = isMeantByItsName(cls_, object, property, client_);
  // try_emplace leaves a known name's place alone. For A, B and a second A the places are 0, 1 and
  // again 0, so a second A that is meant replaces the first and the order stays A, B.
  auto const [place, isNew] = names_.try_emplace(nameOfProperty(property), properties_.size());
  if (isNew) {
    // Null keeps the place of the name in case the property that it means comes later.
    properties_.emplace_back(meant ? property : nullptr);
  } else if (meant) {
    properties_[place->second] = property;
  }
  return meant;
}

std::vector<ZELInterfacePtr> InterfacePropVisitor::take() {
  // Drops the names whose meant property never came. This shifts the later places, so names_ no
  // longer fits and is cleared. The visitor is spent afterwards.
  std::erase_if(properties_, [](ZELInterfacePtr const& property) { return !property; });
  names_.clear();
  return std::move(properties_);
}

DisplayVisitor::DisplayVisitor(ZELClass& cls, bool withAbstract)
    : GetVisitor(ZELGetPublicClient(), cls, withAbstract) {}

char const* nameOfProperty(ZELInterface const* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  return info ? info->getName() : "";
}

ZELDataTypePtr requireDataType(ZELInterface const* property) {
  ZELPropInfo const* const info = zeliToProp(property);
  // A deleted property is an invalid handle, which is kept apart from a live one that lacks a
  // type.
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
  // A conversion that yields null becomes [], which keeps the promise of an array that is not
  // null.
  QvArrayHolder array(converted ? converted : qvCreateDoubleMatrix_730(0, 0));
  zeloConvertArrayToExternalInPlace(array.get());
  return array;
}

QvArrayHolder readPropertyAsArray(ZELInterface* object, ZELInterface* property) {
  // The type comes first, so a property without one raises before its value is read. The loan must
  // then last until the value has been converted.
  ZELDataTypePtr const type = requireDataType(property);
  PropertyLoan const loan(object, property);
  return toHostArray(loan.value(), type, property);
}

QvArrayHolder createPropertyStruct(std::size_t rows,
                                   std::vector<ZELInterfacePtr> const& properties) {
  // Only borrows the text of the names, so `properties` must stay alive until the struct is
  // created.
  std::vector<char const*> names;
  names.reserve(properties.size());
  for (ZELInterfacePtr const& property : properties) names.push_back(nameOfProperty(property));
  return QvArrayHolder(
      qvCreateStructMatrix_730(rows, 1, static_cast<int>(names.size()), names.data()));
}

void callDisp(qvArray const* value) {
  // Asks for no outputs and passes `value` as the only input.
  invokeFunctionHandle(nullptr, 0, nullptr, 1, &value, lookupFunctionBinding("disp", 1, &value));
}

}  // namespace zelo
