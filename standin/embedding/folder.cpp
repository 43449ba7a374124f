/*
 * Turns dotted names into file paths, writes class and function files there, and tells the host of
 * each change. Both kinds of file pass through writeText, which stamps the file before the host
 * hears of it. A function's body is bound before that, under the path that file() gives, so it is
 * in place when the host is told.
 */
#include <algorithm>
#include <chrono>
#include <fstream>

#include <standin/embedding/folder.hpp>
#include <standin/embedding/language/bodies.hpp>
#include <standin/tolpa/control.hpp>
#include <zelo/host/drosk.hpp>

namespace standin {
namespace {

namespace fs = std::filesystem;

void tellHost(std::string const& file) {
  if (Mdispatcher::pDMain) noticeFile(Mdispatcher::pDMain->get_path(), file);
}

/// A time later than that of any earlier write: the file system's clock is too coarse to tell two
/// quick edits apart.
fs::file_time_type nextWriteTime() {
  static fs::file_time_type last = fs::file_time_type::min();
  last = std::max(fs::file_time_type::clock::now(), last + std::chrono::microseconds(1));
  return last;
}

void writeText(std::string const& file, std::string const& text) {
  fs::create_directories(fs::path(file).parent_path());
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Closing flushes the text, so the check below also sees late write errors, and no later flush
  // can change the time set after it.
  out.close();
  if (!out) raiseError("standin:cannotWrite", "Cannot write " + file + '.');
  fs::last_write_time(file, nextWriteTime());
  tellHost(file);
}

}  // namespace

std::string Folder::file(std::string const& name) const {
  fs::path file = fs::absolute(path_);
  std::string_view rest = name;
  if (name.find('/') == std::string::npos) {
    // For "geo.shapes.Circle" this adds +geo and +shapes, and leaves "Circle" in rest.
    for (auto dot = rest.find('.'); dot != std::string_view::npos; dot = rest.find('.')) {
      file /= '+' + std::string(rest.substr(0, dot));
      rest.remove_prefix(dot + 1);
    }
  }
  return (file / rest).lexically_normal().string() + '.' + kFileExtension;
}

void Folder::writeClass(std::string const& name, std::string const& text) const {
  writeText(file(name), text);
}

void Folder::writeFunction(std::string const& name, Body body) const {
  std::string const path = file(name);
  functionBodies()[path] = std::move(body);
  writeText(path, "function varargout = " + fs::path(path).stem().string() + "(varargin)\n");
}

void Folder::removeFile(std::string const& name) const {
  // A file that does not exist is no error here, and the host is told all the same.
  fs::remove(file(name));
  tellHost(file(name));
}

}  // namespace standin
