#include <map>
#include <utility>

#include <standin/drosk/control.hpp>
#include <standin/tolpa/control.hpp>

namespace {

auto& nativeModules() {
  static auto& modules = *new std::map<std::string, std::function<void()>, std::less<>>;
  return modules;
}

int report(std::string const& file, char const** found) {
  if (file.empty()) return 0;
  *found = varn_namehash_add(varnGetNameHash(), file.c_str());
  return 1;
}

}  // namespace

int droSearchFile(char const* name, tolExtensions extensions, tolDir dir, char const** found) {
  return name ? report(standin::findFile(dir, name, extensions), found) : 0;
}

int droSearchFile(char const* name, char const* cwd, tolPath path, char const** found) {
  if (!name) return 0;
  char const* const dot = tolFindFileExt(name);
  bool const hasExtension = dot && std::string_view(dot + 1) == standin::kFileExtension;
  std::string_view const bareName = hasExtension ? std::string_view(name, dot) : name;
  return report(standin::findFileOnPath(path, bareName, cwd), found);
}

Mfh_VELKOR_fn* droGetFcn(char const* name, tolExtensions extensions, tolDir dir) {
  char const* file = nullptr;
  if (!Mdispatcher::pDMain || droSearchFile(name, extensions, dir, &file) < 1) return nullptr;
  return Mdispatcher::pDMain->create_fh_VELKOR_fn(file, nullptr);
}

droSearch::droSearch(char const* name, tolExtensions extensions, tolDir dir, tolCaseRule caseRule)
    : search_(tolCreateDirSearch(dir, name, extensions, true, caseRule)) {}

droSearch::~droSearch() { tolDestroySearch(search_); }

char const* droSearch::find() {
  return tolFindNextFile(search_, nullptr, current_) ? current_.c_str() : nullptr;
}

void standin::registerNativeModule(std::string name, std::function<void()> load) {
  nativeModules().insert_or_assign(std::move(name), std::move(load));
}

void droLoadModuleForPackageOrClass(char const* name) {
  auto& modules = nativeModules();
  if (!name || modules.empty()) return;
  auto const found = modules.find(std::string_view(name));
  // Taken out first: what the module defines is looked up, and missed, while it runs.
  if (found != modules.end()) modules.extract(found).mapped()();
}
