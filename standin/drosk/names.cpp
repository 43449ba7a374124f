// Interned names, function indices, class names and imports.

#include <cstring>
#include <string>
#include <strings.h>

#include <standin/drosk/state.hpp>

namespace {

/// The full name that one import gives to `name`; empty when it has no bearing on it.
std::string applyImport(Mdispatcher const& dispatcher, std::string_view import,
                        std::string_view name) {
  std::size_t const last = import.rfind('.') + 1;
  std::string const package(import.substr(0, last));
  std::string const head(name.substr(0, name.find('.')));
  bool found = import.substr(last) == head;
  if (import.ends_with(".*")) {
    std::string const candidate = package + head;
    Mobject_system* const objectSystem = dispatcher.get_object_system();
    found = qvFindClass(candidate.c_str()) ||
            (objectSystem && (objectSystem->isPackageFunction(candidate.c_str()) ||
                              objectSystem->packageExists(candidate.c_str())));
  }
  return found ? package + std::string(name) : std::string();
}

}  // namespace

char const* Mdispatcher::add_name(char const* text, droNameKind kind) {
  check_sname(text, kind);
  return varn_namehash_add(get_namehash(), text);
}

void Mdispatcher::check_sname(char const* text, droNameKind) const {
  if (!text) qvErrMsgIdAndTxt("VELKOR:dispatcher:invalidName", "A name is required.");
}

int Mdispatcher::mdstrcmp(char const* a, char const* b) const {
  return exactNames_ ? std::strcmp(a, b) : ::strcasecmp(a, b);
}

int Mdispatcher::set_hfuncname_to_funcidx(char const* interned) {
  return set_sfuncname_to_funcidx(interned);
}

int Mdispatcher::set_sfuncname_to_funcidx(char const* text) {
  if (int const known = get_sfuncname_to_funcidx(text)) return known;
  char const* const name = add_name(text);
  int const funcidx = static_cast<int>(state_->tuples.size());
  standin::FuncidxTuple& tuple = state_->tuples.emplace_back();
  tuple.name = name;
  tuple.dotted = std::strchr(name, '.') != nullptr;
  state_->functionIndices.emplace(name, funcidx);
  return funcidx;
}

int Mdispatcher::get_sfuncname_to_funcidx(char const* text) const {
  if (!text) return 0;
  std::string_view const name(text);
  auto& recent = state_->recentNames;
  std::size_t const mark = name.empty() ? 0 : name.size() + name.front() + name.back();
  State::RecentName& slot = recent[mark % recent.size()];
  if (slot.funcidx != 0 && slot.text == name) return slot.funcidx;

  auto const found = state_->functionIndices.find(name);
  if (found == state_->functionIndices.end()) return 0;
  slot.text = name;
  slot.funcidx = found->second;
  return found->second;
}

char const* Mdispatcher::get_hfuncname(int funcidx) const {
  return state_->tuples.at(funcidx).name;
}

std::vector<int> const& Mdispatcher::get_aliases(int) const {
  static auto const& none = *new std::vector<int>;
  return none;
}

char const* Mdispatcher::get_htypename(int typeidx) const {
  return objectSystem_ ? objectSystem_->getClassName(typeidx)
                       : varn_namehash_add(get_namehash(), qvArrayClassIDName(typeidx));
}

int Mdispatcher::get_maybe_opaque_stypename_to_typeidx(char const* name) const {
  if (!name || std::strcmp(name, qvArrayClassIDName(kQvNone)) == 0) return 0;
  for (qvClassID id = kQvCell; id <= kQvObject; ++id) {
    if (std::strcmp(name, qvArrayClassIDName(id)) == 0) return id;
  }
  return objectSystem_ ? objectSystem_->findClassID(name) : 0;
}

int Mdispatcher::resolve_imports(Mfh_VELKOR_fn const* function, int funcidx, bool inherited) {
  if (!function || !function->has_imports()) return funcidx;
  for (char const* import : function->get_imports(inherited)) {
    std::string const name = applyImport(*this, import, get_hfuncname(funcidx));
    if (!name.empty()) return set_sfuncname_to_funcidx(name.c_str());
  }
  return funcidx;
}

char const* Mdispatcher::resolve_name_with_imports(char const* name) {
  if (!name || !*name) return nullptr;
  Mfh_VELKOR_fn const* scope = GetCurrentlyExecutingFunctionProtectedScope();
  if (!scope) scope = get_top_level_function();
  return get_hfuncname(resolve_imports(scope, set_sfuncname_to_funcidx(name), true));
}
