#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <zelo/classes/package/package_object.hpp>
#include <zelo/classes/package/registry.hpp>
#include <zelo/classes/package/upcalls.hpp>
#include <zelo/core/context.hpp>
#include <zelo/host/drosk.hpp>

namespace zelo {
namespace {

ZELInterface* registered(ZELNameID const& name) {
  return getSystemContext().packages().lookup(name);
}

/// Steps through "a", "a.b" and "a.b.c".
class DottedPath {
 public:
  explicit DottedPath(ZELNameID const& name) : text_(name.view()) { findEnd(); }

  bool isAtLast() const { return end_ == text_.size(); }
  ZELNameID prefix() const { return {text_.data(), 0, end_}; }
  std::string component() const { return std::string(text_.substr(begin_, end_ - begin_)); }

  void advance() {
    begin_ = end_ + 1;
    findEnd();
  }

 private:
  void findEnd() { end_ = std::min(text_.find('.', begin_), text_.size()); }

  std::string_view text_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

/// Starts at the top-level package, and has each package load the next.
ZELInterface* loadNestedPackage(ZELNameID const& name) {
  DottedPath path(name);
  if (path.isAtLast()) return nullptr;

  ZELInterface* current = registered(path.prefix());
  while (current && !path.isAtLast()) {
    path.advance();
    current = packageObjectOf(current)->findPackage(path.prefix(), true);
  }
  return current;
}

}  // namespace

ZELInterface* lookupPackageInterfaceByName(ZELNameID const& name, bool load) {
  ZELInterface* found = registered(name);
  if (!load || name.isNULL() || (found && packageObjectOf(found)->isModuleLoaded())) return found;

  if (Mdispatcher::pDMain) {
    droLoadModuleForPackageOrClass(name.c_str());
    found = registered(name);
    if (found) packageObjectOf(found)->setModuleLoaded();
  }
  return found ? found : loadNestedPackage(name);
}

ZELPackageI* lookupPackageByName(ZELNameID const& name) {
  return packageObjectOf(lookupPackageInterfaceByName(name, true));
}

ZELIterator getGlobalPackages() {
  std::vector<ZELInterfacePtr> packages;
  for (auto const& [name, metaObject] : getSystemContext().packages()) {
    packages.push_back(metaObject);
  }
  return enumerate(std::move(packages));
}

void addGlobalPackage(ZELPackageInfo* info) { ZELPackageI::join(info, nullptr); }

void enterGlobalPackage(ZELNameID const& name, ZELInterface* metaPackage) {
  getSystemContext().packages().put(name, metaPackage);
}

void unlinkPackage(ZELPackageI* package) {
  if (package) package->unlink();
}

void attemptToLoadPackagePath(ZELNameID const& name) {
  DottedPath path(name);
  for (bool isTopLevel = true; !path.isAtLast(); isTopLevel = false) {
    ZELPackageI const* const package = packageObjectOf(registered(path.prefix()));
    ZELPackageInfo* const source = package ? findFolderSource(package) : nullptr;
    if (!source || (isTopLevel && !isMPackageInfoStale(source))) return;
    path.advance();
    source->attemptToLoadSubPackage(path.component().c_str());
  }
}

ZELPackage* ZELPackage::getPackage(ZELNameID const& name) { return lookupPackageByName(name); }

ZELInterfacePtr ZELPackage::getPackageInterface(ZELNameID const& name) {
  return lookupPackageInterfaceByName(name, true);
}

void ZELPackage::addPackage(ZELPackageInfo* info) { addGlobalPackage(info); }

void ZELPackage::removePackage(ZELNameID const& name) {
  ZELInterfacePtr const metaObject = getPackageInterface(name);
  if (!metaObject) return;
  clearPackage(zeliToPackage(metaObject), false);

  // A class that has stayed still points to its package. Clearing runs delete methods, which may
  // have removed the package themselves.
  ZELPackageI* const package = packageObjectOf(metaObject);
  if (package && !package->holdsClasses()) unlinkPackage(package);
}

}  // namespace zelo
