/*
 * Supplies classes with methods that nobody wrote for them: array factories, display, functions
 * forwarded to the host, and text for enumeration members. The add functions near the end create
 * the method objects for one class; apart from the enumeration conversion, each goes through a
 * hierarchy check that lets a written definition win. At call time control enters through run,
 * which takes its arguments from the MethodCall and answers through the same structure. Several
 * methods keep a reference to their class, so a derived class needs its own even where an ancestor
 * has a default.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include <zelo/classes/class_errors.hpp>
#include <zelo/classes/class_object.hpp>
#include <zelo/classes/default_methods.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/core/text.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/host/sendra.hpp>

namespace zelo {
namespace {

// ---- empty and newarray ----

/// A hidden static method that makes an array of its class from size arguments.
class ArrayFactoryMI : public NativeMethodInfo, public InvisibleMetaData {
 protected:
  ArrayFactoryMI(ZELClassI& cls, MethodAttributes attributes, char const* outputName)
      : NativeMethodInfo(completed(std::move(attributes)),
                         {.inputs = {{"varargin", knownName<"any">()}},
                          .outputs = {{outputName, cls.getName()}},
                          .varargin = true}),
        class_(cls) {}

  ZELClassI& definingClass() const { return class_; }

 private:
  // Settles the flags that both factories share, whatever the attributes held before.
  // First-argument dispatch is off, since the arguments are sizes and not objects of the class.
  static MethodAttributes completed(MethodAttributes attributes) {
    attributes.isStatic = attributes.overridesAllSignatures = true;
    attributes.isFirstArgDispatch = attributes.isVisible = false;
    return attributes;
  }

  // Held by reference, so the class must outlive this method.
  ZELClassI& class_;
};

struct EmptyMI final : ArrayFactoryMI {
  explicit EmptyMI(ZELClassI& cls)
      : ArrayFactoryMI(
            cls,
            {.name = "empty", .description = "Returns an empty object array of the given size"},
            "E") {}

  // An abstract class is refused before the arguments are read, so `empty(2, 3)` on one reports
  // the class and not the size. The size is parsed before the array is created, and the holder
  // keeps the array until release hands it to the caller.
  void run(MethodCall const& call) override {
    ZELClassI& cls = definingClass();
    if (cls.isAbstract()) raise(AbstractClassMsgException(cls.getUnqualifiedName()));
    std::vector<std::size_t> const dimensions = parseEmptySize(call);
    QvArrayHolder result(omCreateZELOEmpty(cls.getName()));
    qvSetDimensions_730(result.get(), dimensions.data(), dimensions.size());
    call.plhs[0] = result.release();
    *call.nlhs = 1;
  }
};

/// Its objects have their default values, but no constructor has run on them.
struct NewArrayMI final : ArrayFactoryMI {
  explicit NewArrayMI(ZELClassI& cls)
      : ArrayFactoryMI(cls,
                       {.name = "newarray",
                        .description = "Creates an object array.",
                        .access = MemberAccess::Private,
                        .isSealed = true},
                       "Obj") {}

  void run(MethodCall const& call) override {
    ZELClassI& cls = definingClass();
    // Without arguments one object is made, as parseSizeArguments needs at least one. `newarray(2,
    // 3)` gives dimensions {2, 3} and count 6.
    auto const [dimensions, count] =
        call.nrhs == 0 ? RequestedSize{{1, 1}, 1} : parseSizeArguments(call);
    // The array starts as a column of `count` elements and then takes its real dimensions. The
    // loop can thus fill it by linear index whatever the shape: 0 to 5 for a 2-by-3 request.
    QvArrayHolder result(omCreateZELOMatrix(count, 1, cls.getName()));
    qvSetDimensions_730(result.get(), dimensions.data(), dimensions.size());
    for (std::size_t i = 0; i < count; ++i) {
      ZELInterfacePtr object = cls.createInstance();
      // Without an instance the element is left as the matrix was created, and the loop goes on.
      if (!object) continue;
      cls.addInstance(object);
      object->initProperties();
      // No constructor will end in this mark, so it is set here, once the properties have their
      // values. The move below gives the pointer away and must stay its last use.
      markConstructed(*object);
      omSetArrayElement(result.get(), i, std::move(object));
    }
    call.plhs[0] = result.release();
  }
};

// ---- Display ----

std::unique_ptr<ZELMethodSignature> makeDisplaySignature() {
  return makeSignature({.inputs = {{nullptr, knownName<"any">()}}});
}

struct DispMI final : InheritedMethodInfo {
  DispMI() : InheritedMethodInfo("disp", "disp for VELKOR objects", makeDisplaySignature()) {}

  void run(MethodCall const& call) override {
    displayObjectArray(call.caller, call.prhs[0], nullptr);
    *call.nlhs = 0;
  }
};

/// The variable's name, and then what the class's disp prints.
struct DisplayMI final : InheritedMethodInfo {
  DisplayMI()
      : InheritedMethodInfo("display", "display for VELKOR objects", makeDisplaySignature()) {}

  void run(MethodCall const& call) override {
    qvArray const* const objects = call.prhs[0];
    ZELClassI* const cls = toClassObject(ZELClass::getClass(qvGetClassName(objects)));
    if (!cls) {
      raiseMessageError("VELKOR:class:InvalidClassInDisplay",
                        Message::ERR_ZELO_DISPLAY_INVALID_CLASS);
    }

    char const* const name = ioGetArrayName(objects);
    // An enumeration array of more than two dimensions, such as 2-by-3-by-2, gets no heading here.
    // The count comes from the underlying array, not from the object array itself.
    bool const labelsItsPages =
        cls->isEnumeration() && qvGetNumberOfDimensions(omGetUnderlyingArray(objects)) > 2;
    if (!labelsItsPages) {
      varnPrintf("%s%s = \n%s", GetNewline(), name && *name ? name : "ans", GetNewline());
    }

    ZELMethodInfo const* const disp =
        cls->getPrivateAccessMethods(knownName<"disp">())->firstInfo();
    // A disp other than the default is called through the class, so that it decides what is
    // printed. The default is bypassed: DispMI passes a null name to displayObjectArray, while
    // here the variable's name is at hand.
    if (disp && !isMarked<DispMI>(disp)) {
      // Takes an output that disp may give, since display returns none; the output count is set to
      // 0 below whatever disp left there.
      QvArrayHolder dropped;
      callMethodOfClass(cls->getName(), "disp",
                        {call.caller, call.nlhs, dropped.slot(), call.nrhs, call.prhs});
    } else {
      displayObjectArray(call.caller, objects, name);
    }
    *call.nlhs = 0;
  }
};

// ---- Methods that the host's functions carry out ----

/// Passes its arguments on to a function of the dispatcher. That is looked up for each call, since
/// the class may outlive the function's module, and the dispatcher too.
class ForwardingMI : public InheritedMethodInfo {
 protected:
  explicit ForwardingMI(char const* name)
      : InheritedMethodInfo(name, nullptr, makeCatchAllSignature()) {}

  // Without an object system, or when lookupFunction finds nothing, no call is made and the
  // outputs stay null.
  void run(MethodCall const& call) override {
    Mobject_system* const objectSystem = droGetObjectSystem();
    Mfunction_handle* const function =
        objectSystem ? lookupFunction(*Mdispatcher::pDMain, *objectSystem) : nullptr;

    // There is a slot even when no output is asked for, because the function may still give one.
    // With *nlhs at 0 and outputs[0] filled, *nlhs becomes 1 and that value is copied; with *nlhs
    // at 3, three slots are passed and copied.
    std::vector<qvArray*> outputs(static_cast<std::size_t>(std::max(*call.nlhs, 1)));
    if (function) function->dispatch(*call.nlhs, outputs.data(), call.nrhs, call.prhs);
    if (*call.nlhs == 0 && outputs[0]) *call.nlhs = 1;
    std::copy_n(outputs.begin(), *call.nlhs, call.plhs);
  }

 private:
  virtual Mfunction_handle* lookupFunction(Mdispatcher& dispatcher,
                                           Mobject_system& objectSystem) const = 0;
};

/// The built-in function of the same name, if the host has one.
struct DefaultBuiltinMethodMI final : ForwardingMI {
  explicit DefaultBuiltinMethodMI(char const* name) : ForwardingMI(name) {}

  Mfunction_handle* lookupFunction(Mdispatcher& dispatcher,
                                   Mobject_system& objectSystem) const override {
    int const function = dispatcher.set_sfuncname_to_funcidx(getName());
    // A version registered for opaque arrays comes first; the plain built-in is the fallback. Null
    // from both makes run skip the call.
    Mfunction_handle* const forOpaqueArrays =
        objectSystem.lookupBuiltinForClass(kQvOpaque, function, Mtypeidx_attributes::kAny);
    return forOpaqueArrays ? forOpaqueArrays : dispatcher.lookup_builtin(function);
  }
};

/// `a:b` on objects, which is the class's method `colon`.
class ColonobjMI final : public ForwardingMI {
 public:
  explicit ColonobjMI(ZELClassI& cls) : ForwardingMI("_colonobj"), class_(cls) {}

 private:
  // Enumerations are refused before any lookup, so even one that defines `colon` gets this error.
  void run(MethodCall const& call) override {
    if (class_.isEnumeration()) {
      raiseMessageError("VELKOR:class:ColonOnEnumNotSupported",
                        Message::ERR_ZELO_DISPLAY_COLON_ENUM);
    }
    ForwardingMI::run(call);
  }

  // Unlike the built-in lookup, this one reports an error when nothing is found. The method is
  // sought with the class's own ID for both of the first two arguments, and getDispatcherID may
  // first announce the class to the object system.
  Mfunction_handle* lookupFunction(Mdispatcher& dispatcher,
                                   Mobject_system& objectSystem) const override {
    int const colon = dispatcher.set_sfuncname_to_funcidx("colon");
    qvClassID const classID = class_.getDispatcherID();
    Mfunction_handle* const method =
        objectSystem.lookupMethod(colon, {classID, classID, Mtypeidx_attributes::kAny}, nullptr);
    if (!method) Mfh_error::report_and_throw(&dispatcher, colon);
    return method;
  }

  ZELClassI& class_;
};

// ---- char ----

class EnumerationCharConversionMI final : public NativeMethodInfo {
 public:
  explicit EnumerationCharConversionMI(ZELClassI& cls)
      : NativeMethodInfo(
            {.name = "char", .description = "Char conversion for enumerable classes"},
            {.inputs = {{nullptr, cls.getName()}}, .outputs = {{nullptr, knownName<"string">()}}}),
        class_(cls) {}

 private:
  void run(MethodCall const& call) override {
    // The string from describe is a temporary, so its text is copied before the call's result is
    // set from it.
    char* const text = varnStrdup(describe(call.prhs[0]).c_str());
    if (!text) raiseOutOfMemory();
    call.setResult(text);
    *call.nlhs = 1;
  }

  /// The name of a single member; for any other array a text such as "1x3 Color".
  std::string describe(qvArray const* members) const {
    qvArray const* const data = omGetUnderlyingArray(members);
    if (qvIsScalar(data)) return class_.getEnumerationNameString(members, 0);
    std::string size = ioSizeString(data);
    // Leading blanks of the size text go, so "  2x2" ends as "2x2 Color".
    size.erase(0, size.find_first_not_of(' '));
    return size + ' ' + class_.getUnqualifiedName();
  }

  ZELClassI& class_;
};

/// Adds a `Default` made from `args`, unless `cls` or an ancestor has a method `name` that is not a
/// `Marker`, that is, not one of the defaults that the ancestor was given itself.
template <class Default, class Marker = InheritedMethodInfo, class... Args>
void addUnlessDefined(ZELClassI& cls, char const* name, Args&&... args) {
  // A default that an ancestor was given does not count, but anything of that name in `cls` itself
  // does. If A has only the default disp, a derived B gets its own; if A's disp was written by
  // hand, B gets none and inherits it. Calling this twice for one class therefore adds nothing the
  // second time.
  bool defined = false;
  cls.walkHierarchyMembers(&MemberLists::methodList, [&](MethodMember const& method) {
    if (compareText(method.info->getName(), name) != 0) return;
    if (method.definingClass == &cls || !isMarked<Marker>(method.info)) defined = true;
  });
  if (!defined) cls.addMethod(new Default(std::forward<Args>(args)...));
}

}  // namespace

InheritedMethodInfo::InheritedMethodInfo(char const* name, char const* description,
                                         std::unique_ptr<ZELMethodSignature> signature)
    : NativeMethodInfo({.name = name,
                        .description = description,
                        .isFirstArgDispatch = false,
                        .isVisible = false,
                        .overridesAllSignatures = true},
                       std::move(signature)) {}

// The marker is InvisibleMetaData because the factories do not derive from InheritedMethodInfo.
// With the default marker an ancestor's `newarray` would count as a definition, and the derived
// class would be left with a factory that makes the ancestor's arrays.
void addBuiltinStaticMethods(ZELClassI& cls) {
  addUnlessDefined<NewArrayMI, InvisibleMetaData>(cls, "newarray", cls);
  addUnlessDefined<EmptyMI, InvisibleMetaData>(cls, "empty", cls);
}

void addStandardInheritedMethods(ZELClassI& cls) {
  // The name is passed twice: once for the hierarchy check, and once for the constructor of the
  // method, which later looks up the built-in by it.
  auto const addBuiltin = [&](char const* name) {
    addUnlessDefined<DefaultBuiltinMethodMI>(cls, name, name);
  };
  for (char const* const name : {"transpose", "ctranspose", "permute", "reshape"}) addBuiltin(name);
  addUnlessDefined<DispMI>(cls, "disp");
  addUnlessDefined<DisplayMI>(cls, "display");
  for (char const* const name : {"fieldnames", "fields"}) addBuiltin(name);
  addUnlessDefined<ColonobjMI>(cls, "_colonobj", cls);
  if (cls.isHandle()) addBuiltin("sort");
}

// Adds without looking for an existing `char`, so that decision lies with the caller.
void addEnumerationCharConversion(ZELClassI& cls) {
  cls.addMethod(new EnumerationCharConversionMI(cls));
}

// A single argument is a size vector, so its element count gives the room needed: [2 3 4] needs 3.
// Several arguments are one dimension each. There is room for at least two, also for a lone
// scalar. qvGetDims takes that room through dimensionCount, and the vector is then cut to the
// value found there.
RequestedSize parseSizeArguments(MethodCall const& call) {
  std::size_t const given =
      call.nrhs == 1 ? qvGetNumberOfElements(call.prhs[0]) : static_cast<std::size_t>(call.nrhs);
  std::size_t dimensionCount = std::max<std::size_t>(given, 2);
  std::vector<std::size_t> dimensions(dimensionCount, 1);
  std::size_t const count = qvGetDims(call.nrhs, call.prhs, dimensions.data(), &dimensionCount);
  dimensions.resize(dimensionCount);
  return {std::move(dimensions), count};
}

// One zero dimension is enough: `empty(0, 3)` has 0 elements and keeps its shape {0, 3}, while
// `empty(2, 3)` has 6 and raises the error.
std::vector<std::size_t> parseEmptySize(MethodCall const& call) {
  if (call.nrhs == 0) return {0, 0};
  RequestedSize size = parseSizeArguments(call);
  if (size.elementCount != 0)
    raiseMessageError("VELKOR:class:emptyMustBeZero", Message::ERR_ZELO_EMPTY_MUST_BE_ZERO);
  return std::move(size.dimensions);
}

}  // namespace zelo
