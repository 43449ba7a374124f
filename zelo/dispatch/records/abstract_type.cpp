#include <string>
#include <unordered_set>

#include <zelo/dispatch/hook.hpp>
#include <zelo/dispatch/records/abstract_type.hpp>
#include <zelo/dispatch/records/method_files.hpp>

namespace zelo {

MAbstractType::MAbstractType(Kind kind, Mobject_system_impl& hook, int classID)
    : kind_(kind), hook_(hook), classID_(classID), className_(hook.getClassName(classID)) {}

void MAbstractType::readClassFolders() {
  if (!hook_.dispatcher()) return;
  for (FunctionFile const& file : listClassFolderFiles(*hook_.dispatcher(), className_)) {
    addMethodFile(file.funcidx, file.extension, file.directory);
  }
}

void MAbstractType::collectMethodDescriptions(std::vector<droMethodDescription>& methods,
                                              MethodListing listing) {
  Mdispatcher& dispatcher = *hook_.dispatcher();
  bool const inherited = listing.depth > 0;
  std::unordered_set<int> listed;
  for (droMethodDescription const& method : methods) listed.insert(method.funcidx);

  for (int const funcidx : getMethodIndexes()) {
    char const* name = dispatcher.get_hfuncname(funcidx);
    bool const isSuperclassConstructor = inherited && dispatcher.mdstrcmp(className_, name) == 0;
    if (name[0] == '_' || isSuperclassConstructor || listed.contains(funcidx)) continue;
    if (listing.full && inherited && listing.markInherited) {
      std::string const marked = std::string(name) + kInheritedFromText + className_;
      name = dispatcher.add_name(marked.c_str(), droNAME_PATH);
    }
    methods.push_back({funcidx, listing.full ? name : nullptr, false});
  }
}

}  // namespace zelo
