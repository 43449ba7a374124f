#include <cstring>
#include <string>
#include <unordered_set>
#include <utility>

#include <zelo/bridge/arrays/member_tables.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/dispatch/opaque/function_handles.hpp>
#include <zelo/dispatch/opaque/load_modules.hpp>

namespace zelo {
namespace {

/// Keeps a module from being cleared while a question to its class runs users' code.
class ModuleUse : boost::noncopyable {
 public:
  explicit ModuleUse(Mlm_VELKOR_fn& module) : module_(module) { module.increment_use_count(); }
  ~ModuleUse() { module_.decrement_use_count(); }

 private:
  Mlm_VELKOR_fn& module_;
};

/// One row of a table of methods.
class MethodRow {
 public:
  MethodRow(qvArray const* table, std::size_t row) : table_(table), row_(row) {}

  std::string operator[](MethodColumn column) const {
    if (column >= qvGetN(table_)) return {};
    return qvArrayToStdString(qvGetCell_730(table_, column * qvGetM(table_) + row_));
  }

  /// Such as "Static [a, b] f(x, y)".
  std::string signature() const {
    std::string text;
    auto const addWord = [&](MethodColumn column) {
      std::string const word = (*this)[column];
      if (!word.empty() && !text.empty()) text += ' ';
      text += word;
    };
    for (MethodColumn const column : {kMethodQualifiers, kMethodOutputs, kMethodName}) {
      addWord(column);
    }
    text += (*this)[kMethodInputs];
    addWord(kMethodRemark);
    return text;
  }

  /// Empty when the row does not tell.
  std::string definingClass() const {
    std::string const qualified = (*this)[kMethodQualifiedName];
    std::size_t const end = qualified.rfind('.' + (*this)[kMethodName]);
    return end == std::string::npos ? std::string() : qualified.substr(0, end);
  }

 private:
  qvArray const* table_;
  std::size_t row_;
};

}  // namespace

char const* lastNameComponent(char const* name) {
  char const* const dot = std::strrchr(name, '.');
  return dot && dot[1] ? dot + 1 : name;
}

void deleteFunctionHandle(Mfh_VELKOR_fn* handle) {
  handle->get_dispatcher()->function_delete_notification(handle);
  delete handle;
}

Mlm_opaque_base::Mlm_opaque_base(Mdispatcher& dispatcher, char const* name)
    : Mlm_VELKOR_fn(&dispatcher, name) {
  load();
}

void Mlm_opaque_base::freeFunctionHandles() {
  while (!get_handles().empty()) deleteFunctionHandle(get_handles().back());
}

void RetireModule::operator()(Mlm_opaque_base* module) const noexcept {
  if (module->get_state() != Mlm_LOADED) {
    delete module;
    return;
  }
  module->set_unload_pending(true);
  module->set_delete_when_unloaded(true);
  module->clear();
}

Mlm_opaque::Mlm_opaque(Mdispatcher& dispatcher, char const* className, int classID,
                       QvArrayHolder classArray)
    : Mlm_opaque_base(dispatcher, dispatcher.add_name(className, droNAME_PATH)),
      classArray_(std::move(classArray)),
      classID_(classID),
      constructorIndex_(dispatcher.set_sfuncname_to_funcidx(lastNameComponent(className))) {}

Mfh_VELKOR_fn* Mlm_opaque::lookupMethod(int funcidx) {
  if (Mfh_opaque* const known = find(funcidx)) return known;
  if (funcidx == constructorIndex_) return nullptr;
  load();
  ModuleUse const use(*this);
  QvArrayHolder description = findMethodDescription(get_dispatcher()->get_hfuncname(funcidx));
  return description ? createMethodHandle(funcidx, std::move(description)) : nullptr;
}

QvArrayHolder Mlm_opaque::findMethodDescription(char const* name) const {
  qvArray const* const array = classArray_.get();
  return QvArrayHolder::persistent(qvGetCallbacks(array).findMethod(array, name));
}

Mfh_VELKOR_fn* Mlm_opaque::createMethodHandle(int funcidx, QvArrayHolder description) {
  if (qvGetCallbacks(description.get()).isFirstArgDispatch(description.get())) {
    return new Mfh_opaque_dynamic(*this, funcidx, classID_, std::move(description));
  }
  return new Mfh_opaque_dynamic_all_args(*this, funcidx, classID_, std::move(description));
}

bool Mlm_opaque::isObjectSystemClass() const { return omIsZELO(classArray_.get()); }

qvArray* Mlm_opaque::methodsCell(bool heterogeneous) {
  ModuleUse const use(*this);
  qvArray const* const array = classArray_.get();
  return heterogeneous && isObjectSystemClass() ? getClassMethodsCell(array, true)
                                                : qvGetCallbacks(array).getMethods(array);
}

void Mlm_opaque::listMethods(std::vector<droMethodDescription>& methods, MethodListing listing) {
  QvArrayHolder const table(methodsCell(listing.heterogeneous));
  if (!table || !qvIsCell(table.get())) return;
  Mdispatcher& dispatcher = *get_dispatcher();
  std::unordered_set<int> listed;
  for (droMethodDescription const& method : methods) listed.insert(method.funcidx);

  for (std::size_t index = 0; index < qvGetM(table.get()); ++index) {
    MethodRow const row(table.get(), index);
    bool const isStatic = row[kMethodQualifiers].find("Static") != std::string::npos;
    int const funcidx = dispatcher.set_sfuncname_to_funcidx(row[kMethodName].c_str());
    if (!listing.full) {
      if (listed.insert(funcidx).second) methods.push_back({funcidx, nullptr, isStatic});
      continue;
    }
    std::string text = row.signature();
    std::string const definingClass = row.definingClass();
    if (listing.markInherited && !definingClass.empty() && definingClass != get_name()) {
      text += kInheritedFromText + definingClass;
    }
    methods.push_back({funcidx, dispatcher.add_name(text.c_str(), droNAME_PATH), isStatic});
  }
}

}  // namespace zelo
