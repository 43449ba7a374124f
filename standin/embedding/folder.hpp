#pragma once

#include <filesystem>
#include <string>
#include <utility>

#include <standin/embedding/body.hpp>

namespace standin {

/// A real folder of class and function files. Writing or removing a file through it tells the
/// host at once, as saving it in the host's editor would.
///
/// A file is named by its dotted name ("geo.Circle" is +geo/Circle.vk) or, if the name holds a "/",
/// by its relative path without the extension ("+geo/@Circle/private/helper").
class Folder {
 public:
  explicit Folder(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path const& path() const { return path_; }

  /// The full path of the file of that name.
  std::string file(std::string const& name) const;

  /// Writes or replaces a class-definition file; host.hpp describes its text.
  void writeClass(std::string const& name, std::string const& text) const;

  /// Writes or replaces a function file that takes and gives any number of values, and binds
  /// `body` to that very file.
  void writeFunction(std::string const& name, Body body) const;

  void removeFile(std::string const& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace standin
