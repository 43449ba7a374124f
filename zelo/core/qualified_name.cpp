#include <cstring>
#include <string_view>

#include <zelo/core/qualified_name.hpp>

namespace zelo {

QualifiedName splitQualifiedName(char const* name) {
  char const* const dot = std::strrchr(orEmpty(name), '.');
  return {extractPackageName(name), dot ? dot + 1 : name};
}

ZELNameID extractPackageName(char const* name) {
  char const* const dot = std::strrchr(orEmpty(name), '.');
  return dot && dot != name ? ZELNameID(name, 0, dot - name) : ZELNameID();
}

bool namesNoClass(char const* name) {
  std::string_view const text = orEmpty(name);
  return text.empty() || text.ends_with('.');
}

ZELNameID qualifyName(ZELNameID const& package, char const* name) {
  return ZELString(package, name, '.');
}

}  // namespace zelo
