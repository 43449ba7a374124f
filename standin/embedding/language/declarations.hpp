// What a file declares. host.hpp describes the text.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace standin {

struct Attribute {
  std::string name;
  std::string value;
};

using Attributes = std::vector<Attribute>;

/// A name with its data type, which is empty when none is given.
struct Typed {
  std::string name;
  std::string type;
};

struct Signature {
  std::string name;
  std::vector<Typed> inputs;
  std::vector<Typed> outputs;
};

struct PropertyDeclaration {
  Typed variable;
  std::optional<std::string> defaultValue;
};

struct MethodDeclaration {
  Signature signature;
  bool signatureOnly = false;
};

struct EventDeclaration {
  std::string name;
};

struct EnumDeclaration {
  std::string name;
  std::optional<std::string> arguments;
};

struct MemberDeclaration {
  std::variant<PropertyDeclaration, MethodDeclaration, EventDeclaration, EnumDeclaration> what;
  Attributes attributes;
};

/// A constructor's call of a superclass's constructor.
struct SuperCall {
  std::string superclass;
  std::string arguments;
};

struct ClassDeclaration {
  std::string name;
  Attributes attributes;
  /// One for each superclass, in order.
  std::vector<SuperCall> superCalls;
  bool callsSuperclassesItself = false;
  /// In the order of the file. There is always a constructor among them.
  std::vector<MemberDeclaration> members;
};

/// Whether the text begins as a class file does.
bool declaresClass(std::string_view text);

/// These two raise "standin:parseError", which names `file` and the line.
ClassDeclaration parseClassFile(std::string_view text, std::string const& file);
Signature parseFunctionFile(std::string_view text, std::string const& file);

}  // namespace standin
