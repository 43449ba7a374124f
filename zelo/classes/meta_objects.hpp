#pragma once

// Making the objects that stand for classes, members, packages and types, and linking them.

#include <zelo/core/interface.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

class ZELClassI;

/// A new object of `metaClass` that stands for `entity`, which it owns unless this raises.
/// `metaClass` is `kind`, such as "meta.method", or a subclass of it.
ZELInterfacePtr createMetaObject(ZELClassI& metaClass, ZELNameID const& kind, void* entity);
/// The same for an object of the built-in class `kind` itself.
ZELInterfacePtr createMetaObject(ZELNameID const& kind, void* entity);

/// A constructed and counted tree node of `cls` with one null word of data. Unlike
/// ZELClass::createInstance it does not finalise the class.
ZELInterfacePtr createTreeNodeObject(ZELClassI& cls);

/// Appends `child` to the meta-object `parent`, which only its own class may do.
void linkMetaObject(ZELInterface& parent, ZELInterfacePtr const& child);

/// Whether the attributes of the class or member that `metaObject` stands for may still change:
/// they may until the class is finalised.
bool isMetaObjectModifiable(ZELInterface* metaObject);

/// Whether a call can still reach the meta.method `method` through the method table of a class or
/// of a package. It must not be deleted while one can.
bool isMethodListed(ZELInterface* method);

}  // namespace zelo
