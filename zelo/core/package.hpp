#pragma once

#include <zelo/core/data_type.hpp>
#include <zelo/core/iterator.hpp>

namespace zelo {

class ZELMethodSelector;

/// A source of a package's contents. A package may have several, and asks each in turn for a
/// member that it lacks. Texts that it returns are its own; null means none.
class ZELO_API ZELPackageInfo : public HostAllocated {
 public:
  virtual ~ZELPackageInfo() = default;

  /// The last component of the package's name.
  virtual char const* getName() const = 0;
  virtual char const* getDescription() const { return nullptr; }
  virtual char const* getDetailedDescription() const { return nullptr; }
  /// Add the member to the package if this source has it.
  virtual void attemptToLoadSubPackage(char const* /*name*/) {}
  virtual void attemptToLoadClass(char const* /*name*/) {}
  virtual void attemptToLoadFunction(char const* /*name*/) {}
  virtual void attemptToLoadType(char const* /*name*/) {}
  virtual ZELMethodSelector const* getMethodSelector() const { return nullptr; }
  /// Tells the info which package it has joined.
  virtual void setPackage(ZELPackage* package) = 0;
  /// Whether the info is deleted with its package.
  virtual bool isDestructible() const { return true; }
  /// A package with a locked info counts as in use.
  virtual bool isLocked() const { return true; }
};

/// A package. Only the library implements this. It belongs to its meta.package object.
class ZELO_API ZELPackage {
 public:
  /// The package, or its meta.package object, by full name; null if there is none. These load it
  /// if need be. The four statics are defined in zelo/classes.
  static ZELPackage* getPackage(ZELNameID const& name);
  static ZELInterfacePtr getPackageInterface(ZELNameID const& name);
  /// Joins `info` to the top-level package of its name, which is made if need be and takes it over.
  static void addPackage(ZELPackageInfo* info);
  /// Clears what is not in use of the package, and the package itself if no class is left in it.
  static void removePackage(ZELNameID const& name);

  virtual ~ZELPackage() = default;

  /// The full, dotted name.
  virtual ZELNameID const& getNameID() const = 0;
  /// Its last component.
  virtual char const* getName() const = 0;
  virtual char const* getDescription() const = 0;
  virtual char const* getDetailedDescription() const = 0;

  /// The meta-objects of the members that are loaded.
  virtual ZELIterator getFunctions() = 0;
  virtual ZELIterator getClasses() = 0;
  virtual ZELIterator getPackages() = 0;

  /// The functions of that name, loaded if need be. The list stays the package's own.
  virtual ZELMethodList const* getMethodList(ZELNameID const& name) = 0;
  virtual ZELMethodList const* lookupMethodList(ZELNameID const& name) = 0;
  /// The meta-object of a member, loaded if need be; null if there is none. A type is asked for by
  /// its full name, a package or class by either.
  virtual ZELInterfacePtr getSubPackage(ZELNameID const& name) = 0;
  virtual ZELInterfacePtr getClass(ZELNameID const& name) = 0;
  virtual ZELInterfacePtr getType(ZELNameID const& name) = 0;

  /// The package takes over what is added, even when addClass raises
  /// VELKOR:dispatcher:InvalidObjtagReuse for a class that it has already.
  virtual void addSubPackage(ZELPackageInfo* info) = 0;
  virtual void addClass(ZELClassInfo* info) = 0;
  virtual void addType(ZELDataType* type) = 0;
  virtual void removeType(ZELDataTypePtr const& type) = 0;
  virtual void addFunction(ZELMethodInfo* info) = 0;

  virtual bool isDestructible() const = 0;
  /// Whether it has a locked info, or any function, class or sub-package.
  virtual bool isInUse() = 0;
};

/// Makes packages and global classes on demand. The library neither implements nor calls it.
class ZELO_API ZELPackageAndGlobalClassFactory {
 public:
  virtual ~ZELPackageAndGlobalClassFactory() = default;
  virtual bool hasPackage(char const* name) const = 0;
  virtual bool hasClass(char const* name) const = 0;
  virtual ZELPackageInfo* createPackageInfo(char const* name) = 0;
  virtual ZELClassInfo* createClassInfo(char const* name) = 0;
};

}  // namespace zelo
