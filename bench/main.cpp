// The program's entry, and the benchmark of start-up. A process starts the system only once, so
// that benchmark runs this program again for each iteration.

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <standin/embedding/startup.hpp>

namespace {

constexpr std::string_view kStartOnly = "--start-only";

template <class Action>
double secondsFor(Action action) {
  auto const begin = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

/// What a new process reports as its start-up time; negative if it fails.
double startAnotherProcess() {
  std::string const command =
      "exec /proc/" + std::to_string(::getpid()) + "/exe " + std::string(kStartOnly);
  std::FILE* const output = ::popen(command.c_str(), "r");
  if (!output) return -1;
  double seconds = 0;
  bool const reported = std::fscanf(output, "%lf", &seconds) == 1;
  return ::pclose(output) == 0 && reported ? seconds : -1;
}

/// From a process that has only loaded its libraries to a dispatcher with every built-in class.
/// The counter is the whole life of that process, with its shell and the dynamic linker.
void zelo_start(benchmark::State& state) {
  double processSeconds = 0;
  for (auto _ : state) {
    double seconds = 0;
    processSeconds += secondsFor([&] { seconds = startAnotherProcess(); });
    if (seconds < 0) return state.SkipWithError("The process did not start.");
    state.SetIterationTime(seconds);
  }
  state.counters["process_ms"] = {1000 * processSeconds, benchmark::Counter::kAvgIterations};
}
BENCHMARK(zelo_start)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && argv[1] == kStartOnly) {
    std::cout << secondsFor(standin::startedDispatcher) << '\n';
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}
