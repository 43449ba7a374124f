#pragma once

// A class may have several class folders ("@Name") on the path, and each may hold methods.

#include <zelo/host/drosk.hpp>
#include <zelo/host/tolpa.hpp>

namespace zelo {

class ClassDirInspector {
 public:
  /// True ends the walk.
  virtual bool inspect(tolDir folder) = 0;
  virtual ~ClassDirInspector() = default;
};

/// Shows `inspector` the class folders of the class of that full name, in path order.
void visitClassFolders(char const* className, ClassDirInspector& inspector);

struct MClassLookupEnv {
  /// The first file of that name in the class's folders, as a function of no class; or null.
  static Mfh_VELKOR_fn* getClassFunction(char const* functionName, char const* className);
};

}  // namespace zelo
