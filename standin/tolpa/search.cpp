#include <unistd.h>

#include <standin/tolpa/records.hpp>

struct tolSearch {
  tolDir dir;
  std::vector<std::string> files;
  std::vector<tolDir> folders;
  std::size_t nextFile = 0;
  std::size_t nextFolder = 0;
};

namespace {

tolIsClassFcn isClassFile = nullptr;

bool fileMatches(std::string_view file, char const* name, tolExtensions extensions,
                 tolCaseRule caseRule) {
  if (!extensions) return !name || standin::namesMatch(file, name, caseRule);
  std::size_t const dot = file.rfind('.');
  if (dot == std::string_view::npos) return false;
  if (name && !standin::namesMatch(file.substr(0, dot), name, caseRule)) return false;
  for (; *extensions; ++extensions) {
    if (file.substr(dot + 1) == *extensions) return true;
  }
  return false;
}

std::string findFileBelow(tolDirRecord* folder, std::string_view dottedName) {
  for (auto dot = dottedName.find('.'); folder && dot != std::string_view::npos;
       dot = dottedName.find('.')) {
    folder = folder->child(standin::kPackageMark + std::string(dottedName.substr(0, dot)));
    dottedName.remove_prefix(dot + 1);
  }
  if (!folder) return {};
  tolDir const classFolder{folder->child(standin::kClassMark + std::string(dottedName))};
  std::string file = standin::findFile(classFolder, dottedName, standin::kFileExtensions);
  return file.empty() ? standin::findFile({folder}, dottedName, standin::kFileExtensions) : file;
}

}  // namespace

std::string standin::findFile(tolDir dir, std::string_view name, tolExtensions extensions) {
  if (!dir.record) return {};
  if (!extensions) return dir.record->files.contains(name) ? dir.record->pathOf(name) : "";
  for (; *extensions; ++extensions) {
    std::string const fileName = std::string(name) + '.' + *extensions;
    if (dir.record->files.contains(fileName)) return dir.record->pathOf(fileName);
  }
  return {};
}

std::string standin::findFileOnPath(tolPath path, std::string_view dottedName, char const* cwd) {
  std::string file = cwd ? findFileBelow(findDir(path, cwd).record, dottedName) : "";
  for (auto entry = path->entries.begin(); file.empty() && entry != path->entries.end(); ++entry) {
    file = findFileBelow(*entry, dottedName);
  }
  return file;
}

tolSearch* tolCreateDirSearch(tolDir dir, char const* name, tolExtensions extensions,
                              bool readCheck, tolCaseRule caseRule) {
  auto search = std::make_unique<tolSearch>();
  search->dir = dir;
  if (!dir.record) return search.release();
  for (auto const& [fileName, stamp] : dir.record->files) {
    if (!fileMatches(fileName, name, extensions, caseRule)) continue;
    std::string file = dir.record->pathOf(fileName);
    // A folder that has left the path may be gone from the disk too, and still has to answer.
    bool const check = readCheck && tolIsDirHandleValid(dir);
    if (!check || ::access(file.c_str(), R_OK) == 0) search->files.push_back(std::move(file));
  }
  for (auto const& [childName, child] : dir.record->children) {
    if (child->present && (!name || standin::namesMatch(childName, name, caseRule))) {
      search->folders.push_back({child.get()});
    }
  }
  return search.release();
}

tolSearch* tolCreateDirSearchIterator(tolDir dir, char const* name, tolExtensions extensions,
                                      bool readCheck, tolCaseRule caseRule) {
  return tolCreateDirSearch(dir, name, extensions, readCheck, caseRule);
}

tolSearch* tolCreatePrivateSearchIterator(tolDir dir, char const* name, tolExtensions extensions,
                                          bool readCheck, tolCaseRule caseRule) {
  return tolCreateDirSearch(standin::privateDirOf(dir), name, extensions, readCheck, caseRule);
}

int tolFindNextFile(tolSearch* search, tolDir* dir, std::string& file) {
  if (search->nextFile == search->files.size()) return 0;
  file = std::move(search->files[search->nextFile++]);
  if (dir) *dir = search->dir;
  return 1;
}

bool tolFindNextDir(tolSearch* search, tolDir* dir) {
  if (search->nextFolder == search->folders.size()) return false;
  *dir = search->folders[search->nextFolder++];
  return true;
}

void tolDestroySearch(tolSearch* search) { delete search; }

void tolSetIsClassFcn(tolIsClassFcn isClass) { isClassFile = isClass; }

bool tolIsFileClassdef(tolPath, char const* file) {
  return isClassFile && file && isClassFile(file);
}

bool tolGetClassFile(tolPath path, char const* className, std::string& file, char const* cwd) {
  if (!className) return false;
  std::string found = standin::findFileOnPath(path, className, cwd);
  if (found.empty() || !tolIsFileClassdef(path, found.c_str())) return false;
  file = std::move(found);
  return true;
}

bool tolDoesClassFileExist(tolPath path, char const* className, char const* cwd) {
  std::string file;
  return tolGetClassFile(path, className, file, cwd);
}
