// Finding methods and calling them. A method metadata array stands for all the methods of one name
// in one class, or the functions of one name in one package; each call chooses among them.
//
// A call answers false if none takes its arguments, and leaves it to the caller to report that. Its
// outputs become the caller's. A null `client` stands for the calling code.

#pragma once

#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// A new method metadata array; null if there is nothing of that name to call, or if the class
/// fails to load. With `isStatic`, `className` may also be a package. The lookup reads changed
/// class files anew, but tells the user nothing: a call through the array does.
qvArray* createMethodMetaDataArray(ZELNameID const& className, ZELNameID const& methodName,
                                   bool isStatic);

/// The same for an instance method of the class of `array`.
qvArray* findMethodForArray(qvArray const* array, char const* methodName);
/// The same for a name already interned: one that the system asks for often, as `saveobj`.
qvArray* findMethodForArray(qvArray const* array, ZELNameID const& methodName);

/// The same for a static method or a package function, such as "geo.Circle.unit".
qvArray* findMethodByQualifiedName(char const* qualifiedName);

/// Calls what `method` stands for as its class is defined now. `object`, unless null, goes before
/// the inputs. `isStatic` only exempts the call from the rule for heterogeneous arrays.
bool invokeOpaqueMethod(qvArray const* method, bool isStatic, qvArray const* object, int nlhs,
                        qvArray** plhs, int nrhs, qvArray const* const* prhs,
                        ZELClient const* client);

/// A static call that the host makes through a method metadata array, as invokeOpaqueMethod makes
/// it. It names the class, however long ago the array was made: it is a use of the class by name.
bool invokeStaticMethod(qvArray const* method, int nlhs, qvArray** plhs, int nrhs,
                        qvArray const* const* prhs, ZELClient const* client);

/// omCallMethod; without `checkSealed`, any method accepts a heterogeneous array.
bool callMethodByName(ZELNameID const& className, ZELNameID const& methodName,
                      ZELClient const* client, int nlhs, qvArray** plhs, int nrhs,
                      qvArray const* const* prhs, bool isStatic, bool checkSealed);

/// The first method of that name that the loaded class may call or, failing that, the first
/// function of the package `className`; else null.
ZELMethodInfo* findFirstMethod(ZELNameID const& className, ZELNameID const& methodName);

/// Whether the first argument, rather than the dominant one, chooses the class for this method.
bool isMethodFirstArgDispatch(ZELNameID const& className, ZELNameID const& methodName);

}  // namespace zelo
