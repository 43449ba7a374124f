/*
 * Defines a handle class whose method passes its object to a hook set by the host, and finds the
 * converters between typed values and Java. The converters live in the type repository under one
 * fixed type name, which both adding and finding use.
 */
#include <string_view>

#include <zelo/bridge/access_points/java_visible.hpp>
#include <zelo/bridge/java.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/repository.hpp>

namespace zelo {
namespace {

// Null until zeloSetJavaFcn is called; a later call replaces the hook for all objects.
JavaFcn javaHook = nullptr;

struct JavaMethodMI final : NativeMethodInfo {
  JavaMethodMI()
      : NativeMethodInfo({.name = "java"},
                         {.inputs = {{"h", "JavaVisible scalar"}}, .outputs = {{"j", "any"}}}) {}

  void run(MethodCall const& call) override {
    // Without a hook the call sets no result.
    if (javaHook) call.setResult(javaHook(omGetFirstElementInterface(call.prhs[0])));
  }
};

struct JavaVisibleCI final : BuiltinClassInfo {
  JavaVisibleCI()
      : BuiltinClassInfo({.name = "JavaVisible",
                          .description = "class supporting visibility of the class as a Java bean",
                          .isContainmentAllowed = true}) {}

  void populateClass(ZELClass* cls, ZELClient const*) override {
    cls->addSuperclass(knownName<"handle">(), true);
    cls->addMethod(new JavaMethodMI);
  }
};

// The cast also turns a conversion of another kind into null, so callers see it as missing.
JavaTypeConversion* findJavaConversion(ZELNameID const& typeName) {
  return dynamic_cast<JavaTypeConversion*>(
      ZELTypeRepository::getConversion(JavaTypeConversion::javaTypeName, typeName));
}

/// For "K scalar" or "K vector" of a handle class K, the converter of that shape of any handle.
JavaTypeConversion* findHandleConversion(ZELNameID const& typeName) {
  // For "Foo scalar" the blank is at 3: characters 0 to 2 name the class and the rest, "scalar",
  // is the shape. A name without a blank has no shape and is refused.
  std::size_t const blank = typeName.view().find(' ');
  if (blank == std::string_view::npos) return nullptr;
  std::string_view const shape = typeName.view().substr(blank + 1);
  if (shape != "scalar" && shape != "vector") return nullptr;
  ZELClass* const cls = ZELClass::getClass(ZELNameID(typeName.c_str(), 0, blank));
  if (!cls || !cls->isSubclass(knownName<"handle">())) return nullptr;
  return findJavaConversion(shape == "scalar" ? "handle scalar" : "handle vector");
}

}  // namespace

void zeloSetJavaFcn(JavaFcn toJava) { javaHook = toJava; }

void registerJavaVisibleClass() { ZELClass::addGlobalClass(new JavaVisibleCI); }

char const* const JavaTypeConversion::javaTypeName = "JavaObject__";

// Goes from specific to general: a conversion added for exactly this type wins over the shared
// handle ones, and "any" is the last resort. The result is null if that is missing too.
JavaTypeConversion* JavaTypeConversion::getConversion(ZELNameID const& typeName) {
  JavaTypeConversion* conversion = findJavaConversion(typeName);
  if (!conversion) conversion = findHandleConversion(typeName);
  return conversion ? conversion : findJavaConversion(knownName<"any">());
}

void JavaTypeConversion::addConversion(ZELNameID const& typeName, JavaTypeConversion* conversion) {
  ZELTypeRepository::addConversion(javaTypeName, typeName, conversion);
}

}  // namespace zelo
