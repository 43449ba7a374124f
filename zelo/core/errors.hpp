#pragma once

// How a user error is declared and raised, and those errors that more than one folder raises.

#include <zelo/core/exception.hpp>
#include <zelo/core/literal.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// An error with a fixed identifier and message, made from the message's arguments in the order
/// of its placeholders. `Base` must take an identifier and a text.
template <Literal id, Message message, class Base = ZELMsgException>
class CatalogError : public Base {
 public:
  template <class... Args>
  explicit CatalogError(Args const&... args)
      : Base(id.text, formatCatalogMessage(message, args...).c_str()) {}
};

/// Lets the array library clean up, then throws `error`.
template <class Error>
[[noreturn]] void raise(Error const& error) {
  qvCleanupForThrow();
  throw error;
}

/// Whether `error` reports exhausted memory, be it ours, the host's or the standard library's.
/// Code that drops a user's errors lets these pass where going on would lose data.
bool isOutOfMemory(std::exception const& error) noexcept;

/// (qualifier, property)
using AmbiguousPropertyNameMsgException =
    CatalogError<"VELKOR:class:AmbiguousProperty",
                 Message::ERR_ZELO_AMBIGUOUS_PROPERTY_NAME_EXCEPTION>;
/// (property, class)
using InvalidPropertyNameMsgException =
    CatalogError<"VELKOR:class:InvalidProperty", Message::ERR_ZELO_INVALID_PROPERTY_NAME_EXCEPTION>;
/// (property, class)
using SetDeniedMsgException =
    CatalogError<"VELKOR:class:SetProhibited", Message::ERR_ZELO_SET_ACCESS_DENIED>;
/// (property, class)
using GetDeniedMsgException =
    CatalogError<"VELKOR:class:GetProhibited", Message::ERR_ZELO_GET_ACCESS_DENIED>;
/// (property)
using DuplicatePropMsgException =
    CatalogError<"VELKOR:class:PropertyInUse", Message::ERR_ZELO_DUPLICATE_PROP>;
/// (type)
using InvalidTypeMsgException =
    CatalogError<"VELKOR:class:InvalidType", Message::ERR_ZELO_INVALID_TYPE>;
/// (class)
using RequireClassMsgException =
    CatalogError<"VELKOR:class:RequireClass", Message::ERR_ZELO_REQUIRE_CLASS>;
using RequireScalarMsgException =
    CatalogError<"VELKOR:class:RequireScalar", Message::ERR_ZELO_REQUIRE_SCALAR>;
using RequireStringMsgException =
    CatalogError<"VELKOR:class:RequireString", Message::ERR_ZELO_REQUIRE_STRING>;
using InvalidHandleMsgException =
    CatalogError<"VELKOR:class:InvalidHandle", Message::ERR_ZELO_INVALID_HANDLE>;

[[noreturn]] void raiseInvalidHandle();
[[noreturn]] void raiseInvalidProperty(char const* property, char const* className);
/// `property` as the caller wrote it; `qualifier` is the class's name, or empty.
[[noreturn]] void raiseAmbiguousProperty(char const* property, char const* qualifier);
[[noreturn]] void raiseGetProhibited(char const* property, char const* className);
[[noreturn]] void raiseSetProhibited(char const* property, char const* className);

}  // namespace zelo
