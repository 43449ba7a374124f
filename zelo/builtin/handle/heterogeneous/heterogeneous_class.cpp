// HeterogeneousHandle. Its concatenation and assignment are sealed, so that they are what every
// mixed array reaches; getDefaultObject and convert are for a root class to define.

#include <zelo/builtin/handle/heterogeneous/assignment.hpp>
#include <zelo/builtin/handle/heterogeneous/common_superclass.hpp>
#include <zelo/builtin/handle/heterogeneous/concatenation.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/core/upcalls.hpp>

namespace zelo {
namespace {

// Leaves the parameter unnamed and accepts a value of any class.
Parameter any() { return {nullptr, knownName<"any">()}; }
Parameter objects() { return {nullptr, heterogeneousHandleClassID()}; }

class HetMethodsBaseMI : public NativeMethodInfo {
 public:
  using NativeMethodInfo::NativeMethodInfo;

  char const* getDetailedDescription() const override { return "Detailed description"; }
  // The object that leads to the method need not come first: in cat(1, a, b) the first input is
  // the dimension.
  bool isFirstArgDispatch() const override { return false; }
};

// The name given by a subclass serves twice, as the name of the method and as that of the built-in
// which run calls, so it has to match an existing built-in. More than two arrays arrive through
// varargin.
class ConcatenationMI : public HetMethodsBaseMI {
 protected:
  /// The last two `inputs` stand for the arrays.
  ConcatenationMI(char const* name, char const* description,
                  std::initializer_list<Parameter> inputs)
      : HetMethodsBaseMI({.name = name, .description = description, .isSealed = true},
                         {.inputs = inputs, .outputs = {objects()}, .varargin = true}),
        firstArray_(inputs.size() - 2) {}

 private:
  void run(MethodCall const& call) final {
    // hetConcatenate returns an owning holder; release() hands the array over to the call.
    call.setResult(hetConcatenate(getName(), call.inputs(), firstArray_).release());
  }

  // Index of the first array operand. cat lists three inputs, so this is 3 - 2 = 1 and the
  // dimension is left out of the class handling; vertcat and horzcat list two, which gives 0.
  std::size_t firstArray_;
};

struct HetHandleCatMI final : ConcatenationMI {
  HetHandleCatMI()
      : ConcatenationMI("cat", "Heterogeneous concatenation", {{nullptr, "double"}, any(), any()}) {
  }
};

struct HetHandleVertcatMI final : ConcatenationMI {
  HetHandleVertcatMI()
      : ConcatenationMI("vertcat", "Heterogeneous vertical concatenation", {any(), any()}) {}
};

struct HetHandleHorzcatMI final : ConcatenationMI {
  HetHandleHorzcatMI()
      : ConcatenationMI("horzcat", "Heterogeneous horizontal concatenation", {any(), any()}) {}
};

// Four inputs are listed here, but hetAssign itself insists on just three: target, index chain and
// value. Those after the third are further values.
struct HetHandleSubsasgnMI final : HetMethodsBaseMI {
  HetHandleSubsasgnMI()
      : HetMethodsBaseMI({.name = "subsasgn",
                          .description = "Heterogeneous subscripted assignment",
                          .isSealed = true},
                         {.inputs = {any(), any(), any(), any()},
                          .outputs = {objects(), objects()},
                          .varargin = true,
                          .varargout = true}) {}

  void run(MethodCall const& call) override {
    // The requested number of outputs has to be read before it is overwritten with 1 below. Only
    // one result is set, although the signature allows for more.
    call.setResult(hetAssign(call.inputs(), *call.nlhs).release());
    *call.nlhs = 1;
  }
};

/// Gives the object that takes the place of an element which cannot be loaded.
struct HetHandleGetDefaultObjectMI final : HetMethodsBaseMI {
  HetHandleGetDefaultObjectMI()
      : HetMethodsBaseMI({.name = "getDefaultObject",
                          .description = "Return default common object (abstract)",
                          .isStatic = true,
                          .isAbstract = true},
                         {.outputs = {objects()}}) {}

  // Sets no result, because the method is abstract and a root class has to supply the body.
  void run(MethodCall const&) override {}
};

/// convert(className, value) makes an object of the root from a value that is none.
struct HetHandleConvertMI final : HetMethodsBaseMI {
  HetHandleConvertMI()
      : HetMethodsBaseMI({.name = "convert",
                          .description = "Convert to heterogeneous object",
                          .access = MemberAccess::Protected,
                          .isStatic = true},
                         {.inputs = {{nullptr, "string"}, any()}, .outputs = {objects()}}) {}

  void run(MethodCall const& call) override {
    // The message takes the class of the value twice and then the requested class name: for
    // convert("Shape", 5) these are double, double and Shape.
    char const* const source = qvGetClassName(call.prhs[1]);
    raiseMessageError("VELKOR:class:InvalidHeterogeneousConversion",
                      Message::ERR_ZELO_HETARRAY_NO_CONVERSION_METHOD, source, source,
                      call.text(0));
  }
};

// The class is abstract, so only its subclasses have objects. Its name comes from the same ID that
// the ancestor and root searches compare with, so the two cannot drift apart.
struct HeterogeneousHandleClassInfo final : BuiltinClassInfo {
  HeterogeneousHandleClassInfo()
      : BuiltinClassInfo(
            {.name = heterogeneousHandleClassID().c_str(),
             .description = "Common base class for heterogeneous handle classes in arrays",
             .isAbstract = true}) {}

  // The three concatenations and subsasgn are declared sealed, while the last two methods stay
  // open for a root class to define.
  void populateClass(ZELClass* cls, ZELClient const*) override {
    cls->addMethod(new HetHandleCatMI);
    cls->addMethod(new HetHandleVertcatMI);
    cls->addMethod(new HetHandleHorzcatMI);
    cls->addMethod(new HetHandleSubsasgnMI);
    cls->addMethod(new HetHandleGetDefaultObjectMI);
    cls->addMethod(new HetHandleConvertMI);
  }
};

}  // namespace

void registerHeterogeneousHandleClass() {
  ZELClass::addGlobalClass(new HeterogeneousHandleClassInfo);
}

}  // namespace zelo
