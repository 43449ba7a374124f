// Runs a fuzz target without libFuzzer: once for each file named, and each file in a folder named.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <set>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;

  // Sorted by path, so that the runs keep one order however a folder is listed; a path given twice
  // runs once.
  std::set<fs::path> files;
  for (fs::path const& path : std::vector<fs::path>(argv + 1, argv + argc)) {
    if (fs::is_directory(path)) {
      files.insert(fs::directory_iterator(path), {});
    } else {
      files.insert(path);
    }
  }
  // An empty folder ends here too, so a replay that ran nothing does not pass.
  if (files.empty()) {
    std::cerr << "No inputs to replay.\n";
    return EXIT_FAILURE;
  }

  for (fs::path const& file : files) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      std::cerr << "Cannot read " << file << '\n';
      return EXIT_FAILURE;
    }
    // Printed before the run, so that after a crash the last name shown is the input that caused
    // it.
    std::cerr << file.filename().string() << '\n';
    std::vector<std::uint8_t> const input(std::istreambuf_iterator<char>(in), {});
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
}
