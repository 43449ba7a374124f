// What native code can do with objects that live in the host's arrays. The functions that make such
// arrays and reach their elements are in <zelo/core/object_array.hpp>.

#pragma once

#include <cstddef>

#include <zelo/core/export.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A new object of the class, in an array that the caller owns; null if no constructor takes these
/// arguments. The class is loaded if need be. A null `client` stands for the calling code. Raises
/// VELKOR:class:InvalidClass, VELKOR:class:abstract, VELKOR:class:RecursiveDefinition while the
/// class is being defined, what finalising the class finds, and whatever the constructor raises.
ZELO_API qvArray* omConstructObjectWithClient(ZELNameID const& className, int nrhs,
                                              qvArray const** prhs, ZELClient const* client);

/// Calls a method, whose object is among the inputs; with `isStatic`, a static method or a function
/// of the package `className`. False if nothing of that name takes these arguments. The outputs
/// become the caller's, and a null `client` stands for the calling code. Where a single method is
/// a candidate, raises why it refuses the call (VELKOR:class:MethodRestricted,
/// VELKOR:class:InvalidStaticMethod, a conversion error); VELKOR:class:UnsealedMethod for a method
/// that the elements of a heterogeneous argument may override; and whatever the method raises.
ZELO_API bool omCallMethod(ZELNameID const& className, ZELNameID const& methodName,
                           ZELClient const* client, int nlhs, qvArray** plhs, int nrhs,
                           qvArray const** prhs, bool isStatic);

/// The meta.property that `name` designates on `object`: a dynamic property of exactly that name,
/// else a property of its class by the class's rules for case and abbreviation, else null.
/// `ambiguous` tells whether the name fits more than one, which gives null, and `resolvedName`
/// becomes the full name of what it fits. A null object has none.
ZELO_API ZELInterfacePtr omGetPartialProperty(ZELInterfacePtr const& object, ZELString const& name,
                                              bool& ambiguous, ZELNameID& resolvedName);

/// Elements keep their subscripts, and new ones are empty.
ZELO_API void omResizeZELOArray(qvArray* array, std::size_t dimensionCount,
                                std::size_t const* dimensions);

/// Gives the first empty element the object of `prototype` or, if that is null, a newly constructed
/// one, and every other empty element a copy of it. Raises VELKOR:class:NonscalarConstructorResult
/// if that is not one object, and what omConstructObjectWithClient raises.
ZELO_API void omPopulateZELOqvArray(qvArray* array, qvArray const* prototype);

/// A new array, which the caller owns, of the objects that `saved` stands for in the saved set that
/// `wrapper` holds; null if it holds none.
ZELO_API qvArray* omLoadZELOInterfaceArray(qvArray const* wrapper, qvArray const* saved);

/// Whether `name` is a plain function, rather than a method, in the folder of that class.
ZELO_API bool omIsClassFunction(qvClassID classID, char const* name);

/// A class from a file is not cleared or defined anew until it has been unlocked as often as it was
/// locked. Other classes are not affected.
ZELO_API void omLockClass(ZELClass* cls);
ZELO_API void omUnlockClass(ZELClass* cls);

/// Whether `array` is one member of an enumeration.
ZELO_API bool omIsOpaqueValidForSwitch(qvArray const* array);

/// Whether the class of these objects has a public method of that name. `isFirstArgDispatch` is
/// left alone for an array without a class.
ZELO_API bool omDoesClassImplementSubsref(qvArray const* array);
ZELO_API bool omDoesClassImplementSubsasgn(qvArray const* array, bool& isFirstArgDispatch);

}  // namespace zelo
