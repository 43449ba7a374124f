/*
 * Stamps a file with its modification time in nanoseconds and its size, and tells a changed file
 * by comparing two stamps. A path that cannot be read, or that is no regular file, gets the
 * default stamp, which therefore also marks a missing file.
 */
#include <sys/stat.h>

#include <standin/tolpa/records.hpp>

tolTimeStamp standin::readTimeStamp(std::string const& file) {
  constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;
  struct stat status {};
  if (::stat(file.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  return {status.st_mtim.tv_sec * kNanosecondsPerSecond + status.st_mtim.tv_nsec, status.st_size};
}

tolTimeStamp* tolCreateTimeStamp() { return new tolTimeStamp; }

void tolDestroyTimeStamp(tolTimeStamp* stamp) { delete stamp; }

void tolCopyTimeStamp(tolTimeStamp* destination, tolTimeStamp const* source) {
  *destination = *source;
}

bool tolGetTimeStampFromDir(tolDir dir, char const* fileName, tolTimeStamp* stamp) {
  *stamp = dir.record ? standin::readTimeStamp(dir.record->pathOf(fileName)) : tolTimeStamp{};
  return *stamp != tolTimeStamp{};
}

bool tolIsFileTimeStampDifferent(tolTimeStamp const* a, tolTimeStamp const* b) { return *a != *b; }

// With `update`, a file that vanished counts as changed once; the next call compares two default
// stamps and reports no change.
bool tolHasFileChanged(tolDir dir, char const* fileName, tolTimeStamp* stamp, bool update) {
  tolTimeStamp current;
  tolGetTimeStampFromDir(dir, fileName, &current);
  bool const changed = current != *stamp;
  if (update) *stamp = current;
  return changed;
}
