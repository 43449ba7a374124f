#include <algorithm>
#include <cctype>
#include <cstring>

#include <standin/tolpa/records.hpp>

bool standin::namesMatch(std::string_view a, std::string_view b, tolCaseRule caseRule) {
  if (caseRule != tolCASE_IGNORE) return a == b;
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
    return std::tolower(x) == std::tolower(y);
  });
}

bool tolIsPathNameSep(char const* path, std::size_t position) {
  return path[position] == kTolPathSeparator;
}

char const* tolSeparatePathName(char const* path, std::string* directory) {
  if (!path) path = "";
  char const* const separator = std::strrchr(path, kTolPathSeparator);
  if (directory) directory->assign(path, separator ? separator : path);
  char const* const name = separator ? separator + 1 : path;
  return *name ? name : nullptr;
}

char const* tolFindFileExt(char const* path) {
  char const* const name = tolSeparatePathName(path, nullptr);
  return name ? std::strrchr(name, '.') : nullptr;
}

bool tolIsPrivateDirName(char const* path) {
  char const* const name = tolSeparatePathName(path, nullptr);
  return name && name == standin::kPrivateFolder;
}

bool tolGetObjectNameFromPath(tolPath, char const* file, std::string& name) {
  std::string directory;
  tolSeparatePathName(file, &directory);
  char const* const folder = tolSeparatePathName(directory.c_str(), nullptr);
  if (!folder || *folder != standin::kClassMark) return false;
  name = folder + 1;
  return true;
}
