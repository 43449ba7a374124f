// Calls findobj, set and get with argument lists of every sort: options, names that are and are
// not properties, patterns, function handles that fail or delete what they are asked about, and
// values of every class. Some arguments are the objects being searched or set themselves.

#include <cstddef>
#include <cstdint>

#include <fuzz/support/attempt.hpp>
#include <fuzz/support/samples.hpp>
#include <fuzz/support/trace.hpp>

namespace zelo::fuzz {
namespace {

using standin::Value;
using standin::Values;

constexpr char const* kOptions[] = {"-property", "-regexp", "-function", "-isa",  "-class",
                                    "-method",   "-event",  "-depth",    "-and",  "-or",
                                    "-xor",      "-not",    "-nocase",   "-flat", "-"};
constexpr char const* kFunctions[] = {"findobj", "set", "get", "setdisp", "getdisp"};

Value argument(Choices& choices, Samples& samples) {
  switch (choices.below(6)) {
    case 0:
      return choices.among(kOptions);
    case 1:
    case 2:
      return samples.name();
    case 3:
      return samples.function();
    default:
      return samples.any();
  }
}

void run(Choices& choices) {
  Samples samples(choices);
  standin::Host& host = sampleHost();
  Value const objects = samples.objects();
  for (std::size_t calls = 1 + choices.below(4); calls > 0; --calls) {
    Values arguments(choices.below(9));
    for (Value& each : arguments) each = argument(choices, samples);
    char const* const function = choices.among(kFunctions);
    int const nargout = static_cast<int>(choices.below(3));
    trace(function, arguments.size(), "arguments for", nargout);
    attempt([&] {
      for (Value const& answer : host.values(nargout, function, objects, arguments)) {
        if (answer.hasValue()) host.display(answer);
      }
    });
  }
}

}  // namespace
}  // namespace zelo::fuzz

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  zelo::fuzz::runWithoutLeftovers(zelo::fuzz::run, zelo::fuzz::Choices(data, size));
  return 0;
}
