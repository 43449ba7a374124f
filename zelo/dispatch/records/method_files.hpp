#pragma once

// The methods of built-in types and of old-style classes are function files in class folders:
// folders on the search path that are named "@" and the class.

#include <vector>

#include <zelo/host/drosk.hpp>

namespace zelo {

class Mobject_system_impl;

/// The parts of a function file's path; the texts are interned.
struct FunctionFile {
  char const* directory;
  int funcidx;
  char const* extension;  ///< Without its dot.
};

bool hasClassFolder(Mdispatcher const& dispatcher, char const* className);

/// The function files in the class's folders, in path order.
std::vector<FunctionFile> listClassFolderFiles(Mdispatcher& dispatcher, char const* className);

/// Which file provides one method of a class. The folders are searched when it is first needed.
class MethodFileRecord {
 public:
  /// `extension` and `directory` are null while no file is known.
  MethodFileRecord(int ownerClassID, int definingClassID, int funcidx,
                   char const* extension = nullptr, char const* directory = nullptr)
      : ownerClassID_(ownerClassID),
        definingClassID_(definingClassID),
        functionIndex_(funcidx),
        extension_(extension),
        directory_(directory) {}

  /// The class in whose folder the file lies: the owner or an ancestor.
  int definingClassID() const { return definingClassID_; }
  char const* extension() const { return extension_; }

  /// Takes another file of the owner's folders in place of this one.
  void replaceFile(char const* extension, char const* directory);
  /// Searches the folders again when next needed, as a new record would.
  void searchAgain() {
    unresolved_ = true;
    handle_ = nullptr;  // The dispatcher's, which keeps it.
  }

  /// The folder of `classID` has gained or lost a file for the method. Starts over, and answers
  /// true, if that class is at least as near to the owner as the defining class is, or if the
  /// last search found no file at all.
  bool adoptDefiningClass(Mobject_system& hook, int classID);

  /// The file's function, which is the dispatcher's own. Null if there is no such file. The search
  /// starts at the owner, as a first lookup for its class would.
  Mfh_VELKOR_fn* getMethodFileHandle(Mobject_system_impl& hook);

 private:
  void resolveMethodFile(Mobject_system_impl& hook);

  bool unresolved_ = true;
  int ownerClassID_;
  int definingClassID_;
  int functionIndex_;
  char const* extension_;
  char const* directory_;
  Mfh_VELKOR_fn* handle_ = nullptr;
};

}  // namespace zelo
