/*
 * Fills the type repository with the built-in types, one object per name, each handed over to
 * addDataType as a unique_ptr. registerBuiltinDataTypes adds the scalars first, then "string" and
 * the general array type, then the array types by class and shape, and finally the converters that
 * refer to these types by name. registerBuiltinEnumerations is a second step, because each
 * enumeration is built on the type "uint32 scalar", which it looks up by name.
 */
#include <string>
#include <utility>

#include <zelo/types/array_data_type.hpp>
#include <zelo/types/builtin_types.hpp>
#include <zelo/types/fundamental_types.hpp>
#include <zelo/types/string_enumeration.hpp>

namespace zelo {
namespace {

template <class Type, class... Args>
void add(Args const&... args) {
  addDataType(std::make_unique<Type>(args...));
}

// FundamentalDataType keeps both pointers and copies no text, so the names given here have to live
// as long as the type does, as string literals do.
void registerFundamentalDataTypes() {
  add<FundamentalDataType<qvChar>>("char scalar", "qvChar");
  add<FundamentalDataType<bool>>("logical scalar", "bool");
  add<FundamentalDataType<std::int8_t>>("int8 scalar", "int8_t");
  add<FundamentalDataType<std::uint8_t>>("uint8 scalar", "uint8_t");
  add<FundamentalDataType<std::int16_t>>("int16 scalar", "int16_t");
  add<FundamentalDataType<std::uint16_t>>("uint16 scalar", "uint16_t");
  add<FundamentalDataType<std::int32_t>>("int32 scalar", "int32_t");
  add<FundamentalDataType<std::uint32_t>>("uint32 scalar", "uint32_t");
  add<FundamentalDataType<std::int64_t>>("int64 scalar", "int64_t");
  add<FundamentalDataType<std::uint64_t>>("uint64 scalar", "uint64_t");
  // The floating types differ from the others in offering a comparison in which two NaNs are
  // equal; the plain isEqual says that they are not.
  add<FloatingDataType<float>>("single scalar", "float");
  add<FloatingDataType<double>>("double scalar", "double");
}

void addArrayType(std::string const& name, Dimensionality dimensionality, qvClassID classID) {
  add<TypedAndDimensionedArrayType>(name.c_str(), dimensionality, classID);
}

/// Adds "double<suffix>", "single<suffix>" and so on.
void addArrayTypeOfEachClass(char const* suffix, Dimensionality dimensionality) {
  // Each row yields one type per call, so the three calls below make 42 types from these 14 rows;
  // "int8" with " vector" becomes "int8 vector". function_handle has no row, because it is
  // registered as a scalar only.
  static constexpr std::pair<char const*, qvClassID> kClasses[] = {
      {"double", kQvDouble}, {"single", kQvSingle}, {"logical", kQvLogical}, {"char", kQvChar},
      {"int8", kQvInt8},     {"uint8", kQvUint8},   {"int16", kQvInt16},     {"uint16", kQvUint16},
      {"int32", kQvInt32},   {"uint32", kQvUint32}, {"int64", kQvInt64},     {"uint64", kQvUint64},
      {"cell", kQvCell},     {"struct", kQvStruct}};
  for (auto const& [name, classID] : kClasses) {
    addArrayType(std::string(name) + suffix, dimensionality, classID);
  }
}

// The names of the other scalars belong to the fundamental types.
void registerGlobalArrayTypes() {
  addArrayTypeOfEachClass("", std::nullopt);
  // The name without a suffix has the scalar shape here as well, unlike "double" or "cell", which
  // are added without any shape.
  addArrayType("function_handle", kScalarShape, kQvFunctionHandle);
  addArrayType("function_handle scalar", kScalarShape, kQvFunctionHandle);
  addArrayType("cell scalar", kScalarShape, kQvCell);
  addArrayType("struct scalar", kScalarShape, kQvStruct);
  addArrayTypeOfEachClass(" vector", kVectorShape);
  addArrayTypeOfEachClass(" matrix", kMatrixShape);
}

// `Enum` has to be named in the call, since it cannot be deduced from nested braces.
template <class Enum>
void addEnumeration(char const* name, std::initializer_list<std::pair<Enum, char const*>> values) {
  auto* const type =
      TypedEnumStringType::createInstance(ZELDataTypePtr("uint32 scalar"), name, nullptr);
  for (auto const& [value, valueName] : values) type->addValue(value, valueName);
}

}  // namespace

void registerBuiltinDataTypes() {
  registerFundamentalDataTypes();
  add<StringType>();
  add<qvArrayDataType>();
  registerGlobalArrayTypes();
  registerBuiltinConversions();
}

void registerBuiltinEnumerations() {
  addEnumeration<MemberAccess>("MemberAccess", {{MemberAccess::Public, "public"},
                                                {MemberAccess::Protected, "protected"},
                                                {MemberAccess::Private, "private"},
                                                {MemberAccess::None, "none"}});
  addEnumeration<ClassAccess>(
      "ClassAccess", {{ClassAccess::Public, "public"}, {ClassAccess::Protected, "protected"}});
  addEnumeration<ZELConnectivity>("connectivity", {{ZELConnectivity::None, "none"},
                                                   {ZELConnectivity::List, "list"},
                                                   {ZELConnectivity::Leaf, "leaf"},
                                                   {ZELConnectivity::Tree, "tree"}});
}

}  // namespace zelo
