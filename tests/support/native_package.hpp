#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <zelo/core/package.hpp>

namespace zelo::test {

/// A package source that notes what it is asked for, and lets a test answer.
class PackageSource : public ZELPackageInfo {
 public:
  explicit PackageSource(std::string name) : name_(std::move(name)) {}

  char const* getName() const override { return name_.c_str(); }
  void attemptToLoadSubPackage(char const* name) override { ask("package", name); }
  void attemptToLoadClass(char const* name) override { ask("class", name); }
  void attemptToLoadFunction(char const* name) override { ask("function", name); }
  void attemptToLoadType(char const* name) override { ask("type", name); }
  void setPackage(ZELPackage* joined) override { package = joined; }
  bool isLocked() const override { return locked; }

  ZELPackage* package = nullptr;
  bool locked = true;
  /// Such as "class Point", in order.
  std::vector<std::string> requests;
  std::function<void(std::string const& request)> onRequest;

 private:
  void ask(std::string const& kind, char const* name) {
    requests.push_back(kind + " " + name);
    if (onRequest) onRequest(kind + " " + name);
  }

  std::string name_;
};

/// A top-level package for the length of a test. Declare it before its classes.
class NativePackage {
 public:
  explicit NativePackage(char const* name) : name_(name), source_(new PackageSource(name)) {
    ZELPackage::addPackage(source_);
  }
  NativePackage(NativePackage const&) = delete;
  NativePackage& operator=(NativePackage const&) = delete;
  ~NativePackage() { ZELPackage::removePackage(name_); }

  /// These are good until the package is removed.
  PackageSource& source() const { return *source_; }
  ZELPackage* operator->() const { return source_->package; }

  PackageSource& addSubPackage(char const* name) const {
    auto* const source = new PackageSource(name);
    source_->package->addSubPackage(source);
    return *source;
  }

 private:
  ZELNameID name_;
  PackageSource* source_;
};

}  // namespace zelo::test
