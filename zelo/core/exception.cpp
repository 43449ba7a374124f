/*
 * Supplies the texts of user errors: the base answers with empty strings or null pointers, while
 * ZELMsgException answers from strings of its own, so what its getters return is good only as long
 * as the exception object.
 */
#include <zelo/core/catalog.hpp>
#include <zelo/core/exception.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/text.hpp>

namespace zelo {
namespace {

/// The empty identifier and text of the base: two objects, each the same on every call.
template <int which>
std::string const& emptyText() {
  // Static because the getters return references, which must outlive the call.
  static std::string const empty;
  return empty;
}

}  // namespace

std::string const& ZELException::GetID() const { return emptyText<0>(); }
std::string const& ZELException::GetMessageTxt() const { return emptyText<1>(); }
char const* ZELException::getID() const { return nullptr; }
char const* ZELException::getMessage() const { return nullptr; }

ZELMsgException::ZELMsgException(char const* id, char const* text)
    : text_(orEmpty(text)), id_(orEmpty(id)) {}

ZELMsgException::ZELMsgException(char const* id, unsigned long number, ...) : id_(orEmpty(id)) {
  std::va_list arguments;
  va_start(arguments, number);
  // Ends the argument list even if formatting throws.
  ScopeExit const end([&] { va_end(arguments); });
  text_ = formatMessageList(number, arguments);
}

std::string const& ZELMsgException::GetID() const { return id_; }
std::string const& ZELMsgException::GetMessageTxt() const { return text_; }
char const* ZELMsgException::getID() const { return id_.c_str(); }
char const* ZELMsgException::getMessage() const { return text_.c_str(); }

// The formatted temporary lives until the base constructor has finished, so its characters are
// still there to be copied.
ZELOutOfMemoryException::ZELOutOfMemoryException()
    : ZELMsgException("VELKOR:class:OutOfMemory",
                      formatCatalogMessage(Message::ERR_ZELO_OUT_OF_MEMORY).c_str()) {}

}  // namespace zelo
