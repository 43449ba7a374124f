// Questions about folders, and the walks over them.

#include <algorithm>

#include <standin/tolpa/records.hpp>

namespace {

tolDirRecord* rootOf(tolDirRecord* record) {
  while (record && record->parent) record = record->parent;
  return record;
}

/// Folders that are not on the path come last.
std::ptrdiff_t placeOnPath(tolDirRecord* record) {
  auto const order = record->path->searchOrder();
  return std::find(order.begin(), order.end(), rootOf(record)) - order.begin();
}

tolDir nextChild(tolDir dir, tolDir previous, tolDirType type) {
  if (!dir.record || !previous.record) return {};
  auto const& children = dir.record->children;
  auto next = previous == dir ? children.begin() : children.upper_bound(previous.record->name);
  next = std::find_if(next, children.end(), [&](auto const& child) {
    return child.second->present && child.second->type == type;
  });
  return {next == children.end() ? nullptr : next->second.get()};
}

tolDirRecord* classFolderIn(tolDirRecord const& root, std::string const& name,
                            tolCaseRule caseRule) {
  if (caseRule != tolCASE_IGNORE) return root.child(name);
  for (auto const& [childName, child] : root.children) {
    if (child->present && standin::namesMatch(childName, name, caseRule)) return child.get();
  }
  return nullptr;
}

tolDirRecord* descend(tolDirRecord* record, std::string_view fullPath) {
  if (!record || !fullPath.starts_with(record->fullName)) return nullptr;
  fullPath.remove_prefix(record->fullName.size());
  while (record && fullPath.starts_with(kTolPathSeparator)) {
    std::string_view const name = fullPath.substr(1, fullPath.find(kTolPathSeparator, 1) - 1);
    fullPath.remove_prefix(name.size() + 1);
    record = record->child(name);
  }
  return fullPath.empty() ? record : nullptr;
}

}  // namespace

tolDir standin::findDir(tolPath path, std::string_view fullPath) {
  for (tolDirRecord* entry : path->entries) {
    if (tolDirRecord* found = descend(entry, fullPath)) return {found};
  }
  return {descend(path->current, fullPath)};
}

tolDir standin::privateDirOf(tolDir dir) {
  if (!dir.record || dir.record->type == tolDIR_PRIVATE) return dir;
  return {dir.record->child(kPrivateFolder)};
}

tolDir tolGetNullDir(tolPath) { return {}; }

tolDir tolGetCWD(tolPath path) { return {path->current}; }

tolDirType tolGetDirType(tolDir dir) { return dir.record ? dir.record->type : tolDIR_NONE; }

tolDir tolGetParentDir(tolDir dir) { return {dir.record ? dir.record->parent : nullptr}; }

tolDir tolGetPathDir(tolDir dir) { return {rootOf(dir.record)}; }

tolPath tolGetPathOfDir(tolDir dir) { return dir.record ? dir.record->path : nullptr; }

char const* tolGetBaseDirName(tolDir dir) {
  if (!dir.record) return "";
  bool const marked = dir.record->type == tolDIR_PACKAGE || dir.record->type == tolDIR_CLASS;
  return dir.record->name.c_str() + (marked ? 1 : 0);
}

char const* tolGetDirName(tolDir dir) { return dir.record ? dir.record->fullName.c_str() : ""; }

bool tolIsDirHandleValid(tolDir dir) {
  return dir.record && dir.record->present && rootOf(dir.record)->present;
}

tolDir tolSelectDirFirstOnPath(tolDir a, tolDir b) {
  if (!a.record || !b.record) return a.record ? a : b;
  return placeOnPath(a.record) <= placeOnPath(b.record) ? a : b;
}

bool tolIsPathDirAlsoCWD(tolDir dir) {
  tolDirRecord const* const current = dir.record ? dir.record->path->current : nullptr;
  return current && current->fullName == dir.record->fullName;
}

bool tolIsCWDOnPath(tolPath path) {
  return std::any_of(path->entries.begin(), path->entries.end(),
                     [](tolDirRecord* entry) { return tolIsPathDirAlsoCWD({entry}); });
}

tolDir tolGetNextMethodClassDir(tolPath path, tolDir previous, char const* className,
                                tolCaseRule caseRule) {
  if (!className) return {};
  std::string const name = standin::kClassMark + std::string(className);
  auto const order = path->searchOrder();
  for (std::size_t i = previous.record ? placeOnPath(previous.record) + 1 : 0; i < order.size();
       ++i) {
    if (tolDirRecord* found = classFolderIn(*order[i], name, caseRule)) return {found};
  }
  return {};
}

tolDir tolGetPackageDirs(tolDir dir, tolDir previous) {
  return nextChild(dir, previous, tolDIR_PACKAGE);
}

tolDir tolGetMethodDirs(tolDir dir, tolDir previous) {
  return nextChild(dir, previous, tolDIR_CLASS);
}
