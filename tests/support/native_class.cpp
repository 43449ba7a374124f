/*
 * Lets tests define a class from C++ callbacks. A NativeClass creates its generic class at once,
 * but superclass, property, method and event merely queue steps. When the class is populated,
 * runSteps finds the NativeClass through the definitions map and runs its steps in the order they
 * were added. Steps therefore have to be queued before the class is first populated.
 */
#include <map>
#include <stdexcept>

#include <tests/support/native_class.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo::test {
namespace {

// The populate callback is a plain function, and finds its NativeClass here.
std::map<ZELGenericClass const*, NativeClass*> definitions;

class FunctionImpl final : public ZELMethodImpl {
 public:
  explicit FunctionImpl(NativeClass::Body body) : body_(std::move(body)) {}

  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override {
    // A method may be declared without a body. Calling it then does nothing and leaves the outputs
    // as they were.
    if (body_) body_(caller, nlhs, plhs, nrhs, prhs);
  }

 private:
  NativeClass::Body body_;
};

// Returns the pointer it was given, so it can wrap a create call. The changes are thus made before
// the class receives the member.
template <class Info>
Info* configured(Info* info, NativeClass::Configure<Info> const& configure) {
  if (configure) configure(*info);
  return info;
}

// Turns a mistyped name into an exception that contains it, so the callers need not check for
// null.
ZELInterfacePtr requireProperty(ZELInterface* object, char const* name) {
  ZELInterfacePtr property = object->getProperty(name);
  if (!property) throw std::logic_error(std::string("no property ") + name);
  return property;
}

}  // namespace

NativeClass::NativeClass(char const* name)
    : name_(name), client_(name_), info_(ZELGenericClass::createNewGenericClass(name, runSteps)) {
  info_->setHandle(true);
  // Must come before the class is populated, since runSteps does nothing for a class it cannot
  // find here.
  definitions[info_] = this;
}

NativeClass::~NativeClass() {
  // Entries go first, so that a populate call from now on finds nothing instead of a pointer to a
  // destroyed object.
  std::erase_if(definitions, [&](auto const& entry) { return entry.second == this; });
  ZELClass::removeGlobalClass(name_);
}

void NativeClass::runSteps(ZELGenericClass* info, ZELClass* cls, ZELClient const*) {
  auto const found = definitions.find(info);
  if (found == definitions.end()) return;
  for (auto const& step : found->second->steps_) step(*cls);
}

NativeClass& NativeClass::populate(std::function<void(ZELClass&)> step) {
  // Returning *this lets a definition be written as one chain of calls.
  steps_.push_back(std::move(step));
  return *this;
}

NativeClass& NativeClass::superclass(std::string name) {
  return populate([name = std::move(name)](ZELClass& cls) { cls.addSuperclass(name.c_str()); });
}

NativeClass& NativeClass::property(std::string name, std::string type,
                                   Configure<ZELGenericProp> configure) {
  // Captures by copy because the step runs later, when the arguments of this call are gone.
  return populate([=](ZELClass& cls) {
    cls.addProperty(
        configured(ZELGenericProp::createNewGenericProp(name.c_str(), type.c_str()), configure));
  });
}

NativeClass& NativeClass::method(std::string name, std::vector<std::string> inputs,
                                 std::vector<std::string> outputs, Body body,
                                 Configure<ZELGenericMethod> configure) {
  return populate([=](ZELClass& cls) {
    ZELMethodSignature* const signature = ZELMethodSignature::createMethodSignature();
    for (std::string const& type : inputs) {
      // The type "..." is not a type name: it marks the method as taking any number of further
      // inputs, and does the same for outputs below.
      type == "..." ? signature->setVarargin() : signature->addInput(type.c_str());
    }
    for (std::string const& type : outputs) {
      type == "..." ? signature->setVarargout() : signature->addOutput(type.c_str());
    }
    // The signature and the implementation are created anew whenever the step runs, and body is
    // copied into the new implementation.
    cls.addMethod(configured(
        ZELGenericMethod::createNewGenericMethod(name.c_str(), signature, new FunctionImpl(body)),
        configure));
  });
}

NativeClass& NativeClass::onDelete(std::function<void(ZELInterface&)> body) {
  // The destructor is an ordinary method named delete whose one input is of the class itself. The
  // body gets the first element of that input.
  return method(
      "delete", {name_.c_str()}, {},
      [body = std::move(body)](ZELClient const*, int*, qvArray**, int, qvArray const** prhs) {
        body(*omGetArrayElement(prhs[0], 0));
      });
}

NativeClass& NativeClass::event(std::string name, Configure<ZELGenericEvent> configure) {
  return populate([=](ZELClass& cls) {
    cls.addEvent(configured(ZELGenericEvent::createNewGenericEvent(name.c_str(), "event.EventData"),
                            configure));
  });
}

void setProperty(ZELInterface* object, char const* name, ZELValue value, ZELClient const* client) {
  object->setPropertyValue(client, requireProperty(object, name), value);
}

ZELValue getProperty(ZELInterface* object, char const* name, ZELClient const* client) {
  ZELInterfacePtr const property = requireProperty(object, name);
  ZELValue const value = object->getPropertyValue(client, property);
  object->releasePropertyValue(client, property, value);
  return value;
}

}  // namespace zelo::test
