// The package object: the one implementation of ZELPackage.
//
// A package starts empty. Its sources add the members, and a lookup that misses asks them for the
// member and looks again. Each member is in a table, to be found by name, and is a child of one of
// four list objects below the meta.package object, to be enumerated in the order of its arrival.

#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/classes/method_table.hpp>
#include <zelo/core/hash_map.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/package.hpp>

namespace zelo {

class ZELPackageI : public ZELPackage, public HostAllocated, boost::noncopyable {
 public:
  /// Joins `source` to the package of its name in `parent`, or at the top level for null. That
  /// package is made if need be. Takes `source` over, also when it raises.
  static void join(ZELPackageInfo* source, ZELPackageI* parent);

  ~ZELPackageI() override;

  /// Null for a top-level package.
  ZELPackageI* parent() const { return parent_; }
  ZELInterface* metaPackageObject() const { return metaPackageObject_; }

  /// Whether the host's module loader has had its turn, and need not be asked again.
  bool isModuleLoaded() const { return moduleLoaded_; }
  void setModuleLoaded() { moduleLoaded_ = true; }

  /// Takes a further source over.
  void addPackageInfo(ZELPackageInfo* source);
  std::size_t getNumPackageInfos() const { return sources_.size(); }
  ZELPackageInfo* getPackageInfo(std::size_t index) const { return sources_[index].get(); }

  /// The meta-object of a member, by its full name or its last component; null if there is none.
  /// Without `load` these read only the table.
  ZELInterfacePtr findPackage(ZELNameID const& name, bool load);
  ZELInterfacePtr findClass(ZELNameID const& name, bool load);
  /// getType without asking the sources.
  ZELInterfacePtr findLoadedType(ZELNameID const& name) const { return typeTable_.lookup(name); }
  /// getPackages, after loading every sub-package that the package's folders hold.
  ZELIterator getAllPackages();

  MethodTable const& functionTable() const { return functionTable_; }
  /// Calls no longer reach the function, whose meta.method object may then be destroyed.
  void removeFunctionFromMethodTable(ZELMethodInfo const* info) {
    functionTable_.removeFunction(info);
  }
  /// Lets go of `metaClassObject`, if that is the class of the full name `name`.
  void removeClass(ZELNameID const& name, ZELInterface* metaClassObject);
  /// Takes back a class of this package that has let go of it, while no other has its name.
  void readmitClass(ZELInterfacePtr const& metaClassObject);
  /// Whether this package or one below it has a class.
  bool holdsClasses() const;

  /// Takes this package and those below it out of their parents and out of the registry. That
  /// destroys each of them, this one too, unless somebody else refers to its meta-object.
  void unlink() noexcept;

  ZELNameID const& getNameID() const override { return fullName_; }
  char const* getName() const override { return name_; }
  char const* getDescription() const override { return sources_.front()->getDescription(); }
  char const* getDetailedDescription() const override {
    return sources_.front()->getDetailedDescription();
  }
  ZELIterator getFunctions() override { return childrenOf(functionList_); }
  ZELIterator getClasses() override { return childrenOf(classList_); }
  ZELIterator getPackages() override { return childrenOf(packageList_); }
  ZELMethodListI const* getMethodList(ZELNameID const& name) override;
  ZELMethodListI const* lookupMethodList(ZELNameID const& name) override {
    return getMethodList(name);
  }
  ZELInterfacePtr getSubPackage(ZELNameID const& name) override { return findPackage(name, true); }
  ZELInterfacePtr getClass(ZELNameID const& name) override { return findClass(name, true); }
  ZELInterfacePtr getType(ZELNameID const& name) override;
  void addSubPackage(ZELPackageInfo* info) override { join(info, this); }
  void addClass(ZELClassInfo* info) override;
  void addType(ZELDataType* type) override;
  void removeType(ZELDataTypePtr const& type) override;
  void addFunction(ZELMethodInfo* info) override;
  bool isDestructible() const override { return sources_.front()->isDestructible(); }
  bool isInUse() override;

 protected:
  /// Deletes an info unless that says it belongs to somebody else.
  struct InfoDeleter {
    void operator()(auto* info) const {
      if (info->isDestructible()) delete info;
    }
  };
  using Source = std::unique_ptr<ZELPackageInfo, InfoDeleter>;
  using MemberTable = NameIDHashMap<ZELInterfacePtr>;

  /// The package is complete once it has its meta-object and its member lists.
  ZELPackageI(Source source, ZELPackageI* parent);

  /// Makes the four list objects, as children of `metaPackageObject`, which owns the package.
  void createMemberLists(ZELInterface& metaPackageObject);

  MemberTable& classTable() { return classTable_; }
  ZELInterface& classList() const { return *classList_; }

 private:
  using LoadRequest = void (ZELPackageInfo::*)(char const*);

  static void create(Source source, ZELPackageI* parent);
  void addSource(Source source);

  ZELNameID qualify(ZELNameID const& name) const;
  /// Asks one source after the other for `member`, until `isFound` says yes.
  void askSources(LoadRequest request, char const* member, auto isFound);
  void leaveTables() noexcept;

  // First, because the members that a source has added may refer to it until they are gone.
  std::vector<Source> sources_;
  ZELString name_;
  ZELNameID fullName_;
  ZELPackageI* parent_;
  ZELInterface* metaPackageObject_ = nullptr;
  bool moduleLoaded_ = false;

  ZELInterfacePtr packageList_;
  ZELInterfacePtr classList_;
  ZELInterfacePtr functionList_;
  ZELInterfacePtr typeList_;

  // All by full name but the functions.
  MemberTable packageTable_{51};
  MemberTable classTable_{51};
  MemberTable typeTable_{5003};
  MethodTable functionTable_;
};

/// Every package is a ZELPackageI. Null stays null.
inline ZELPackageI* toPackageObject(ZELPackage* package) {
  return static_cast<ZELPackageI*>(package);
}

/// The package that a meta.package object stands for; null as for zeliToPackage.
inline ZELPackageI* packageObjectOf(ZELInterface const* metaObject) {
  return toPackageObject(zeliToPackage(metaObject));
}

}  // namespace zelo
