#pragma once

// The errors that a class-definition file can cause. Each takes the texts that are listed above
// it, in that order.

#include <zelo/classes/class_errors.hpp>
#include <zelo/core/errors.hpp>

namespace zelo {

// While the file is read

/// (class)
using AttemptToShadowBuiltinClassMsgException =
    CatalogError<"VELKOR:class:attemptToShadowBuiltinClass",
                 Message::ERR_ZELO_ATTEMPT_TO_SHADOW_BUILTIN_CLASS>;
/// (class)
using MemberWithClassNameMsgException =
    CatalogError<"VELKOR:class:memberHasClassName", Message::ERR_ZELO_NAME_SAME_AS_CLASS>;
/// (member, class)
using DuplicateMethodMsgException =
    CatalogError<"VELKOR:class:DuplicateMethod", Message::ERR_ZELO_DUPLICATE_METHOD>;
/// (property, class)
using SetFunctionInvalidPropMsgException =
    CatalogError<"VELKOR:class:InvalidPropertySet", Message::ERR_ZELO_INVALID_PROP_SET>;
/// (property, class)
using GetFunctionInvalidPropMsgException =
    CatalogError<"VELKOR:class:InvalidPropertyGet", Message::ERR_ZELO_INVALID_PROP_GET>;
/// (class)
using SetGetWithAttributesPropertyMsgException =
    CatalogError<"VELKOR:class:SetGetWithAttributes", Message::ERR_ZELO_SET_GET_WITH_ATTRIBUTES>;

// When the class is first used

/// (attribute)
using BadAttributeMsgException =
    CatalogError<"VELKOR:class:UnrecognizedAttribute", Message::ERR_ZELO_BAD_ATTRIBUTE>;
/// (attribute, the text of the error behind this one)
using BadAttributeValueMsgException =
    CatalogError<"VELKOR:class:BadAttributeValue", Message::ERR_ZELO_BAD_ATTRIBUTE_VALUE>;
using InconsistentSuperclassHandleMsgException =
    CatalogError<"VELKOR:class:inconsistentSuperclasses",
                 Message::ERR_ZELO_INCONSISTENT_SUPERCLASS>;
using InconsistentSuperclassConnectivity =
    CatalogError<"VELKOR:class:inconsistentSuperclassConnectivity",
                 Message::ERR_ZELO_INCONSISTENT_SUPERCLASS_CONNECTIVITY>;
/// (property, class)
using GetFunctionAbstractPropMsgException =
    CatalogError<"VELKOR:class:AbstractPropertyGet", Message::ERR_ZELO_ABSTRACT_PROP_GET,
                 AbstractPropertyException>;
/// (property, class)
using SetFunctionAbstractPropMsgException =
    CatalogError<"VELKOR:class:AbstractPropertySet", Message::ERR_ZELO_ABSTRACT_PROP_SET,
                 AbstractPropertyException>;
/// (property, class)
using InitialValueAbstractPropMsgException =
    CatalogError<"VELKOR:class:AbstractPropertyInitialValue",
                 Message::ERR_ZELO_ABSTRACT_PROP_INITIAL_VALUE, AbstractPropertyException>;
using DeleteStaticMsgException =
    CatalogError<"VELKOR:class:DeleteStatic", Message::ERR_ZELO_DELETE_STATIC>;
using DeleteAbstractMsgException =
    CatalogError<"VELKOR:class:DeleteAbstract", Message::ERR_ZELO_DELETE_ABSTRACT>;
using DeleteSealedMsgException =
    CatalogError<"VELKOR:class:DeleteSealed", Message::ERR_ZELO_DELETE_SEALED>;

// While its code runs

/// (class, property)
using DependentGetAccessMsgException =
    CatalogError<"VELKOR:class:DependentGet", Message::ERR_ZELO_DEPENDENT_GET_ACCESS>;
/// (class, property)
using DependentSetAccessMsgException =
    CatalogError<"VELKOR:class:DependentSet", Message::ERR_ZELO_DEPENDENT_SET_ACCESS>;
/// (property, class of the output, class of the object)
using SetFunctionReturnWrongClassMsgException =
    CatalogError<"VELKOR:class:SetFunctionReturn",
                 Message::ERR_ZELO_SET_FUNCTION_RETURN_WRONG_CLASS>;
/// (property, class)
using SetFunctionReturnNoneMsgException =
    CatalogError<"VELKOR:class:SetFunctionReturn", Message::ERR_ZELO_SET_FUNCTION_RETURN_NONE>;
/// (method, class or package)
using MethodUndefinedException =
    CatalogError<"VELKOR:class:undefinedMethod", Message::ERR_ZELO_UNDEFINED_METHOD>;
/// (class, the text of the delete method's error). Only ever a warning.
using DestructorErrorMsgException =
    CatalogError<"VELKOR:class:DestructorError", Message::ERR_ZELO_DESTRUCTOR_ERROR>;

}  // namespace zelo
