/*
 * Quotes bare access words before evaluation, and later sets the evaluated values on a
 * meta-object. Both halves take an attribute to be a property of the meta-class: its type decides
 * whether quotes are added and how the value is converted.
 */
#include <utility>

#include <zelo/classdef/definition/attributes.hpp>
#include <zelo/classdef/errors.hpp>
#include <zelo/classdef/expression.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/prop_info.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

bool takesAccess(ZELNameID const& metaClass, char const* attribute) {
  ZELClass* const cls = findDefinedClass(metaClass);
  ZELPropInfo const* const property = cls ? zeliToProp(cls->getProperty(attribute)) : nullptr;
  return property && property->getDataType().getID() == knownName<"MemberAccess">();
}

void setAttribute(ZELInterface& metaObject, ZELInterfacePtr const& property, qvArray* value) {
  ZELDataTypePtr const type = zeliToProp(property)->getDataType();
  ZELTypeConversion const* const conversion = hostConversionOf(type);
  // A type without a host conversion leaves the property as it was, without an error.
  if (!conversion) return;
  withValidValue(value, *type, *conversion, [&](ZELValue converted) {
    asObject(&metaObject)->setPropertyValueUnchecked(property, converted);
  });
}

}  // namespace

char const* quoteAccessValue(ZELNameID const& metaClass, char const* attribute, char const* text) {
  static constexpr std::pair<char const*, char const*> kAccesses[] = {
      {"private", "'private'"}, {"protected", "'protected'"}, {"public", "'public'"}};
  for (auto const& [bare, quoted] : kAccesses) {
    // The text is compared first, so the meta-class is looked up only for one of the three words.
    // For a MemberAccess property, private becomes 'private'; other text comes back as the
    // caller's own pointer.
    if (compareText(text, bare) == 0 && takesAccess(metaClass, attribute)) return quoted;
  }
  return text;
}

void applyAttributes(AttributeList const& attributes, ZELInterface& metaObject) {
  if (!metaObject.getClass()) return;
  for (auto const& [name, value] : attributes) {
    ZELInterfacePtr const property = metaObject.getProperty(name);
    if (!zeliToProp(property)) raise(BadAttributeMsgException(name));
    // An abstract property's error and lack of memory pass through unchanged. Other user
    // exceptions are rewritten to name the attribute, and keep the original message.
    try {
      setAttribute(metaObject, property, value.get());
    } catch (AbstractPropertyException const&) {
      throw;
    } catch (Quorvane::System::IUserException const& error) {
      if (isOutOfMemory(error)) throw;
      raise(BadAttributeValueMsgException(name, error.GetMessageTxt()));
    }
  }
}

}  // namespace zelo
