// What lies behind the search-path library's handles.

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <standin/tolpa/control.hpp>

/// A record lives as long as its path, which is why handles need no release. A folder that comes
/// back gets its old record.
struct tolDirRecord {
  tolPath path = nullptr;
  tolDirRecord* parent = nullptr;
  tolDirType type = tolDIR_NONE;
  std::string fullName;
  /// The folder's own name, with its "+" or "@".
  std::string name;
  /// For an entry or a current folder, whether it is one now; below those, whether it is on disk.
  bool present = false;
  std::map<std::string, std::unique_ptr<tolDirRecord>, std::less<>> children;
  std::map<std::string, tolTimeStamp, std::less<>> files;

  /// Null when there is no such folder.
  tolDirRecord* child(std::string_view childName) const {
    auto const found = children.find(childName);
    return found != children.end() && found->second->present ? found->second.get() : nullptr;
  }

  std::string pathOf(std::string_view fileName) const {
    return (fullName + kTolPathSeparator).append(fileName);
  }
};

struct tolPathRecord {
  standin::PathOwner* owner = nullptr;
  tolDirRecord* current = nullptr;
  std::vector<tolDirRecord*> entries;
  std::vector<tolPathCallback> callbacks;
  /// Every entry and current folder that the path has had.
  std::map<std::pair<tolDirType, std::string>, std::unique_ptr<tolDirRecord>> roots;

  /// The current folder, then the entries.
  std::vector<tolDirRecord*> searchOrder() const {
    std::vector<tolDirRecord*> order = entries;
    if (current) order.insert(order.begin(), current);
    return order;
  }
};

namespace standin {

inline constexpr char kPackageMark = '+';
inline constexpr char kClassMark = '@';
inline constexpr std::string_view kPrivateFolder = "private";

/// The stamp of no file for anything but a regular file.
tolTimeStamp readTimeStamp(std::string const& file);

bool namesMatch(std::string_view a, std::string_view b, tolCaseRule caseRule);

}  // namespace standin
