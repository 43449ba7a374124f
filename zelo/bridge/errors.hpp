// The errors of calls and constructions.

#pragma once

#include <zelo/core/errors.hpp>

namespace zelo {

/// (superclass, calling class)
using RequireSuperclassMsgException =
    CatalogError<"VELKOR:class:RequireSuperClass", Message::ERR_ZELO_REQUIRE_SUPERCLASS>;
/// (method, class)
using InvalidStaticMethodMsgException =
    CatalogError<"VELKOR:class:InvalidStaticMethod", Message::ERR_ZELO_INVALID_STATIC_METHOD>;
/// (property, class)
using InvalidStaticPropertyMsgException =
    CatalogError<"VELKOR:class:InvalidStaticProperty", Message::ERR_ZELO_INVALID_STATIC_PROPERTY>;
/// (method, class)
using MethodAccessMsgException =
    CatalogError<"VELKOR:class:MethodRestricted", Message::ERR_ZELO_METHOD_RESTRICTED>;
/// (superclass)
using NoMatchingSuperConstructorMsgException =
    CatalogError<"VELKOR:class:NoMatchingSuperConstructor",
                 Message::ERR_ZELO_NO_MATCHING_SUPERCONSTRUCTOR>;
/// (class)
using MustReturnObjectMsgException =
    CatalogError<"VELKOR:class:mustReturnObject", Message::ERR_ZELO_MUST_RETURN_OBJECT>;
/// (class)
using InvalidClassMsgException =
    CatalogError<"VELKOR:class:InvalidClass", Message::ERR_ZELO_INVALID_CLASS>;

// The message takes the superclass first, the caller of this gives the calling class first, so the
// two are swapped here. When geo.Circle names geo.Shape without deriving from it, the call is
// ("geo.Circle", "geo.Shape") and the message receives geo.Shape, then geo.Circle. Both are plain
// texts, so a mix-up compiles and shows only in the wording.
[[noreturn]] inline void throwRequireSuperclass(char const* callingClass, char const* superclass) {
  raise(RequireSuperclassMsgException(superclass, callingClass));
}

// Swapped in the same way: class first here, property first in the message.
[[noreturn]] inline void throwInvalidStaticProperty(char const* className, char const* property) {
  raise(InvalidStaticPropertyMsgException(property, className));
}

// Raised both when no constructor of the superclass takes the arguments and when a superclass
// without constructors is given some.
[[noreturn]] inline void throwNoMatchingSuperConstructor(char const* superclass) {
  raise(NoMatchingSuperConstructorMsgException(superclass));
}

[[noreturn]] inline void throwMustReturnObject(char const* className) {
  raise(MustReturnObjectMsgException(className));
}

}  // namespace zelo
