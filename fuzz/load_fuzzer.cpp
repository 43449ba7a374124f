// Loads a saved set that was sound until it was damaged: its blob, the cells and structs around
// it, and the encoded arrays and enumeration structs that stand for its objects. The values come
// from the sample classes, so that a load reaches construction on load, custom load methods,
// enumerations by name and default objects. A load may fail or warn; it must not crash or leak.

#include <cstddef>
#include <cstdint>

#include <fuzz/support/attempt.hpp>
#include <fuzz/support/damage.hpp>
#include <fuzz/support/samples.hpp>
#include <fuzz/support/trace.hpp>
#include <standin/embedding/saving.hpp>

namespace zelo::fuzz {
namespace {

using standin::Value;
using standin::Values;

void run(Choices& choices) {
  Samples samples(choices);
  Values values(1 + choices.below(3));
  for (Value& value : values) value = samples.any();

  standin::SavedValues saved;
  if (!attempt([&] { saved = standin::encode(values); })) return;
  standin::SavedValues const damaged = damage(saved, choices, samples);
  trace("load");
  Values loaded;
  if (!attempt([&] { loaded = standin::decode(damaged); })) return;

  // What was loaded must be usable as any other value.
  standin::Host& host = sampleHost();
  trace("loaded", host.queryFeature("zelocount").scalar(), "objects");
  for (Value const& value : loaded) {
    trace("display and save", value);
    attempt([&] { host.display(value); });
    attempt([&] { standin::decode(standin::encode({value})); });
  }
}

}  // namespace
}  // namespace zelo::fuzz

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size) {
  zelo::fuzz::runWithoutLeftovers(zelo::fuzz::run, zelo::fuzz::Choices(data, size));
  return 0;
}
