#pragma once

// Classes, members, packages and types are each the native data of a meta-object, an ordinary
// object of a class in the package `meta`. These casts lead from the one to the other.

#include <zelo/core/interface.hpp>

namespace zelo {

/// What `metaObject` stands for, which stays its own. Null for null, for a destroyed object and
/// for an object of another kind.
ZELO_API ZELPackage* zeliToPackage(ZELInterface const* metaObject);
ZELO_API ZELClass* zeliToClass(ZELInterface const* metaObject);
ZELO_API ZELPropInfo* zeliToProp(ZELInterface const* metaObject);
ZELO_API ZELMethodInfo* zeliToMethod(ZELInterface const* metaObject);
ZELO_API ZELEventInfo* zeliToEvent(ZELInterface const* metaObject);
ZELO_API ZELEnumInfo* zeliToEnum(ZELInterface const* metaObject);
ZELO_API ZELDataType* zeliToType(ZELInterface const* metaObject);

/// The class that defines `member`; null for null and for a member that is under no class.
ZELO_API ZELClass* zeliClassOfMember(ZELInterface const* member);

/// A cast as the helper of a ZELSpecializedInterfacePtr.
template <auto cast>
struct ZELO_API MetaObjectPtrHelper {
  auto* getObject(ZELInterfacePtr const& metaObject) const { return cast(metaObject); }
};

using ZELPackagePtrHelper = MetaObjectPtrHelper<zeliToPackage>;
using ZELClassPtrHelper = MetaObjectPtrHelper<zeliToClass>;
using ZELPropInfoPtrHelper = MetaObjectPtrHelper<zeliToProp>;
using ZELMethodInfoPtrHelper = MetaObjectPtrHelper<zeliToMethod>;
using ZELEventInfoPtrHelper = MetaObjectPtrHelper<zeliToEvent>;
using ZELDataTypePtrHelper = MetaObjectPtrHelper<zeliToType>;

/// The names of the meta-classes, each a function that returns `ZELNameID const&`.
inline constexpr auto& metaPackageClassID = knownName<"meta.package">;
inline constexpr auto& metaClassClassID = knownName<"meta.class">;
inline constexpr auto& metaPropertyClassID = knownName<"meta.property">;
inline constexpr auto& metaDynamicPropertyClassID = knownName<"meta.DynamicProperty">;
inline constexpr auto& metaMethodClassID = knownName<"meta.method">;
inline constexpr auto& metaEventClassID = knownName<"meta.event">;
inline constexpr auto& metaEnumeratedValueClassID = knownName<"meta.EnumeratedValue">;
inline constexpr auto& metaTypeClassID = knownName<"meta.type">;
inline constexpr auto& metaPackageListClassID = knownName<"meta.PackageList">;
inline constexpr auto& metaClassListClassID = knownName<"meta.ClassList">;
inline constexpr auto& metaFunctionListClassID = knownName<"meta.FunctionList">;
inline constexpr auto& metaTypeListClassID = knownName<"meta.TypeList">;
inline constexpr auto& metaPropertyListClassID = knownName<"meta.PropertyList">;
inline constexpr auto& metaMethodListClassID = knownName<"meta.MethodList">;
inline constexpr auto& metaEventListClassID = knownName<"meta.EventList">;
inline constexpr auto& metaEnumeratedValueListClassID = knownName<"meta.EnumeratedValueList">;

}  // namespace zelo
