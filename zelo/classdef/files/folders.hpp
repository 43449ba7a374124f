#pragma once

// The few questions that are put to the search path. Lists are taken whole, so that the caller is
// free to run code that changes the path. All but the first need a dispatcher.

#include <cstdint>
#include <string>
#include <vector>

#include <zelo/host/drosk.hpp>
#include <zelo/host/tolpa.hpp>

namespace zelo {

/// Moves whenever a name may come to mean another file.
inline std::uint32_t currentPathGeneration() {
  constexpr std::uint32_t kNoDispatcher = ~std::uint32_t{0};
  return Mdispatcher::pDMain ? Mdispatcher::pDMain->getID() : kNoDispatcher;
}

/// The names, with their extensions, of all files of `folder`, of its function files, and of the
/// function files of its private folder.
std::vector<std::string> listFiles(tolDir folder);
std::vector<std::string> listFunctionFiles(tolDir folder);
std::vector<std::string> listPrivateFunctionFiles(tolDir folder);

/// The folders of either kind that lie directly in `folder`.
std::vector<tolDir> listPackageFolders(tolDir folder);
std::vector<tolDir> listClassFolders(tolDir folder);

bool hasFunctionFile(tolDir folder, char const* name);

/// The function of the file `name` in `folder`, not loaded; or null.
Mfh_VELKOR_fn* findFunctionFile(tolDir folder, char const* name);

/// The folder in `parent` whose whole name is `name`, such as "+geo"; or the null folder.
tolDir findSubFolder(tolDir parent, std::string const& name);

/// "a.b" for the folder +a/+b; empty unless it is a package folder.
std::string packageNameOfFolder(tolDir folder);

/// "a.b.C" for the folder +a/+b/@C; empty unless it is a class folder.
std::string classNameOfClassFolder(tolDir folder);

}  // namespace zelo
