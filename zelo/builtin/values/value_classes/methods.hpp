#pragma once

// The methods of the value classes that do more than pass their call on.

#include <zelo/builtin/values/value_classes/builtin_method_info.hpp>
#include <zelo/core/markers.hpp>

namespace zelo {

// ---- array_methods.cpp ----

/// A method that is named after a value class: a conversion or, under the name of its own class,
/// the constructor, which stores the converted value in the object being built.
struct CtorMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;
};

/// Rearranges the elements. The first output keeps the class of the first input.
struct TransformMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;
};

/// The wrapped numbers as indices that count from 0.
struct SubsindexMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;
};

/// The static method `empty`. It makes a plain array; a subclass gets its own, which makes objects.
class EmptyMethodInfo final : public NativeMethodInfo, public InvisibleMetaData {
 public:
  explicit EmptyMethodInfo(BuiltinValueClassInfo const& valueClass);

 private:
  void run(MethodCall const& call) override;

  BuiltinValueClassInfo const& valueClass_;
};

// ---- indexing_methods.cpp ----
// Parentheses and braces index the wrapped array; a dot reaches the members of the object.

struct SubsrefMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;
};

struct SubsasgnMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;
};

/// cat, horzcat and vertcat. All parts are first converted to the dominant class.
struct CatMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;
};

enum class SubscriptKind { Malformed, Dot, ParenthesesOrBraces };

/// The kind of the first level of `subscripts`, the second argument of subsref and subsasgn.
SubscriptKind classifySubscript(qvArray const* subscripts);

/// Raises the host's error unless `call` has the two inputs of subsref.
void checkSubsrefInputs(MethodCall const& call);

// ---- function_handle_methods.cpp ----

/// Copies a function handle into the object being built, or out of an object.
struct FunctionHandleCtorMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;
};

/// Parentheses or braces on one object call the handle that it wraps.
struct FunctionHandleSubsrefMethodInfo final : BuiltinMethodInfo {
  using BuiltinMethodInfo::BuiltinMethodInfo;
  void run(MethodCall const& call) override;

 private:
  void callHandle(MethodCall const& call) const;
};

/// A built-in function that makes a plain function handle of a handle, or of an object that wraps
/// one. Raises VELKOR:class:inputMustBeScalar and VELKOR:class:inputNotValidFunctionHandle.
void functionHandleFromArgument(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs);

}  // namespace zelo
