// Between class names and the files on the search path that define them.

#pragma once

#include <string>

#include <zelo/classes/upcalls.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/string.hpp>
#include <zelo/host/qv.hpp>

class Mfh_VELKOR_fn;

namespace zelo {

/// The class that the path of a class file or a method file implies: "geo.Circle" for both
/// "+geo/Circle.ext" and "+geo/@Circle/area.ext". `inClassFolder` may be null.
ZELString classNameForFilePath(char const* path, bool* inClassFolder = nullptr);
/// The same name, interned.
ZELNameID classNameIDForFilePath(char const* path);

/// The dispatcher's function for the file that defines the class, not loaded; null if there is no
/// such file.
Mfh_VELKOR_fn* findClassFileFunction(char const* className);

/// Whether the class is defined or, after its changed file has cleared it, has a file on the path,
/// which `load` loads. False while it is being defined.
bool classOrClassFileExists(char const* className, bool load);

/// The file of the class that a metadata array names, a remark if that has left the path, or the
/// empty text for a native class.
std::string getClassDefinitionFilePath(qvArray const* classArray);

/// Define the class of a metadata array anew if its file has changed; true if that happened or the
/// class is gone. For a method, false if its class was not loaded to begin with.
bool hasClassChanged(qvArray const* classArray);
bool hasMethodClassChanged(qvArray const* method);
/// The same for the class of that name.
bool hasClassChanged(ZELNameID const& className);

/// A new array with the meta.class object of the class, loaded and finalised; 0-by-0 for none.
qvArray* metaClassFromName(char const* className);

}  // namespace zelo
