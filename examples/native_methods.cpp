// A class defined in C++ with a method, called as a host's language would call it.

#include <iostream>

#include <standin/embedding/host.hpp>
#include <zelo/zelo.hpp>

using namespace zelo;

// Adds to a counter's private property from native code. The populate function declares the
// property, an event and the method's signature, and hands over this implementation; main then
// calls it by name through the host, with the object as the first argument.
struct Add : ZELMethodImpl {
  void invoke(ZELClient const*, int*, qvArray**, int, qvArray const** prhs) override {
    ZELInterfacePtr const counter = omGetArrayElement(prhs[0], 0);
    int const amount = ZELValue(prhs[1]).as<int>();

    ZELClient const self("Counter");  // Count is private.
    ZELInterfacePtr const count = counter->getProperty("Count");
    ZELValue const old = counter->getPropertyValue(&self, count);
    // The sum is worked out before the old value is released: 40 and an amount of 2 give 42.
    int const sum = old.as<int>() + amount;
    counter->releasePropertyValue(&self, count, old);
    counter->setPropertyValue(&self, count, sum);
  }
};

void populateCounter(ZELGenericClass*, ZELClass* cls, ZELClient const*) {
  cls->addSuperclass("dynamicprops");

  ZELGenericProp* count = ZELGenericProp::createNewGenericProp("Count", "int32 scalar");
  // Only the class itself may set it, which is why invoke acts as a client named Counter.
  count->setMemberSetAccess(MemberAccess::Private);
  cls->addProperty(count);

  cls->addEvent(ZELGenericEvent::createNewGenericEvent("Overflow", "event.EventData"));

  ZELMethodSignature* signature = ZELMethodSignature::createMethodSignature();
  signature->addNamedInput("Counter scalar", "counter");
  signature->addNamedInput("int32 scalar", "amount");
  cls->addMethod(ZELGenericMethod::createNewGenericMethod("add", signature, new Add));
}

int main() {
  standin::Host host;
  ZELGenericClass* info = ZELGenericClass::createNewGenericClass("Counter", populateCounter);
  // With handle behaviour, the sum that invoke writes shows in the caller's counter, though the
  // method returns nothing.
  info->setHandle(true);

  standin::Value const counter = host.call("Counter");
  host.call("add", counter, 40);
  host.call("add", counter, 1.7);  // Rounded on its way to an "int32 scalar".
  std::cout << host.display(counter, "counter");
}
