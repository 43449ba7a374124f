// The everyday jobs as a host does them, on a class from a file: through the callback table and
// the dispatcher, by names that are text. Each iteration is one statement of the host's language,
// with contexts of its own.

#include <string>

#include <benchmark/benchmark.h>

#include <standin/embedding/host.hpp>

namespace standin {
namespace {

struct PointHost : Host {
  PointHost() {
    writeClass("FilePoint", R"(
      class FilePoint < handle
      property x = 0
      property y = 2
      property z = 0
      method result = echo(obj, value)
    )");
    // Reading properties here would only measure host_get again.
    bind("FilePoint.echo", [](Value const&, Value const& value) { return value; });
  }
};

void host_construct(benchmark::State& state) {
  PointHost host;
  std::string const name = "FilePoint";
  if (!host.value(name).isa(name)) return state.SkipWithError("No object was made.");
  for (auto _ : state) host.value(name);
}
BENCHMARK(host_construct);

// A use of a class looks at the files of its ancestors too.
void host_construct_subclass(benchmark::State& state) {
  PointHost host;
  host.writeClass("FilePoint3", "class FilePoint3 < FilePoint\n property w = 0");
  host.writeClass("FilePoint4", "class FilePoint4 < FilePoint3");
  std::string const name = "FilePoint4";
  if (!host.value(name).isa("FilePoint")) return state.SkipWithError("No object was made.");
  for (auto _ : state) host.value(name);
}
BENCHMARK(host_construct_subclass);

void host_get(benchmark::State& state) {
  PointHost host;
  Value const point = host.value("FilePoint");
  std::string const name = "y";
  double y = 0;
  for (auto _ : state) y = point.get(name).scalar();
  if (y != 2) state.SkipWithError("The wrong value was read.");
}
BENCHMARK(host_get);

void host_set(benchmark::State& state) {
  PointHost host;
  Value point = host.value("FilePoint");
  std::string const name = "y";
  double y = 0;
  for (auto _ : state) point.set(name, ++y);
  if (point.get(name).scalar() != y) state.SkipWithError("The value was not written.");
}
BENCHMARK(host_set);

void host_call(benchmark::State& state) {
  PointHost host;
  Value const point = host.value("FilePoint");
  std::string const name = "echo";
  double result = 0;
  for (auto _ : state) result = host.value(name, point, 1.0).scalar();
  if (result != 1) state.SkipWithError("The method gave the wrong result.");
}
BENCHMARK(host_call);

}  // namespace
}  // namespace standin
