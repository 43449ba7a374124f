#pragma once

#include <string>

#include <zelo/core/export.hpp>
#include <zelo/host/varn.hpp>

namespace zelo {

/// Base of the errors that the user of the host must hear about. It carries nothing itself.
class ZELO_API ZELException : public Quorvane::System::IUserException {
 public:
  std::string const& GetID() const override;
  std::string const& GetMessageTxt() const override;

  /// The identifier and the text as C strings; null in this class.
  virtual char const* getID() const;
  virtual char const* getMessage() const;
};

/// A user error: an identifier such as "VELKOR:class:InvalidHandle" and a finished text.
class ZELO_API ZELMsgException : public ZELException {
 public:
  ZELMsgException() = default;
  ZELMsgException(char const* id, char const* text);
  /// Takes its text from the catalogue: message `number`, formatted with the further arguments.
  ZELMsgException(char const* id, unsigned long number, ...);

  std::string const& GetID() const override;
  std::string const& GetMessageTxt() const override;
  char const* getID() const override;
  char const* getMessage() const override;

 private:
  std::string text_;
  std::string id_;
};

/// VELKOR:class:OutOfMemory.
class ZELO_API ZELOutOfMemoryException : public ZELMsgException {
 public:
  ZELOutOfMemoryException();
};

/// An enumeration was asked for an element that it does not have.
class ZELO_API ENoElements : public Quorvane::System::IInternalException {};

/// ZELInterface::lock of an object that is locked already.
class ZELO_API EInterfaceLocked : public Quorvane::System::InternalException {};

/// The object cannot take the child, or the client may not give it one.
class ZELO_API EConnectionRefusedByParent : public Quorvane::System::InternalException {};

/// A child was taken from an object that cannot have any.
class ZELO_API ENotChild : public Quorvane::System::InternalException {};

}  // namespace zelo
