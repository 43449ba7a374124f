#pragma once

// The process-wide state, and the start-up of everything that is built in.
//
// The context is published before the start-up steps run, because each of them interns names and
// so asks for it. A step that throws leaves the later ones unrun for good. The context is never
// destroyed: arrays of the host may refer to objects until the process ends.

#include <deque>
#include <unordered_set>
#include <vector>

#include <zelo/core/client.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/interface.hpp>

namespace zelo {

class VelkorInterfaceData;

struct ClientEntry {
  ZELClient const* client;
  int depth;  ///< The deepest dispatcher level at which the entry counts.
};

class ZELContext : public HostAllocated, boost::noncopyable {
 public:
  using ClassNames = std::unordered_set<ZELNameID>;

  /// The meta.package object of every package, by its full name.
  NameIDHashMap<ZELInterfacePtr>& packages() { return packages_; }
  ZELClient const* publicClient() const { return &publicClient_; }
  /// The state of calls into the language.
  VelkorInterfaceData& interfaceData() const { return *interfaceData_; }

  /// The entry that was pushed last, or the public client at depth 0.
  ClientEntry getTopClientEntry() const {
    return clients_.empty() ? ClientEntry{&publicClient_, 0} : clients_.back();
  }

  /// The classes that were defined from `folder`, or null.
  ClassNames* lookupFolderRecord(ZELString const& folder) const { return folders_.find(folder); }
  void recordClassInFolder(ZELString const& folder, ZELNameID const& className) {
    folders_.findOrInsert(folder).insert(className);
  }

 private:
  friend ZELContext& getSystemContext();
  friend ZELClientContext;
  friend ZELDictionary;
  friend ZELNameID;

  static ZELContext& start();

  static inline ZELContext* instance_ = nullptr;

  NameIDHashMap<ZELInterfacePtr> packages_{101};
  ZELClient publicClient_;
  TextHashMap<detail::NameEntry*> dictionary_{12001};
  std::deque<ZELNameID> permanentNames_;
  VelkorInterfaceData* interfaceData_ = nullptr;
  StringHashMap<ClassNames> folders_{51};
  std::vector<ClientEntry> clients_;
};

/// The context. The first call starts the system.
inline ZELContext& getSystemContext() {
  return ZELContext::instance_ ? *ZELContext::instance_ : ZELContext::start();
}

}  // namespace zelo
