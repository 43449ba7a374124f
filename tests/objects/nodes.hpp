#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include <standin/qv/control.hpp>
#include <standin/sendra/control.hpp>
#include <tests/support/native_class.hpp>
#include <tests/support/raises.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {

using Log = std::vector<std::string>;

inline ZELClient const* anybody() { return ZELGetPublicClient(); }

/// The feature "zelocount".
inline int liveObjects() {
  qvArray* count = nullptr;
  standin::queryFeature("zelocount", 1, &count, 0, nullptr);
  return qvGetScalarInt(standin::ArrayPtr(count).get());
}

/// `holder.property = target`, or `= []` for null.
inline void refer(ZELInterface* holder, char const* property, ZELInterface* target) {
  standin::ArrayPtr const value(target ? omCreateZELOScalar(target)
                                       : qvCreateDoubleMatrix_730(0, 0));
  setProperty(holder, property, value.get());
}

/// The object in `holder.property`.
inline ZELInterfacePtr referent(ZELInterface* holder, char const* property) {
  return omGetArrayElement(getProperty(holder, property).as<qvArray*>(), 0);
}

/// A handle class without members or data, for tests that override some part of a class info.
class BareClassInfo : public ZELClassInfo {
 public:
  explicit BareClassInfo(char const* name) : name_(name) {}

  char const* getName() const override { return name_; }
  void populateClass(ZELClass*, ZELClient const*) override {}
  void* createInstanceData(ZELInterface*) override { return nullptr; }
  void destroyInstanceData(ZELInterface*, void*) override {}
  bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return true; }
  bool isHandle() const override { return true; }
  bool isLocked() const override { return false; }

 private:
  char const* name_;
};

/// A handle class with the properties P and Q, whose objects have names and log their deletion.
class Nodes {
 public:
  explicit Nodes(char const* className, ZELConnectivity connectivity = ZELConnectivity::Tree)
      : definition(className) {
    definition.info().setConnectivity(connectivity);
    definition.property("P").property("Q").onDelete([this](ZELInterface& object) {
      log.push_back(names_[&object]);
      if (onDelete) onDelete(object);
    });
  }

  ZELInterfacePtr make(std::string name = {}) {
    ZELInterfacePtr object = definition.make();
    names_[object] = std::move(name);
    return object;
  }

  /// A new last child of `parent`.
  ZELInterfacePtr makeChild(ZELInterface* parent, std::string name = {}) {
    ZELInterfacePtr child = make(std::move(name));
    parent->addChild(anybody(), child);
    return child;
  }

  std::string nameOf(ZELInterface* object) const { return names_.at(object); }

  Log log;
  std::function<void(ZELInterface&)> onDelete;
  NativeClass definition;

 private:
  std::map<ZELInterface*, std::string> names_;
};

}  // namespace zelo::test
