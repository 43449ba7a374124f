#pragma once

#include <utility>

#include <zelo/core/export.hpp>

namespace zelo {

/// Is shown the members of a class one by one, as meta-objects or as infos.
template <class T>
class ZELO_API ZELVisitor {
 public:
  virtual ~ZELVisitor() = default;
  /// `member` stays its class's. The answer is not read: every member is shown.
  virtual bool visit(T member) = 0;
};

/// A visitor that calls a function, which returns nothing or bool. See makeVisitor.
template <class T, class Function>
class FunctionVisitor final : public ZELVisitor<T> {
 public:
  explicit FunctionVisitor(Function function) : function_(std::move(function)) {}

  bool visit(T member) override {
    if constexpr (std::is_void_v<decltype(function_(member))>) {
      function_(member);
      return true;
    } else {
      return function_(member);
    }
  }

 private:
  Function function_;
};

template <class T, class Function>
FunctionVisitor<T, Function> makeVisitor(Function function) {
  return FunctionVisitor<T, Function>(std::move(function));
}

}  // namespace zelo
