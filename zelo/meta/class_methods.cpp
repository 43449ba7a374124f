#include <cstddef>
#include <span>

#include <zelo/bridge/class_files/class_files.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/meta/accessors.hpp>
#include <zelo/meta/class_methods.hpp>

namespace zelo {
namespace {

struct ClassFromNameMI final : NativeMethodInfo {
  ClassFromNameMI()
      : NativeMethodInfo({.name = "fromName", .isStatic = true},
                         {.inputs = {{nullptr, "string"}}, .outputs = {{nullptr, "meta.class"}}}) {}

  void run(MethodCall const& call) override {
    if (call.nrhs < 1) qvErrMsg(kQvTooFewInputs);
    call.setResult(metaClassFromName(orEmpty(call.text(0))));
  }
};

/// Lists the loaded classes that are in no package.
struct ClassGetAllClassesMI final : NativeMethodInfo {
  ClassGetAllClassesMI()
      : NativeMethodInfo({.name = "getAllClasses", .isStatic = true},
                         {.outputs = {{nullptr, "cell"}}}) {}

  void run(MethodCall const& call) override {
    call.setResult(createObjectColumn(collect(getGlobalClasses())));
  }
};

using ClassRelation = bool (*)(ZELClass& a, ZELClass& b);

bool isSame(ZELClass& a, ZELClass& b) { return a.getName() == b.getName(); }
bool isOther(ZELClass& a, ZELClass& b) { return !isSame(a, b); }
bool isAtOrBelow(ZELClass& a, ZELClass& b) { return a.isSubclass(ZELNameID(b.getName())); }
bool isAtOrAbove(ZELClass& a, ZELClass& b) { return isAtOrBelow(b, a); }
bool isBelow(ZELClass& a, ZELClass& b) { return isOther(a, b) && isAtOrBelow(a, b); }
bool isAbove(ZELClass& a, ZELClass& b) { return isBelow(b, a); }

/// The class in element `index`, which a scalar has everywhere; null for a deleted element.
ZELClass* classAt(qvArray const* operand, std::size_t index) {
  std::span<ZELInterfacePtr const> const elements = objectElements(operand);
  if (elements.empty()) return nullptr;
  return zeliToClass(elements[elements.size() == 1 ? 0 : index]);
}

qvArray* compareElements(qvArray const* a, qvArray const* b, ClassRelation compare) {
  bool const isEmptyA = !a || qvIsEmpty(a);
  bool const isEmptyB = !b || qvIsEmpty(b);
  if (isEmptyA && isEmptyB) return qvCreateLogicalMatrix_730(0, 0);
  if (isEmptyA || isEmptyB || !(qvIsScalar(a) || qvIsScalar(b) || qvIsSameSize(a, b))) {
    qvErrMsg(kQvSizeMismatch);
  }

  qvArray const* const shape = qvIsScalar(a) ? b : a;
  QvArrayHolder result(
      qvCreateLogicalArray_730(qvGetNumberOfDimensions(shape), shape->get_dimensions()));
  for (std::size_t i = 0; i < qvGetNumberOfElements(shape); ++i) {
    ZELClass* const first = classAt(a, i);
    ZELClass* const second = classAt(b, i);
    qvGetData<bool>(result.get())[i] = first && second && compare(*first, *second);
  }
  return result.release();
}

template <Literal name, ClassRelation compare>
struct ClassOpMI final : NativeMethodInfo {
  ClassOpMI()
      : NativeMethodInfo({.name = name.text, .overridesAllSignatures = true},
                         {.inputs = {{nullptr, "meta.class"}, {nullptr, "meta.class"}},
                          .outputs = {{nullptr, "logical"}}}) {}

  void run(MethodCall const& call) override {
    if (call.nrhs < 2) qvErrMsg(kQvTooFewInputs);
    call.setResult(compareElements(call.prhs[0], call.prhs[1], compare));
  }
};

// A subclass is less than its ancestors.
using ClassEqMI = ClassOpMI<"eq", isSame>;
using ClassNeMI = ClassOpMI<"ne", isOther>;
using ClassLtMI = ClassOpMI<"lt", isBelow>;
using ClassGtMI = ClassOpMI<"gt", isAbove>;
using ClassLeMI = ClassOpMI<"le", isAtOrBelow>;
using ClassGeMI = ClassOpMI<"ge", isAtOrAbove>;

}  // namespace

void addMetaClassMethods(ZELClass& metaClass) {
  metaClass.addMethod(new ClassFromNameMI);
  metaClass.addMethod(new ClassGetAllClassesMI);
  metaClass.addMethod(new ClassEqMI);
  metaClass.addMethod(new ClassNeMI);
  metaClass.addMethod(new ClassLtMI);
  metaClass.addMethod(new ClassGtMI);
  metaClass.addMethod(new ClassLeMI);
  metaClass.addMethod(new ClassGeMI);
}

}  // namespace zelo
