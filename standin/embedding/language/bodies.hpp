// The C++ callables behind the language's functions and expressions.

#pragma once

#include <string>
#include <unordered_map>

#include <standin/embedding/body.hpp>

namespace standin {

/// Bodies by name. A name keeps its place for ever, so that a function need find it only once.
class BodyTable {
 public:
  /// The place of that name's body, which is empty while none is bound.
  Body& operator[](std::string const& name) { return bodies_[name]; }

  /// Null unless a body is bound.
  Body const* find(std::string const& name) const;

  void unbindAll();

 private:
  std::unordered_map<std::string, Body> bodies_;
};

/// By the function's full name, or by the full path of its file, which takes precedence.
BodyTable& functionBodies();

/// By the expression's text.
BodyTable& expressionBodies();

}  // namespace standin
