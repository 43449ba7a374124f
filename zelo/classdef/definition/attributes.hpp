#pragma once

// There is no table of attribute names. An attribute is a property of the meta-object of the class
// or member that it is given to, so the meta-classes decide what a file may say.

#include <vector>

#include <zelo/core/array_holder.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

struct AttributeEntry {
  ZELNameID name;
  QvArrayHolder value;  ///< Empty if the expression gave none.
};

using AttributeList = std::vector<AttributeEntry>;

/// The expression to evaluate for an attribute of `metaClass`: `text`, but in quotes if it is a
/// bare access such as private and the attribute takes one.
char const* quoteAccessValue(ZELNameID const& metaClass, char const* attribute, char const* text);

/// Sets the attributes in order, and stops at the first that raises: with
/// VELKOR:class:UnrecognizedAttribute, VELKOR:class:BadAttributeValue or an
/// AbstractPropertyException.
void applyAttributes(AttributeList const& attributes, ZELInterface& metaObject);

}  // namespace zelo
