#pragma once

// The interface through which the host's parser hands over a class-definition file.
//
// The parser calls zeloVAPI_NewClass first and zeloVAPI_DoneWithClassDef last. In between come the
// superclasses, the class attributes and the members; each member comes before its attributes, and
// a property before its "get." and "set." methods. Superclasses, and members of one kind, keep the
// order of their calls.
//
// The builder only takes notes. It checks member names and evaluates attribute values as they
// arrive; superclasses and attribute names are not looked at until the class is first used.
//
// A user error in one of the calls in between discards the class before it reaches the parser. A
// call for a class that is not being defined records nothing. All texts are copied.

#include <vector>

#include <zelo/core/export.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/host/drosk.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

/// Evaluates `text` as if it stood in the class file `context` (null for an attribute value).
/// The result, which may be null, becomes the caller's.
using ExprToArrayFcn = qvArray* (*)(char const* text, Mfh_VELKOR_fn* context);

/// Installs the evaluator of default values, enumeration arguments and attribute values. Without
/// one, every expression has no value.
ZELO_API void zeloSetExprToArrayFcn(ExprToArrayFcn hook);

/// Appends the functions that the default value of `property` names to `ids` and, if given, to
/// `names`; `*function` becomes the class file that they were looked up in, or null if there is no
/// such default. Does nothing for a property that does not come from a file.
ZELO_API void MPropInfo_Compute_Closure(ZELPropInfo* property, std::vector<int>& ids,
                                        std::vector<char const*>* names, Mfh_VELKOR_fn** function);

/// Starts the class that the file at `path` defines and returns its full name, which follows from
/// the path: "+geo/@Circle/Circle.x" gives "geo.Circle". A class that is already finalised keeps
/// its definition, and the rest of the parse is ignored. The flag is not read.
/// Raises VELKOR:class:attemptToShadowBuiltinClass and VELKOR:class:NotOnPath.
ZELO_API ZELNameID zeloVAPI_NewClass(char const* path, bool unused);

/// Ends the definition; without `success`, discards the class. Raises nothing.
ZELO_API void zeloVAPI_DoneWithClassDef(ZELNameID const& className, bool success);

/// Adds a direct superclass, by its full name.
ZELO_API void zeloVAPI_NewIsaBaseClass(ZELNameID const& className, char const* superclassName);

/// Accepted and ignored.
ZELO_API void zeloVAPI_NewUsesBaseClass(ZELNameID const& className, char const* name);

/// `value` is an expression, evaluated at once; its errors pass on.
ZELO_API void zeloVAPI_NewClassAttribute(ZELNameID const& className, char const* attribute,
                                         char const* value);

/// Any value other than `Or` counts as `And`.
enum class ZELClassOperator : int { And = 0, Or = 1 };

/// The name "(left|right)" or "left&right"; the empty name if the class is not being defined.
ZELO_API ZELNameID zeloVAPI_NewClassExpression(ZELNameID const& className, ZELNameID const& left,
                                               ZELClassOperator op, ZELNameID const& right);

/// Accepted and ignored.
ZELO_API void zeloVAPI_NewClassEquals(ZELNameID const& className, ZELNameID const& expression);

// The four member calls return the member's name, for use in its attribute calls. They raise
// VELKOR:class:DuplicateMethod, PropertyInUse or DuplicateEvent for a name that is taken and,
// except for a method, VELKOR:class:memberHasClassName for the name of the class.

/// Every text but `name` may be null. `getMethod` and `setMethod` name local functions of the
/// class file. The flag is not read.
ZELO_API ZELNameID zeloVAPI_NewProperty(ZELNameID const& className, char const* name,
                                        char const* typeName, char const* defaultExpression,
                                        bool unused, char const* getMethod, char const* setMethod);

/// `functionName` names the body: a local function of the class file or, with `signatureOnly`, a
/// file of the class folder. A null entry of a type array means "any"; a name array may be null.
/// The names decide which method is a destructor, and where "varargin" and "varargout" stand.
///
/// A `name` of the form "get.P" or "set.P" makes `functionName` an accessor of the property P, and
/// the remaining arguments are not read. Raises VELKOR:class:InvalidPropertyGet or
/// InvalidPropertySet if P has not been handed over.
ZELO_API ZELNameID zeloVAPI_NewMethod(ZELNameID const& className, char const* name,
                                      char const* functionName, bool signatureOnly, int numOutputs,
                                      char const** outputTypes, int numInputs,
                                      char const** inputTypes, char const** outputNames,
                                      char const** inputNames);

/// `secondName` has no effect and may be null.
ZELO_API ZELNameID zeloVAPI_NewEvent(ZELNameID const& className, char const* name,
                                     char const* secondName);

/// `arguments` is the constructor's argument list without brackets ("1, 0, 0"), or null.
ZELO_API ZELNameID zeloVAPI_NewEnumeration(ZELNameID const& className, char const* name,
                                           char const* arguments);

// In the attribute calls of members, `value` is an expression, evaluated at once; its errors pass
// on. An access may be written without quotes.

/// Does nothing for a property that has not been handed over.
ZELO_API void zeloVAPI_NewPropAttribute(ZELNameID const& className, ZELNameID const& property,
                                        char const* attribute, char const* value);

/// Raises VELKOR:class:SetGetWithAttributes for a "get." or "set." method, and for one that has not
/// been handed over.
ZELO_API void zeloVAPI_NewMethodAttribute(ZELNameID const& className, ZELNameID const& method,
                                          char const* attribute, char const* value);

/// Does nothing for an event that has not been handed over.
ZELO_API void zeloVAPI_NewEventAttribute(ZELNameID const& className, ZELNameID const& event,
                                         char const* attribute, char const* value);

/// Does nothing for a member that has not been handed over.
ZELO_API void zeloVAPI_NewEnumAttribute(ZELNameID const& className, ZELNameID const& member,
                                        char const* attribute, char const* value);

/// The interned `text`; nothing is looked up.
ZELO_API ZELNameID zeloVAPI_StringToClassID(char const* text);

/// A new 1x1 array, which the caller owns, with the meta.class object of the named class. Loads no
/// class file. Raises VELKOR:class:NoMetaData.
ZELO_API qvArray* zeloVAPI_GetMetaObjectFromString(char const* className);

/// The same for the class of the object array `value`.
ZELO_API qvArray* zeloVAPI_GetMetaObjectFromArray(qvArray* value);

}  // namespace zelo
