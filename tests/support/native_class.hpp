#pragma once

#include <functional>
#include <string>
#include <vector>

#include <boost/core/noncopyable.hpp>

#include <zelo/core/class.hpp>
#include <zelo/core/client.hpp>
#include <zelo/core/generic.hpp>
#include <zelo/core/listener.hpp>

namespace zelo::test {

/// A generic class for the length of a test, a handle class unless info() is told otherwise.
/// Members are declared before its first use:
///
///     NativeClass point("Point");
///     point.property("X", "double scalar").event("Moved");
///     ZELInterfacePtr p = point.make();
///
/// Declare a class before its objects and its subclasses, so that it can be cleared after them.
class NativeClass : boost::noncopyable {
 public:
  /// As ZELMethodInfo::invoke.
  using Body = std::function<void(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
                                  qvArray const** prhs)>;
  template <class Info>
  using Configure = std::function<void(Info&)>;

  explicit NativeClass(char const* name);
  ~NativeClass();

  NativeClass& superclass(std::string name);
  NativeClass& property(std::string name, std::string type = "any",
                        Configure<ZELGenericProp> configure = {});
  /// `inputs` and `outputs` are type names. A last one of "..." makes the one before it repeat.
  NativeClass& method(std::string name, std::vector<std::string> inputs,
                      std::vector<std::string> outputs, Body body,
                      Configure<ZELGenericMethod> configure = {});
  /// A delete method.
  NativeClass& onDelete(std::function<void(ZELInterface&)> body);
  NativeClass& event(std::string name, Configure<ZELGenericEvent> configure = {});
  /// Anything else that is done while the class is populated.
  NativeClass& populate(std::function<void(ZELClass&)> step);

  /// Good until the class is cleared or discarded.
  ZELGenericClass& info() const { return *info_; }
  ZELClass& cls() const { return *ZELClass::getClass(name_); }
  ZELNameID const& name() const { return name_; }
  /// The identity of the class's own code.
  ZELClient const* client() const { return &client_; }

  ZELInterfacePtr make() const { return cls().createDefaultInstance(); }

 private:
  static void runSteps(ZELGenericClass* info, ZELClass* cls, ZELClient const* client);

  ZELNameID name_;
  ZELClient client_;
  ZELGenericClass* info_;
  std::vector<std::function<void(ZELClass&)>> steps_;
};

/// Writes a property by name.
void setProperty(ZELInterface* object, char const* name, ZELValue value,
                 ZELClient const* client = ZELGetPublicClient());

/// Reads a property by name. A value that points to something stays the property's own.
ZELValue getProperty(ZELInterface* object, char const* name,
                     ZELClient const* client = ZELGetPublicClient());

/// A listener that calls a function, until it is destroyed.
class NativeListener {
 public:
  explicit NativeListener(std::function<void(ZELEventData&)> callback)
      : listener_(ZELListener::createListener(new Op(std::move(callback)))) {}

  /// Starts hearing an event of the object itself.
  NativeListener& hear(ZELInterface* object, char const* event) {
    listener_->addSource(object, object, event);
    return *this;
  }
  /// Starts hearing an event of one of the object's properties.
  NativeListener& hear(ZELInterface* object, char const* property, char const* event) {
    listener_->addSource(object, object->getProperty(property), event);
    return *this;
  }

  ZELListener* operator->() const { return listener_.get(); }

 private:
  struct Op final : ZELListenerOp {
    explicit Op(std::function<void(ZELEventData&)> function) : callback(std::move(function)) {}
    void notify(ZELEventData* data) override { callback(*data); }

    std::function<void(ZELEventData&)> callback;
  };

  ZELListenerPtr listener_;
};

}  // namespace zelo::test
