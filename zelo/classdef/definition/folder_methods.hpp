#pragma once

// The methods that a class has beyond those that its file declares. A name belongs to the first
// that offers it: the class file, its class folder, the private folder in that, and then the other
// class folders of the same name in path order.

#include <unordered_set>

#include <zelo/core/fwd.hpp>
#include <zelo/core/name_id.hpp>

namespace zelo {

class MDefinedClassInfo;

using MethodNames = std::unordered_set<ZELNameID>;

/// Makes a method of each file in the folder of the class file, and a private one of each file in
/// its private folder. `declaredNames` are the names that are taken, and gains the new ones.
void collectFolderMethods(MDefinedClassInfo& info, ZELClass& cls, MethodNames& declaredNames);

/// Likewise makes a class function of each file in the class folders that hold no class file.
void collectClassFunctions(MDefinedClassInfo& info, ZELClass& cls, MethodNames& declaredNames);

}  // namespace zelo
