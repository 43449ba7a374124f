#pragma once

#include <memory>
#include <string_view>
#include <unordered_map>

#include <zelo/core/type_capabilities.hpp>
#include <zelo/persist/nesting.hpp>
#include <zelo/persist/records.hpp>

namespace zelo {

class Loader;
class Saver;

/// The state of one save or one load: the tables of the set, and the two walks that number objects
/// and make them again. It holds every object that it has met, until it is destroyed.
class File final : public NameAndInterfaceDictionary, boost::noncopyable {
 public:
  /// An empty set, to save into.
  File();
  /// The set in `savedCell`; null, after a warning, if that is malformed. Without `warnOnLoad` the
  /// objects that are asked for by number load without a word about missing or failing classes.
  static std::unique_ptr<File> readBlob(qvArray const* savedCell, bool warnOnLoad);
  ~File() override;

  SavedSet& tables() { return tables_; }
  Nesting& nesting() { return nesting_; }
  Saver& saver();
  Loader& loader();

  /// Finishes the walk of the save, and returns the saved cell, which stays the File's.
  qvArray const* writeBlob();
  /// The cell that was written last, or that a set of the old layout was read from. Whoever adds to
  /// the set resets it.
  QvArrayHolder& savedCell() { return savedCell_; }

  /// Null for a number that no name has.
  char const* getName(RecordNumber number) const;
  /// Enters a name that is new. 0 for null.
  RecordNumber getNameIndex(char const* name);

  char const* nameAt(int index) override { return getName(index); }
  ZELInterfacePtr interfaceAt(int index) override;
  int indexOfName(char const* name) override { return static_cast<int>(getNameIndex(name)); }
  int indexOfInterface(ZELInterface* object) override;

 private:
  void upgradeOldLayout();
  RecordNumber addDynamicProperty(RecordNumber metaClass, Entry const& entry);

  SavedSet tables_;
  /// Of the names up to `indexedNames_`: a load never asks.
  std::unordered_map<std::string_view, RecordNumber> nameNumbers_;
  RecordNumber indexedNames_ = 0;
  QvArrayHolder savedCell_;
  Nesting nesting_;
  bool warnOnLoad_ = true;
  std::unique_ptr<Saver> saver_;
  std::unique_ptr<Loader> loader_;
};

}  // namespace zelo
