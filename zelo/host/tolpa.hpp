// The host's search-path library: the path as a tree of folders.
//
// The path is the current folder followed by an ordered list of entries. Below each lie package
// folders ("+name"), class folders ("@name") and "private" folders; other sub-folders are no part
// of it.

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#pragma GCC visibility push(default)

struct tolPathRecord;
struct tolDirRecord;
struct tolSearch;

/// A search path. It is the library's own and outlives every handle to its folders.
using tolPath = tolPathRecord*;

/// A folder of a path: a plain value that needs no release. Two handles of one folder are equal.
/// A default-made handle is the null folder. Once its folder has left the path a handle is
/// invalid, but still answers its name, type and parent, and can still be searched.
struct tolDir {
  tolDirRecord* record = nullptr;

  friend bool operator==(tolDir, tolDir) = default;
};

enum tolDirType : int {
  tolDIR_NONE = 0,     ///< The null folder, which also ends every walk.
  tolDIR_CURRENT = 1,  ///< The current folder.
  tolDIR_PATH = 2,     ///< An entry of the path.
  tolDIR_PACKAGE = 3,
  tolDIR_CLASS = 4,
  tolDIR_PRIVATE = 5,
};

/// How a name is compared with the names of files and folders.
enum tolCaseRule : int {
  tolCASE_DEFAULT = 0,  ///< As the file system does.
  tolCASE_IGNORE = 1,
  tolCASE_EXACT = 3,
};

/// File extensions without their dot, in order of preference, ended by null.
using tolExtensions = char const* const*;

// Path texts

/// The separator to use when composing a path.
inline constexpr char kTolPathSeparator = '/';

/// Whether the character of `path` at `position` separates two components.
bool tolIsPathNameSep(char const* path, std::size_t position);

/// The last component of `path` (a pointer into it), or null when it has none. `directory`, if
/// given, receives what comes before, without the separator.
char const* tolSeparatePathName(char const* path, std::string* directory);

/// The dot that begins the extension of the last component of `path`, or null.
char const* tolFindFileExt(char const* path);

/// Whether the last component of `path` names a private folder.
bool tolIsPrivateDirName(char const* path);

/// Whether `file` lies directly in a class folder; if so, `name` receives the name without "@".
bool tolGetObjectNameFromPath(tolPath path, char const* file, std::string& name);

// Folders

tolDir tolGetNullDir(tolPath path);

/// The current folder; the null folder while there is none.
tolDir tolGetCWD(tolPath path);

tolDirType tolGetDirType(tolDir dir);

/// The enclosing folder; the null folder above an entry of the path and above the current folder.
tolDir tolGetParentDir(tolDir dir);

/// The entry of the path, or the current folder, that is `dir` or holds it.
tolDir tolGetPathDir(tolDir dir);

tolPath tolGetPathOfDir(tolDir dir);

/// The folder's name, a package or class folder's without its "+" or "@". Never null; the text
/// lives as long as the path.
char const* tolGetBaseDirName(tolDir dir);

/// The folder's full path. Never null; the text lives as long as the path.
char const* tolGetDirName(tolDir dir);

/// False for the null folder and for a folder that has left the path.
bool tolIsDirHandleValid(tolDir dir);

/// The one of the two that comes first on the path; `a` when one entry holds both.
tolDir tolSelectDirFirstOnPath(tolDir a, tolDir b);

/// Whether the entry `dir` names the same folder as the current folder.
bool tolIsPathDirAlsoCWD(tolDir dir);

/// Whether the current folder is also an entry of the path.
bool tolIsCWDOnPath(tolPath path);

// Walks

/// The next class folder of that name outside packages, in path order. Start from the null folder.
tolDir tolGetNextMethodClassDir(tolPath path, tolDir previous, char const* className,
                                tolCaseRule caseRule);

/// The next package folder directly inside `dir`. Start with `previous` equal to `dir`.
tolDir tolGetPackageDirs(tolDir dir, tolDir previous);

/// The next class folder directly inside `dir`. Start with `previous` equal to `dir`.
tolDir tolGetMethodDirs(tolDir dir, tolDir previous);

// Searches. Each is a snapshot in order of name, never null, and ended by tolDestroySearch. A null
// `name` matches everything. With `extensions`, `name` is a file's name without its extension;
// without, the whole name of a file or folder ("+geo"). `readCheck` skips unreadable files.

tolSearch* tolCreateDirSearch(tolDir dir, char const* name, tolExtensions extensions,
                              bool readCheck = true, tolCaseRule caseRule = tolCASE_DEFAULT);

tolSearch* tolCreateDirSearchIterator(tolDir dir, char const* name, tolExtensions extensions,
                                      bool readCheck, tolCaseRule caseRule);

/// Searches the private folder of `dir`.
tolSearch* tolCreatePrivateSearchIterator(tolDir dir, char const* name, tolExtensions extensions,
                                          bool readCheck, tolCaseRule caseRule);

/// Non-zero while there is a further file. `dir`, if given, receives its folder; `file` its full
/// path.
int tolFindNextFile(tolSearch* search, tolDir* dir, std::string& file);

/// True while there is a further sub-folder, which `dir` receives.
bool tolFindNextDir(tolSearch* search, tolDir* dir);

/// Accepts null.
void tolDestroySearch(tolSearch* search);

// Class-definition files

using tolIsClassFcn = bool (*)(char const* file);

/// Installs the test that tells class-definition files from function files. Without one, no file
/// defines a class.
void tolSetIsClassFcn(tolIsClassFcn isClass);

bool tolIsFileClassdef(tolPath path, char const* file);

/// Finds the file that defines the class of that dotted name and writes its full path to `file`.
/// The folder named by `cwd` (may be null) is tried first, then the path in order. A function
/// file of the name that comes earlier hides the class.
bool tolGetClassFile(tolPath path, char const* className, std::string& file, char const* cwd);

bool tolDoesClassFileExist(tolPath path, char const* className, char const* cwd);

// Time stamps

/// What tells one version of a file from another. All zero for a file that does not exist.
struct tolTimeStamp {
  std::int64_t modified = 0;
  std::int64_t size = 0;

  friend bool operator==(tolTimeStamp const&, tolTimeStamp const&) = default;
};

/// A new stamp of no file, to be ended by tolDestroyTimeStamp.
tolTimeStamp* tolCreateTimeStamp();

/// Accepts null.
void tolDestroyTimeStamp(tolTimeStamp* stamp);

void tolCopyTimeStamp(tolTimeStamp* destination, tolTimeStamp const* source);

/// Reads the stamp of the file `fileName` of `dir`; false when there is no such file.
bool tolGetTimeStampFromDir(tolDir dir, char const* fileName, tolTimeStamp* stamp);

bool tolIsFileTimeStampDifferent(tolTimeStamp const* a, tolTimeStamp const* b);

/// Whether the file's stamp differs from `stamp`, which takes the new one if `update` is set.
bool tolHasFileChanged(tolDir dir, char const* fileName, tolTimeStamp* stamp, bool update);

// Changes

enum tolPathEvent : int {
  tolEVENT_DIR_REMOVED = 4,  ///< The handle is already invalid.
  tolEVENT_DIR_ADDED = 5,
};

/// `event` is a tolPathEvent; others may be added and are to be ignored.
using tolPathCallback = void (*)(int event, tolDir dir);

/// Has `callback` told of every entry that joins or leaves the path, and then of each package and
/// class folder below it. Registering a callback again changes nothing.
void tolRegisterPathInterest(tolPath path, tolPathCallback callback);

#pragma GCC visibility pop
