#pragma once

// The errors that the class model finds in a class's definition. Each takes the texts that are
// listed above it, in that order: `raise(SealedClassMsgException(name))`.

#include <zelo/core/errors.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

/// (class)
using ClassNotOnPathMsgException =
    CatalogError<"VELKOR:class:NotOnPath", Message::ERR_ZELO_CLASS_NOT_ON_PATH>;

/// The base of the errors about abstract properties.
class AbstractPropertyException : public ZELMsgException {
 public:
  using ZELMsgException::ZELMsgException;
};

/// (property, class)
using DuplicateCIPropMsgException =
    CatalogError<"VELKOR:class:DuplicateCIProperty", Message::ERR_ZELO_DUPLICATE_CI_PROP>;
/// (event, class)
using DuplicateEventMsgException =
    CatalogError<"VELKOR:class:DuplicateEvent", Message::ERR_ZELO_DUPLICATE_EVENT>;
/// (member, class)
using DuplicateEnumMsgException =
    CatalogError<"VELKOR:class:DuplicateEnum", Message::ERR_ZELO_DUPLICATE_ENUM>;

/// (property, class, superclass)
using PropertyTypeMismatchMsgException =
    CatalogError<"VELKOR:class:PropertyTypeMismatch", Message::ERR_ZELO_PROP_TYPE_MISMATCH>;
/// (property, class, superclass)
using InconsistentAccessAbstractPropMsgException =
    CatalogError<"VELKOR:class:AbstractPropertyInconsistentAccess",
                 Message::ERR_ZELO_ABSTRACT_PROP_INCONSISTENT_ACCESS, AbstractPropertyException>;
/// (property, class, superclass)
using PropertyRedefinedMsgException =
    CatalogError<"VELKOR:class:RedefinedProperty", Message::ERR_ZELO_PROPERTY_REDEFINED>;
/// (property, one superclass, the other)
using ConflictingSuperClassPropMsgException =
    CatalogError<"VELKOR:class:conflictingSuperClassProperty",
                 Message::ERR_ZELO_CONFLICTING_SUPER_CLASS_PROP>;
/// (property, class, the text of the error behind this one)
using IllegalInitialValueMsgException =
    CatalogError<"VELKOR:class:IllegalInitialValue", Message::ERR_ZELO_ILLEGAL_INITIAL_VALUE>;

/// (method, class, superclass)
using MethodOverrideAccessMsgException =
    CatalogError<"VELKOR:class:methodOverrideAccess", Message::ERR_ZELO_METHOD_OVERRIDE_ACCESS>;
/// (method, class, superclass)
using MethodOverrideSealedMsgException =
    CatalogError<"VELKOR:class:methodOverrideSealed", Message::ERR_ZELO_METHOD_OVERRIDE_SEALED>;
/// (method, class)
using MethodAmbiguousMsgException =
    CatalogError<"VELKOR:class:methodAmbiguous", Message::ERR_ZELO_METHOD_AMBIGUOUS>;

/// (class)
using AbstractClassMsgException =
    CatalogError<"VELKOR:class:abstract", Message::ERR_ZELO_ABSTRACT_CLASS>;
/// (superclass)
using InvalidSuperclassMsgException =
    CatalogError<"VELKOR:class:InvalidSuperClass", Message::ERR_ZELO_INVALID_SUPERCLASS>;
/// (class, the same class)
using RecursiveSuperclassMsgException =
    CatalogError<"VELKOR:class:RecursiveSuperClass", Message::ERR_ZELO_RECURSIVE_SUPERCLASS>;
/// (class) Its objects were made with the superclasses that it had: their data, their counts.
using ParentChangeMsgException =
    CatalogError<"VELKOR:dispatcher:objectParentCount", Message::ERR_ZELO_INVALID_PARENT_CHANGE>;
/// (class)
using RecursiveDefinitionMsgException =
    CatalogError<"VELKOR:class:RecursiveDefinition", Message::ERR_ZELO_RECURSIVE_DEF>;
/// (superclass)
using SealedClassMsgException = CatalogError<"VELKOR:class:sealed", Message::ERR_ZELO_SEALED_CLASS>;

[[noreturn]] inline void raiseUndefinedCustomMetaClass(ZELNameID const& metaClassName) {
  raiseMessageError("VELKOR:class:UndefinedCustomMetaClass", Message::ERR_ZELO_UNDEFINED_META_CLASS,
                    metaClassName);
}

}  // namespace zelo
