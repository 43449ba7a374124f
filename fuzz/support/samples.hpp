#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <fuzz/support/choices.hpp>
#include <standin/embedding/host.hpp>

namespace zelo::fuzz {

/// A host with one class of each sort (sample_classes.cpp), started at the first call.
standin::Host& sampleHost();
/// Defines again what a run has cleared of the sample classes that no file defines.
void restoreSampleClasses();

struct SampleKind {
  char const* expression;
  std::vector<char const*> properties;
};

/// The ways to an object of the sample host, be its class a sample or a built-in one.
std::vector<SampleKind> const& sampleKinds();

/// Makes the values of one run, as its choices say. Objects refer to those made before them and to
/// themselves. Nothing here raises a user error: what cannot be made is left out, or is [].
class Samples {
 public:
  explicit Samples(Choices& choices) : choices_(choices), host_(sampleHost()) {}

  /// Mostly a name that means something: of a property, a class, a type or a function.
  std::string name();
  /// A value without objects and function handles. Its cells and structs may have null slots.
  standin::Value plain() { return make(/*isPlain=*/true); }
  standin::Value any() { return make(/*isPlain=*/false); }
  standin::Value objects();
  /// Some of these fail, give odd answers, or delete or change their first argument.
  standin::Value function();

 private:
  standin::Value make(bool isPlain);
  template <class Make>
  standin::Value nested(Make make);

  double number();
  std::vector<std::size_t> shape();
  standin::Value numbers();
  standin::Value container(qvClassID classID, bool isPlain);
  standin::Value newObject();
  void addDynamicProperty(standin::Value& object);
  std::string indent() const { return std::string(2 * depth_, ' '); }

  Choices& choices_;
  standin::Host& host_;
  standin::Values made_;
  int depth_ = 0;
  int valuesLeft_ = 200;
};

/// Runs `run` on the input, and aborts if that leaves a context open or objects or arrays behind.
/// The leak sanitizer misses those, since the library can still reach them.
void runWithoutLeftovers(void (*run)(Choices&), Choices const& input);

}  // namespace zelo::fuzz
