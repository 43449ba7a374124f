// The language's "save" and "load".
//
//     save(file, {account, ledger});
//     Values const loaded = load(file);
//
// Each is two steps: between values and plain arrays, in which the object system has its say, and
// between those and a file of the stand-in's own form.

#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <standin/embedding/value.hpp>

namespace standin {

/// Values as the host stores them: without object arrays and function handles.
struct SavedValues {
  /// In these, what stands for an object array is marked by markAsObjects.
  Values values;
  /// The object system's saved cell; no value if there were no objects.
  Value savedSet;
};

Value markAsObjects(Value const& encoded);
/// What was marked; no value for anything else.
Value encodedObjects(Value const& marked);

SavedValues encode(Values const& values);
/// What the object system cannot bring back comes as [].
Values decode(SavedValues const& saved);

std::string toBytes(SavedValues const& saved);
/// Raises "standin:badFile".
SavedValues fromBytes(std::string_view bytes);

/// These raise "standin:badFile" for a file that cannot be written or read.
void save(std::filesystem::path const& file, Values const& values);
Values load(std::filesystem::path const& file);

}  // namespace standin
