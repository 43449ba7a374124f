#pragma once

#include <string>

#include <standin/drosk/file_module.hpp>

namespace standin {

/// The contents of a file. Raises "standin:cannotRead".
std::string readText(char const* file);

/// Reads the module's file and defines its functions. A class file's declarations are then handed
/// to zelo's builder, one call for each.
void readModule(FileModule& module);

}  // namespace standin
