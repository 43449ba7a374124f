/*
 * Links class names and the files that define them, in both directions. A path becomes a class
 * name through the marks on its folders, and the last answer is kept. A name becomes a file
 * through the dispatcher's path, and loading that file's module defines the class. Loads in
 * progress form a chain in the shared interface data, which keeps a class from starting its own
 * load again. classOrClassFileExists asks the class table before it turns to the path, and
 * metaClassFromName builds on it.
 */
#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/core/noncopyable.hpp>

#include <zelo/bridge/arrays/array_class.hpp>
#include <zelo/bridge/arrays/metadata.hpp>
#include <zelo/bridge/calls/interface_data.hpp>
#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/bridge/upcalls.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {

/// Marks a class as being loaded, for a scope.
class LoadingClassEntry : boost::noncopyable {
 public:
  // The entry links itself in front of the chain, and the destructor puts the previous head back,
  // so entries must end in reverse order. The name is not copied and must outlive the entry.
  explicit LoadingClassEntry(char const* className)
      : className_(className), next_(std::exchange(interfaceData().loadingClass, this)) {}
  ~LoadingClassEntry() { interfaceData().loadingClass = next_; }

  // Walks the whole chain, so that a class is also found when its file is loading another class,
  // which in turn asks for the first.
  static bool isLoading(char const* className) {
    auto const* entry = interfaceData().loadingClass;
    while (entry && std::strcmp(entry->className_, className) != 0) entry = entry->next_;
    return entry != nullptr;
  }

 private:
  char const* className_;
  LoadingClassEntry const* next_;
};

namespace {

constexpr std::size_t kLongestLoadableName = 1023;

void appendComponent(std::string& name, std::string_view component) {
  if (!name.empty() && !component.empty()) name += '.';
  name += component;
}

Mlm_VELKOR_fn* findClassFileModule(char const* className) {
  Mfh_VELKOR_fn const* const function = findClassFileFunction(className);
  return function ? function->get_module() : nullptr;
}

/// Whether a file has begun to define the class, and its first use has not completed it.
bool isUnfinishedFileClass(ZELClassI const* cls) {
  return isMDefinedClass(cls) && !cls->isFinalized();
}

bool hasChanged(ZELNameID const& className) {
  auto const [cls, reloaded] = refreshClass(className);
  return !cls || reloaded;
}

// Joins the marked folders with dots: "/w/+geo/@Shape/area.m" gives "geo.Shape" and sets
// inClassFolder, while "/w/+geo/Shape.m" gives the same name and leaves the flag alone. A path
// with no marked folder and no dot in its last component gives an empty name.
ZELString nameForPath(std::string_view text, bool* inClassFolder) {
  char const* const path = text.data();
  std::string name;
  for (std::size_t start = 0, end = 0; start < text.size(); start = ++end) {
    while (end < text.size() && !tolIsPathNameSep(path, end)) ++end;
    std::string_view const component = text.substr(start, end - start);
    // A mark counts only after a separator, so a relative path that begins with "+geo" does not
    // contribute "geo".
    char const mark = start > 0 && !component.empty() ? component.front() : '\0';
    if (mark == '+' || mark == '@') {
      appendComponent(name, component.substr(1));
      if (mark == '+') continue;
      if (inClassFolder) *inClassFolder = true;
      break;
    }
    std::size_t const dot = component.find('.');
    if (end == text.size() && dot != component.npos)
      appendComponent(name, component.substr(0, dot));
  }
  return ZELString(std::string_view(name));
}

}  // namespace

namespace {

// Each constructor asks for the class of the file that runs it, so the last answer is kept.
struct PathAnswer {
  std::string path;
  ZELString name;
  bool inClassFolder = false;
  KeptClassName interned;
};

PathAnswer& answerForPath(char const* path) {
  static std::optional<PathAnswer> last;
  std::string_view const text = orEmpty(path);
  if (!last || text != last->path) {
    bool inFolder = false;
    ZELString name = nameForPath(text, &inFolder);
    // A new path replaces the whole answer, including the interned ID, which belonged to the old
    // name. References returned earlier then see the new content.
    last = PathAnswer{std::string(text), std::move(name), inFolder, {}};
  }
  return *last;
}

}  // namespace

ZELString classNameForFilePath(char const* path, bool* inClassFolder) {
  PathAnswer const& answer = answerForPath(path);
  if (inClassFolder) *inClassFolder = answer.inClassFolder;
  return answer.name;
}

ZELNameID classNameIDForFilePath(char const* path) {
  PathAnswer& answer = answerForPath(path);
  // A null ID means that none is kept for this answer, so it is made from the name and kept again.
  if (ZELNameID kept = answer.interned.get(); !kept.isNULL()) return kept;
  ZELNameID name = answer.name;
  answer.interned.keep(name);
  return name;
}

Mfh_VELKOR_fn* findClassFileFunction(char const* className) {
  Mdispatcher* const dispatcher = Mdispatcher::pDMain;
  std::string file;
  if (!dispatcher || !className ||
      !tolGetClassFile(dispatcher->get_path(), className, file, dispatcher->get_cwd())) {
    return nullptr;
  }
  return dispatcher->create_fh_VELKOR_fn(file.c_str(), nullptr);
}

ZELInterface* loadClassDefinitionFile(char const* className) {
  if (!className) return nullptr;
  ZELNameID const name = className;
  bool const isLoadable = name.view().size() <= kLongestLoadableName;
  Mlm_VELKOR_fn* const module = isLoadable ? findClassFileModule(name.c_str()) : nullptr;
  if (module && module->get_state() != Mlm_LOADED) {
    // Null here tells a nested request that the class is not ready, instead of running its file a
    // second time.
    if (LoadingClassEntry::isLoading(name.c_str())) return nullptr;
    LoadingClassEntry const loading(name.c_str());
    try {
      module->load();
    } catch (std::exception const&) {
      // A class that had the name before, such as a built-in one, is not the file's to take along.
      if (isUnfinishedFileClass(findDefinedClass(name))) discardClass(name);
      throw;
    }
  }
  // Also reached when there is no file, the name is too long or the module was loaded before, so a
  // class that is already defined is still found.
  return lookupClassInterfaceByName(name, false);
}

bool classOrClassFileExists(char const* className, bool load) {
  if (!className) return false;
  // A class in a package may be there for the asking although nobody holds its name yet.
  ZELNameID const name =
      std::strchr(className, '.') ? ZELNameID(className) : ZELDictionary::queryNameID(className);
  if (!name.isNULL() && lookupClassByName(name, false) && !clearClassIfChanged(name)) {
    ZELClassI const* const cls = findDefinedClass(name);
    // A class still being defined counts as absent until it is finalized.
    return cls && (cls->isFinalized() || !isClassBeingDefined(cls));
  }

  Mdispatcher const* const dispatcher = Mdispatcher::pDMain;
  if (!dispatcher || LoadingClassEntry::isLoading(className) ||
      !tolDoesClassFileExist(dispatcher->get_path(), className, dispatcher->get_cwd())) {
    return false;
  }
  // The result is not looked at: true means that the file exists, even if loading it defined no
  // class. An error from the load goes on to the caller.
  if (load) loadClassDefinitionFile(className);
  return true;
}

std::string getClassDefinitionFilePath(qvArray const* classArray) {
  char const* const className = getOpaqueMetaDataClassName(classArray).c_str();
  if (Mlm_VELKOR_fn const* const module = findClassFileModule(className)) {
    return orEmpty(module->get_path());
  }
  // No file was found for the name: a class defined by a file gets the fixed text, and any other
  // an empty string.
  return isMDefinedClass(omGetArrayClass(classArray, false)) ? "Not on VELKOR path" : "";
}

bool hasClassChanged(qvArray const* classArray) {
  return hasChanged(ZELNameID(getOpaqueMetaDataClassName(classArray)));
}

bool hasClassChanged(ZELNameID const& className) { return hasChanged(className); }

bool hasMethodClassChanged(qvArray const* method) {
  // Without a member name or a class that is already there, the answer is false, and no refresh is
  // started.
  return !getOpaqueMetaDataMemberName(method).isNULL() && omGetArrayClass(method, false) &&
         hasClassChanged(method);
}

qvArray* metaClassFromName(char const* className) {
  ClassUse const use;  // The question and the lookup that follows it are one use.
  if (classOrClassFileExists(className, true)) {
    if (ZELClassI const* const cls =
            checkClassIfNotNull(useClassByName(ZELNameID(className), false), true)) {
      return omCreateZELOScalarFromInterface(cls->metaClassObject());
    }
  }
  return omCreateZELOEmpty(metaClassClassID());
}

}  // namespace zelo
