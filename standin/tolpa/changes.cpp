// Keeping a path in step with the disk and with its user's wishes.
//
// Each operation first brings all records up to date and only then reports what it found, because
// whoever hears of a change searches the path at once.

#include <algorithm>
#include <filesystem>
#include <set>

#include <standin/tolpa/records.hpp>

namespace standin {
namespace {

namespace fs = std::filesystem;

class Report {
 public:
  void file(tolDirRecord& folder, std::string name, FileChange change) {
    files_.push_back({{&folder}, std::move(name), change});
  }

  void folder(tolDirRecord& folder, tolPathEvent event) {
    if (folder.type != tolDIR_PRIVATE) folders_.push_back({{&folder}, event});
  }

  /// Reports `change` for every file in and below `root`.
  void files(tolDirRecord& root, FileChange change) {
    forTree(root, [&](tolDirRecord& each) {
      for (auto const& [name, stamp] : each.files) file(each, name, change);
    });
  }

  /// Reports `event` for `root` and every folder below it.
  void folders(tolDirRecord& root, tolPathEvent event) {
    forTree(root, [&](tolDirRecord& each) { folder(each, event); });
  }

  void deliver(tolPath path) const {
    for (auto const& [dir, name, change] : files_) path->owner->onFileChanged(dir, name, change);
    for (auto const& [dir, event] : folders_) {
      for (tolPathCallback callback : std::vector(path->callbacks)) callback(event, dir);
    }
  }

  template <class Action>
  static void forTree(tolDirRecord& root, Action const& action) {
    action(root);
    for (auto const& [name, child] : root.children) {
      if (child->present) forTree(*child, action);
    }
  }

 private:
  struct FileEvent {
    tolDir dir;
    std::string name;
    FileChange change;
  };

  std::vector<FileEvent> files_;
  std::vector<std::pair<tolDir, tolPathEvent>> folders_;
};

/// What a sub-folder of that name is to the path.
tolDirType typeOfChild(tolDirRecord const& parent, std::string const& name) {
  if (parent.type == tolDIR_PRIVATE) return tolDIR_NONE;
  if (name == kPrivateFolder) return tolDIR_PRIVATE;
  if (parent.type == tolDIR_CLASS || name.size() < 2) return tolDIR_NONE;
  return name[0] == kPackageMark ? tolDIR_PACKAGE
         : name[0] == kClassMark ? tolDIR_CLASS
                                 : tolDIR_NONE;
}

void scanFolder(tolDirRecord& folder, Report& report);

void scanFile(tolDirRecord& folder, std::string const& name, Report& report) {
  tolTimeStamp const stamp = readTimeStamp(folder.pathOf(name));
  if (stamp == tolTimeStamp{}) {
    if (folder.files.erase(name) > 0) report.file(folder, name, FileChange::Deleted);
    return;
  }
  auto const [known, isNew] = folder.files.try_emplace(name, stamp);
  if (isNew) {
    report.file(folder, name, FileChange::Appeared);
  } else if (std::exchange(known->second, stamp) != stamp) {
    report.file(folder, name, FileChange::Edited);
  }
}

void addChild(tolDirRecord& parent, std::string const& name, tolDirType type, Report& report) {
  auto& child = parent.children[name];
  if (!child) {
    child.reset(
        new tolDirRecord{parent.path, &parent, type, parent.pathOf(name), name, false, {}, {}});
  }
  child->present = true;
  child->files.clear();
  // A package may have been listed before, and has to hear that there is more in it now.
  if (type == tolDIR_PACKAGE && parent.type == tolDIR_PACKAGE) {
    tolDirRecord* outermost = &parent;
    while (outermost->parent->type == tolDIR_PACKAGE) outermost = outermost->parent;
    report.folder(*outermost, tolEVENT_DIR_ADDED);
  }
  report.folder(*child, tolEVENT_DIR_ADDED);
  scanFolder(*child, report);
}

void removeChild(tolDirRecord& child, Report& report) {
  report.files(child, FileChange::Deleted);
  report.folders(child, tolEVENT_DIR_REMOVED);
  Report::forTree(child, [](tolDirRecord& each) { each.present = false; });
}

/// Adds or removes the sub-folder as the disk says. Returns it if it was there and still is.
tolDirRecord* scanChild(tolDirRecord& parent, std::string const& name, Report& report) {
  tolDirType const type = typeOfChild(parent, name);
  std::error_code ignored;
  bool const exists = type != tolDIR_NONE && fs::is_directory(parent.pathOf(name), ignored);
  tolDirRecord* const known = parent.child(name);
  if (exists && !known) addChild(parent, name, type, report);
  if (known && !exists) removeChild(*known, report);
  return exists ? known : nullptr;
}

void scanFolder(tolDirRecord& folder, Report& report) {
  std::set<std::string> names;
  std::error_code unreadable;
  for (auto const& entry : fs::directory_iterator(folder.fullName, unreadable)) {
    names.insert(entry.path().filename().string());
  }
  for (auto const& [name, stamp] : folder.files) names.insert(name);
  for (auto const& [name, child] : folder.children) names.insert(name);

  for (std::string const& name : names) {
    scanFile(folder, name, report);
    if (tolDirRecord* known = scanChild(folder, name, report)) scanFolder(*known, report);
  }
}

std::string normalised(std::string const& folder) {
  fs::path const path = fs::absolute(folder).lexically_normal();
  return (path.has_filename() ? path : path.parent_path()).string();
}

tolDirRecord& rootRecord(tolPath path, tolDirType type, std::string const& folder) {
  std::string const fullName = normalised(folder);
  auto& root = path->roots[{type, fullName}];
  if (!root) {
    std::string const name = fs::path(fullName).filename().string();
    root.reset(new tolDirRecord{path, nullptr, type, fullName, name, false, {}, {}});
  }
  return *root;
}

void join(tolDirRecord& root, Report& report) {
  // What changed while the folder was off the path is no news: all of it appears now.
  Report meanwhile;
  scanFolder(root, meanwhile);
  root.present = true;
  report.files(root, FileChange::Appeared);
  report.folders(root, tolEVENT_DIR_ADDED);
}

void leave(tolDirRecord& root, Report& report) {
  root.present = false;
  report.files(root, FileChange::LeftPath);
  report.folders(root, tolEVENT_DIR_REMOVED);
}

void finishPathChange(tolPath path, Report const& report) {
  path->owner->onPathChanged();
  report.deliver(path);
}

}  // namespace

void PathDeleter::operator()(tolPath path) const noexcept { delete path; }

PathPtr makePath(PathOwner& owner) {
  PathPtr path(new tolPathRecord);
  path->owner = &owner;
  return path;
}

void addPathEntry(tolPath path, std::string const& folder, bool first) {
  tolDirRecord& root = rootRecord(path, tolDIR_PATH, folder);
  std::erase(path->entries, &root);
  path->entries.insert(first ? path->entries.begin() : path->entries.end(), &root);
  Report report;
  if (root.present) {
    for (tolDirRecord* entry : path->entries) report.files(*entry, FileChange::Appeared);
  } else {
    join(root, report);
  }
  finishPathChange(path, report);
}

void removePathEntry(tolPath path, std::string const& folder) {
  tolDirRecord& root = rootRecord(path, tolDIR_PATH, folder);
  if (std::erase(path->entries, &root) == 0) return;
  Report report;
  leave(root, report);
  finishPathChange(path, report);
}

void setCurrentFolder(tolPath path, std::string const& folder) {
  tolDirRecord* const next = folder.empty() ? nullptr : &rootRecord(path, tolDIR_CURRENT, folder);
  if (next == path->current) return;
  Report report;
  if (path->current) leave(*path->current, report);
  path->current = next;
  if (next) join(*next, report);
  finishPathChange(path, report);
}

void rescan(tolPath path) {
  Report report;
  for (tolDirRecord* root : path->searchOrder()) scanFolder(*root, report);
  report.deliver(path);
}

void noticeFile(tolPath path, std::string const& file) {
  fs::path const fullName = normalised(file);
  Report report;
  for (tolDirRecord* folder : path->searchOrder()) {
    for (fs::path const& step : fullName.parent_path().lexically_relative(folder->fullName)) {
      if (folder && step != ".") folder = scanChild(*folder, step.string(), report);
    }
    if (folder) scanFile(*folder, fullName.filename().string(), report);
  }
  report.deliver(path);
}

}  // namespace standin

void tolRegisterPathInterest(tolPath path, tolPathCallback callback) {
  auto& callbacks = path->callbacks;
  if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end()) {
    callbacks.push_back(callback);
  }
}
