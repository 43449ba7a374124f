// What the language's `which` and `what` say about a file in a package or class folder.

#include <optional>
#include <string_view>

#include <zelo/dispatch/hook.hpp>

namespace zelo {
namespace {

struct FilePlace {
  std::string dottedName;  ///< The packages and the class, each with a dot behind it.
  std::optional<std::string_view> className;
  std::string_view fileName;
};

FilePlace locateFile(char const* path) {
  std::string_view const text(path);
  FilePlace place;
  std::size_t begin = 0;
  for (std::size_t end = 0; end < text.size(); ++end) {
    if (!tolIsPathNameSep(path, end)) continue;
    std::string_view const folder = text.substr(begin, end - begin);
    if (begin > 0 && !place.className && (folder.starts_with('+') || folder.starts_with('@'))) {
      place.dottedName.append(folder.substr(1)).push_back('.');
      if (folder.front() == '@') place.className = folder.substr(1);
    }
    begin = end + 1;
  }
  place.fileName = text.substr(begin);
  return place;
}

}  // namespace

bool Mobject_system_impl::describeFile(char const* path, std::string& description) {
  auto [dottedName, className, fileName] = locateFile(path);
  if (dottedName.empty()) return false;
  if (!className && !(dispatcher_ && tolIsFileClassdef(dispatcher_->get_path(), path))) {
    description = kStaticFunctionText;
    return true;
  }

  std::size_t const dot = fileName.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view const baseName = fileName.substr(0, dot);
  if (className) {
    dottedName.pop_back();
  } else {
    dottedName += baseName;
  }
  description = dottedName + (!className || className == baseName ? " constructor" : " method");
  return true;
}

}  // namespace zelo
