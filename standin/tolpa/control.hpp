// How the rest of the host makes and changes a search path.
//
// A path remembers what its folders hold, and searches answer from that memory. It looks at the
// disk again only when a folder joins it, or when it is told to.

#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <zelo/host/tolpa.hpp>

namespace standin {

inline constexpr char const* kFileExtension = "vk";
inline constexpr char const* kFileExtensions[] = {kFileExtension, nullptr};

enum class FileChange {
  Appeared,  ///< It was made, or its folder joined the path or moved on it.
  Edited,
  Deleted,
  LeftPath,
};

/// The path's owner, who hears of each change before the callbacks of tolRegisterPathInterest do.
class PathOwner {
 public:
  /// The entries or the current folder have changed.
  virtual void onPathChanged() = 0;
  virtual void onFileChanged(tolDir dir, std::string const& fileName, FileChange change) = 0;

 protected:
  ~PathOwner() = default;
};

struct PathDeleter {
  void operator()(tolPath path) const noexcept;
};

using PathPtr = std::unique_ptr<tolPathRecord, PathDeleter>;

/// An empty path without a current folder.
PathPtr makePath(PathOwner& owner);

/// Makes `folder` the first or the last entry, moving it if it is one already.
void addPathEntry(tolPath path, std::string const& folder, bool first);
void removePathEntry(tolPath path, std::string const& folder);
/// The empty text leaves the path without a current folder.
void setCurrentFolder(tolPath path, std::string const& folder);

/// Looks at every folder again.
void rescan(tolPath path);
/// Looks at one file again, and at the folders that lead to it.
void noticeFile(tolPath path, std::string const& file);

/// The folder with that full path, as part of an entry if it can be; else the null folder.
tolDir findDir(tolPath path, std::string_view fullPath);

/// The private folder that the files of `dir` see; the null folder when there is none.
tolDir privateDirOf(tolDir dir);

/// The full path of the file of `dir` that has that name and one of the extensions; else empty.
std::string findFile(tolDir dir, std::string_view name, tolExtensions extensions);

/// The first file on the path that a dotted name stands for, be it a function's, an old-style
/// constructor's or a class's; else empty. The folder named by `cwd` (may be null) comes first.
std::string findFileOnPath(tolPath path, std::string_view dottedName, char const* cwd);

}  // namespace standin
