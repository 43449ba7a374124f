#pragma once

// The methods that a class has without anybody writing them. Each class gets its own, unless it or
// an ancestor defines a method of the same name.

#include <cstddef>
#include <vector>

#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/markers.hpp>

namespace zelo {

class ZELClassI;

/// One of the standard methods, such as disp and transpose. It gives way to any other definition.
class InheritedMethodInfo : public NativeMethodInfo, public InvisibleMetaData {
 protected:
  InheritedMethodInfo(char const* name, char const* description,
                      std::unique_ptr<ZELMethodSignature> signature);
};

/// Adds `newarray` and `empty`.
void addBuiltinStaticMethods(ZELClassI& cls);
/// Adds the methods that reshape and display arrays, and `sort` for a handle class.
void addStandardInheritedMethods(ZELClassI& cls);
/// Adds `char`, which gives the name of an enumeration member.
void addEnumerationCharConversion(ZELClassI& cls);

/// The size that the arguments of a call such as `empty(0, 3)` ask for.
struct RequestedSize {
  std::vector<std::size_t> dimensions;
  std::size_t elementCount;
};

/// Reads at least one size argument. Raises the host's error for one that is no size.
RequestedSize parseSizeArguments(MethodCall const& call);
/// The size that `empty` is asked for: 0-by-0 without arguments.
/// Raises VELKOR:class:emptyMustBeZero.
std::vector<std::size_t> parseEmptySize(MethodCall const& call);

}  // namespace zelo
