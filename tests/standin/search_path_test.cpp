/*
 * Runs a search path that is separate from the host's own and checks what it finds and reports.
 * The fixture owns the path, so file changes reach its onFileChanged, while folder events go to a
 * registered callback that writes to a global list. Tests fill temporary folders, add them as
 * entries and then ask for folders and files through tolDir handles. Changes made on disk after
 * that are noticed at a rescan.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <standin/embedding/host.hpp>
#include <standin/tolpa/control.hpp>
#include <zelo/host/drosk.hpp>

namespace standin {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Global because the callback is a plain function with no argument for the fixture. The fixture's
// constructor empties it, so events do not leak from one test into the next.
std::vector<std::string> folderEvents;

// A removed folder's handle is already invalid when the event arrives, yet its name can still be
// read. The suffix records this.
void recordFolderEvent(int event, tolDir dir) {
  folderEvents.push_back((event == tolEVENT_DIR_ADDED ? "added " : "removed ") +
                         std::string(tolGetBaseDirName(dir)) +
                         (tolIsDirHandleValid(dir) ? "" : " (invalid)"));
}

/// A path of its own, of which zelo hears nothing. The host only lends its temporary folders.
class SearchPath : public testing::Test, public PathOwner {
 protected:
  SearchPath() {
    folderEvents.clear();
    tolRegisterPathInterest(path.get(), recordFolderEvent);
  }

  void onPathChanged() override {}
  void onFileChanged(tolDir, std::string const& fileName, FileChange change) override {
    fileEvents.emplace_back(fileName, change);
  }

  void add(Folder const& folder) { addPathEntry(path.get(), folder.path(), false); }
  tolDir dir(std::filesystem::path const& fullPath) {
    return findDir(path.get(), fullPath.c_str());
  }

  // The host comes first because the folders are made from it. Members are destroyed in reverse
  // order, so the folders also go before the host.
  Host host;
  Folder one = host.makeFolder("one");
  Folder two = host.makeFolder("two");
  PathPtr path = makePath(*this);
  std::vector<std::pair<std::string, FileChange>> fileEvents;
};

TEST_F(SearchPath, ReportsAnEntryAndItsPackageAndClassFolders) {
  one.writeFunction("+geo/@Circle/private/helper", {});
  // A package counts only directly below an entry or another package. This one lies in a plain
  // folder, so it must cause no event.
  one.writeFunction("other/+ignored/f", {});
  add(one);
  tolDir const circle = dir(one.path() / "+geo/@Circle");
  removePathEntry(path.get(), one.path());

  EXPECT_THAT(folderEvents,
              ElementsAre("added one", "added geo", "added Circle", "removed one (invalid)",
                          "removed geo (invalid)", "removed Circle (invalid)"));
  // The handle outlives the removal: its parent and private folder can still be asked for,
  // although it is no longer valid.
  EXPECT_EQ(tolGetDirType(tolGetParentDir(circle)), tolDIR_PACKAGE);
  EXPECT_EQ(findFile(privateDirOf(circle), "helper", kFileExtensions),
            one.file("+geo/@Circle/private/helper"));

  add(one);
  // Adding the entry again revives the same handle instead of making a new one, so handles kept by
  // callers work again.
  EXPECT_EQ(dir(one.path() / "+geo/@Circle"), circle);
  EXPECT_TRUE(tolIsDirHandleValid(circle));
}

TEST_F(SearchPath, WalksClassFoldersInPathOrderAfterTheCurrentFolder) {
  Folder const current = host.makeFolder("current");
  for (Folder const& folder : {one, two, current}) folder.writeFunction("@poly/f", {});
  add(one);
  add(two);
  // The last argument puts the entry at the front, so two, which is already on the path, moves
  // ahead of one.
  addPathEntry(path.get(), two.path(), true);
  setCurrentFolder(path.get(), current.path());

  std::vector<std::string> holders;
  // The null folder starts the walk and each result is passed back in to get the next. The loop
  // ends at a folder whose type is zero.
  tolDir next = tolGetNullDir(path.get());
  while (tolGetDirType(next = tolGetNextMethodClassDir(path.get(), next, "poly", tolCASE_EXACT))) {
    holders.push_back(tolGetBaseDirName(tolGetPathDir(next)));
  }
  EXPECT_THAT(holders, ElementsAre("current", "two", "one"));
  EXPECT_EQ(tolSelectDirFirstOnPath(dir(one.path()), dir(two.path())), dir(two.path()));
  // The current folder is searched first without being an entry, so the walk begins with it while
  // this still says no.
  EXPECT_FALSE(tolIsCWDOnPath(path.get()));
}

TEST_F(SearchPath, AFunctionFileHidesALaterClassFile) {
  one.writeFunction("geo.Hidden", {});
  two.writeClass("geo.Hidden", "class Hidden");
  two.writeClass("geo.Seen", "class Seen");
  // Seen exists both as a file in the package and in a class folder of the same entry. The class
  // folder wins.
  two.writeClass("+geo/@Seen/Seen", "class Seen");
  add(one);
  add(two);

  std::string file;
  // The function file in the earlier entry already takes the name, so the class file in the later
  // entry does not count.
  EXPECT_FALSE(tolDoesClassFileExist(path.get(), "geo.Hidden", nullptr));
  EXPECT_TRUE(tolGetClassFile(path.get(), "geo.Seen", file, nullptr));
  EXPECT_EQ(file, two.file("+geo/@Seen/Seen"));
}

TEST_F(SearchPath, ARescanFindsWhatChangedOnDisk) {
  for (char const* name : {"edited", "deleted", "untouched", "@gone/method"}) {
    one.writeFunction(name, {});
  }
  add(one);
  // Forgets what adding the entry reported, so that only the rescan is judged.
  fileEvents.clear();
  folderEvents.clear();

  one.writeFunction("edited", {});
  one.removeFile("deleted");
  one.writeFunction("made", {});
  std::filesystem::remove_all(one.path() / "@gone");
  EXPECT_THAT(fileEvents, IsEmpty());
  rescan(path.get());

  // A removed folder also reports the files it held, here method.vk. The file "untouched" must not
  // appear.
  EXPECT_THAT(fileEvents, ElementsAre(std::pair("method.vk", FileChange::Deleted),
                                      std::pair("deleted.vk", FileChange::Deleted),
                                      std::pair("edited.vk", FileChange::Edited),
                                      std::pair("made.vk", FileChange::Appeared)));
  EXPECT_THAT(folderEvents, ElementsAre("removed gone (invalid)"));
}

}  // namespace
}  // namespace standin
