// The fifteen value classes and their members.

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include <zelo/builtin/handle/record_properties.hpp>
#include <zelo/builtin/values/value_classes/methods.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/upcalls.hpp>
#include <zelo/dispatch/builtin_info_accessor.hpp>

namespace zelo {
namespace {

template <Literal name, qvClassID id, bool sealed = false>
struct ValueClassInfo final : NumericBuiltinClassInfo {
  ValueClassInfo() : NumericBuiltinClassInfo(name.text, id, sealed) {}
};

constexpr bool kSealed = true;

using DoubleClassInfo = ValueClassInfo<"double", kQvDouble>;
using SingleClassInfo = ValueClassInfo<"single", kQvSingle>;
using Int8ClassInfo = ValueClassInfo<"int8", kQvInt8>;
using Uint8ClassInfo = ValueClassInfo<"uint8", kQvUint8>;
using Int16ClassInfo = ValueClassInfo<"int16", kQvInt16>;
using Uint16ClassInfo = ValueClassInfo<"uint16", kQvUint16>;
using Int32ClassInfo = ValueClassInfo<"int32", kQvInt32>;
using Uint32ClassInfo = ValueClassInfo<"uint32", kQvUint32>;
using Int64ClassInfo = ValueClassInfo<"int64", kQvInt64>;
using Uint64ClassInfo = ValueClassInfo<"uint64", kQvUint64>;
using LogicalClassInfo = ValueClassInfo<"logical", kQvLogical>;
using CharClassInfo = ValueClassInfo<"char", kQvChar, kSealed>;
using CellClassInfo = ValueClassInfo<"cell", kQvCell, kSealed>;
using StructClassInfo = ValueClassInfo<"struct", kQvStruct, kSealed>;

template <class... Info>
void addGlobalClasses() {
  (ZELClass::addGlobalClass(new Info), ...);
}

/// The wrapped array as a private property, so that it is initialised, copied and saved like any
/// other.
class DataPropInfo final : public ZELPropCPPT<DataArray, qvArray*>, public InvisibleMetaData {
 public:
  DataPropInfo(ZELNameID const& className, qvArray* defaultValue)
      : ZELPropCPPT({.get = [](DataArray* block) { return block->get(); },
                     .set = [](DataArray* block, qvArray* value) { block->set(value); }},
                    className, ZELNameID("Data"), ZELDataTypePtr("any"), ZELValue(defaultValue),
                    MemberAccess::Private, MemberAccess::Private, kFlags, "qvArray property") {}

 private:
  static constexpr std::uint32_t kFlags = kInitAllowed | kDefaultAllowed | kResetAllowed |
                                          kCopyAllowed | kListenerGetAllowed | kListenerSetAllowed |
                                          kInspectAllowed;
};

/// Methods of one kind.
struct MethodGroup {
  ZELMethodInfo* (*create)(BuiltinValueClassInfo const& valueClass, char const* name);
  std::span<char const* const> names;
};

template <class Kind>
ZELMethodInfo* create(BuiltinValueClassInfo const& valueClass, char const* name) {
  return new Kind(valueClass, name);
}

constexpr char const* kConversions[] = {"cell",   "char",   "double",  "int16",          "int32",
                                        "int64",  "int8",   "logical", "single",         "uint16",
                                        "uint32", "uint64", "uint8",   "function_handle"};
constexpr char const* kFunctionHandle[] = {"function_handle"};
constexpr char const* kSubsasgn[] = {"subsasgn"};
constexpr char const* kSubsref[] = {"subsref"};
constexpr char const* kConcatenations[] = {"cat", "horzcat", "vertcat"};
constexpr char const* kSubsindex[] = {"subsindex"};
constexpr char const* kTransforms[] = {"transpose", "ctranspose", "permute", "reshape", "sort"};
// clang-format off
constexpr char const* kPlainFunctions[] = {
    "cast", "cell2struct", "complex", "diff", "end", "false", "findstr", "iscell", "ischar",
    "isempty", "isequal", "isfloat", "isglobal", "isequalwithequalnans", "isinteger", "isletter",
    "isnumeric", "isreal", "isscalar", "issparse", "isstr", "isvector", "length", "lower", "ndims",
    "numel", "ones", "setstr", "size", "strcmp", "strcmpi", "strfind", "strncmp", "strncmpi",
    "strrep", "strtrim", "true", "upper", "zeros"};
// clang-format on

constexpr MethodGroup kNumericMethods[] = {
    {create<CtorMethodInfo>, kConversions},       {create<SubsasgnMethodInfo>, kSubsasgn},
    {create<SubsrefMethodInfo>, kSubsref},        {create<CatMethodInfo>, kConcatenations},
    {create<SubsindexMethodInfo>, kSubsindex},    {create<TransformMethodInfo>, kTransforms},
    {create<BuiltinMethodInfo>, kPlainFunctions},
};

constexpr MethodGroup kFunctionHandleMethods[] = {
    {create<FunctionHandleCtorMethodInfo>, kFunctionHandle},
    {create<FunctionHandleSubsrefMethodInfo>, kSubsref},
};

bool isAmong(std::span<MethodGroup const> groups, std::string_view name) {
  return std::ranges::any_of(groups, [&](MethodGroup const& group) {
    return std::ranges::find(group.names, name) != group.names.end();
  });
}

/// Adds the functions that the host has for this type, such as its operators, as far as they are
/// not internal and the class has nothing better.
void addHostMethods(ZELClass& cls, BuiltinValueClassInfo const& valueClass,
                    std::span<MethodGroup const> ownMethods) {
  std::vector<int> functions;
  BuiltinInfoAccessorI::create(droGetObjectSystem())->selectType(valueClass.getName(), functions);
  for (int const function : functions) {
    char const* const name = Mdispatcher::pDMain->get_hfuncname(function);
    std::string_view const text = name;
    if (text.starts_with('_') || text == "disp" || text == "display") continue;
    if (!isAmong(ownMethods, text)) cls.addMethod(new BuiltinMethodInfo(valueClass, name));
  }
}

void populateValueClass(ZELClass& cls, BuiltinValueClassInfo const& valueClass,
                        std::span<MethodGroup const> methods) {
  QvArrayHolder const empty(valueClass.createEmptyArray());
  cls.addProperty(new DataPropInfo(cls.getName(), empty.get()));
  addHostMethods(cls, valueClass, methods);
  cls.addMethod(new EmptyMethodInfo(valueClass));
  for (MethodGroup const& group : methods) {
    for (char const* name : group.names) cls.addMethod(group.create(valueClass, name));
  }
}

}  // namespace

void NumericBuiltinClassInfo::populateClass(ZELClass* cls, ZELClient const*) {
  populateValueClass(*cls, *this, kNumericMethods);
}

void FunctionHandleBuiltinClassInfo::populateClass(ZELClass* cls, ZELClient const*) {
  populateValueClass(*cls, *this, kFunctionHandleMethods);
}

void registerBuiltinValueClasses() {
  static bool registered = false;
  if (std::exchange(registered, true)) return;
  addGlobalClasses<DoubleClassInfo, SingleClassInfo, Int8ClassInfo, Uint8ClassInfo, Int16ClassInfo,
                   Uint16ClassInfo, Int32ClassInfo, Uint32ClassInfo, Int64ClassInfo,
                   Uint64ClassInfo, LogicalClassInfo, CharClassInfo, CellClassInfo, StructClassInfo,
                   FunctionHandleBuiltinClassInfo>();
}

}  // namespace zelo
