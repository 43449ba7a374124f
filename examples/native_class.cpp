// A class defined in C++: an object, a property, a listener, and the class as an object itself.

#include <cstdio>

#include <zelo/zelo.hpp>

using namespace zelo;

// Registers a class through a callback that adds one property, then uses it without the host: main
// makes an object, listens to the property, sets and reads it, and last asks the class's own
// object for its class.
void populateThermostat(ZELGenericClass*, ZELClass* cls, ZELClient const*) {
  ZELGenericProp* target = ZELGenericProp::createNewGenericProp("Target", "double scalar");
  target->setFactoryDefault(18.0);
  // The PostSet listener in main relies on this.
  target->setListenerSetAllowed(true);
  cls->addProperty(target);
}

struct Announce : ZELListenerOp {
  void notify(ZELEventData* event) override {
    std::printf("heard %s\n", event->getEventName().c_str());
  }
};

int main() {
  ZELGenericClass::createNewGenericClass("Thermostat", populateThermostat)->setHandle(true);

  ZELInterfacePtr const thermostat = ZELClass::getClass("Thermostat")->createDefaultInstance();
  ZELInterfacePtr const target = thermostat->getProperty("Target");

  ZELListenerPtr const listener(ZELListener::createListener(new Announce));
  // Attached before the set below, so that the change to 21.5 is heard; the source is this one
  // property of this one object.
  listener->addSource(thermostat, target, "PostSet");

  ZELClient const* const anybody = ZELGetPublicClient();
  thermostat->setPropertyValue(anybody, target, 21.5);
  ZELValue const value = thermostat->getPropertyValue(anybody, target);
  std::printf("Target is %g\n", value.as<double>());
  // The value goes back only after the printf has used it.
  thermostat->releasePropertyValue(anybody, target, value);

  ZELInterfacePtr const metaClass = ZELClass::getClassInterface("Thermostat");
  std::printf("%s is described by a %s\n", zeliToClass(metaClass)->getName().c_str(),
              metaClass->getClass()->getName().c_str());
}
