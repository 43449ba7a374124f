// A native class whose every hook a test can reach, for what the generic class info hides.

#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <zelo/core/class.hpp>
#include <zelo/core/class_info.hpp>
#include <zelo/core/generic.hpp>
#include <zelo/core/method_info.hpp>

namespace scripted {

using namespace zelo;
using Names = std::vector<std::string>;
using Populate = std::function<void(ZELClass&)>;

struct ClassInfo : ZELClassInfo {
  char const* getName() const override { return name.c_str(); }
  void populateClass(ZELClass* cls, ZELClient const*) override {
    for (std::string const& superclass : superclasses) cls->addSuperclass(superclass.c_str());
    if (populate) populate(*cls);
  }
  void* createInstanceData(ZELInterface*) override { return createData ? createData() : nullptr; }
  void destroyInstanceData(ZELInterface*, void* data) override {
    if (destroyData) destroyData(data);
  }
  bool isInstanceDestructible(ZELClient const*, ZELInterface*) override { return true; }
  bool isHandle() const override { return true; }
  bool isLocked() const override { return false; }
  bool areChildrenSaved() const override { return childrenSaved; }
  ZELModule* getModule() const override { return module; }
  ~ClassInfo() override {
    if (onDeletion) onDeletion();
  }

  std::string name;
  Names superclasses;
  Populate populate;
  std::function<void*()> createData;
  std::function<void(void*)> destroyData;
  std::function<void()> onDeletion;
  ZELModule* module = nullptr;
  bool childrenSaved = true;
};

/// Defines a global handle class. Its info may be changed until the class is first used.
template <class Info = ClassInfo>
Info& define(std::string name, Names superclasses = {}, Populate populate = {}) {
  auto* const info = new Info;
  info->name = std::move(name);
  info->superclasses = std::move(superclasses);
  info->populate = std::move(populate);
  ZELClass::addGlobalClass(info);
  return *info;
}

/// A public method with inputs of these types and no output. An input "..." is varargin.
inline ZELGenericMethod* method(
    char const* name, Names const& inputs, std::function<void()> body = [] {}) {
  struct Body : ZELMethodImpl {
    void invoke(ZELClient const*, int*, qvArray**, int, qvArray const**) override { run(); }
    std::function<void()> run;
  };
  ZELMethodSignature* const signature = ZELMethodSignature::createMethodSignature();
  for (std::string const& type : inputs) {
    signature->addInput(type == "..." ? "any" : type.c_str());
    if (type == "...") signature->setVarargin();
  }
  auto* const implementation = new Body;
  implementation->run = std::move(body);
  return ZELGenericMethod::createNewGenericMethod(name, signature, implementation);
}

template <class Sequence>
Names namesIn(Sequence const& names) {
  Names result;
  for (ZELNameID const& name : names) result.emplace_back(name.c_str());
  return result;
}

/// The class that defines each method of the list.
inline Names definersOf(ZELMethodList const* methods) {
  Names result;
  for (ZELInterfacePtr const& listed : methods->getMethods()) {
    result.emplace_back(zeliClassOfMember(listed)->getName().c_str());
  }
  return result;
}

}  // namespace scripted
