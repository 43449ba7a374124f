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
/// The ways to an object of a class whose user code meddles (Samples::meddle).
std::vector<SampleKind> const& meddlingKinds();

/// Makes the values of one run, as its choices say. Objects refer to those made before them and to
/// themselves. Nothing here raises a user error: what cannot be made is left out, or is [].
///
/// While a run's samples live, the user code of the meddling sample classes (their get and set
/// methods, saveobj and loadobj, delete methods, listeners to their end) does what the choices say
/// to what it can reach, in the middle of whatever walk ran it: a save, a load, a copy, a
/// comparison or an end.
class Samples {
 public:
  explicit Samples(Choices& choices);
  ~Samples();
  Samples(Samples const&) = delete;
  Samples& operator=(Samples const&) = delete;

  /// What the user code of a meddling sample class does, with `object` the one it runs for. It
  /// raises nothing.
  static void meddle(standin::Value const& object);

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
  standin::Value valueChain();
  standin::Value twiceHeld();
  void addDynamicProperty(standin::Value& object);
  void listenToEnd(standin::Value const& object);
  void meddleWith(standin::Value const& object);
  standin::Value reachableFrom(standin::Value const& object);
  std::string indent() const { return std::string(2 * depth_, ' '); }

  Choices& choices_;
  standin::Host& host_;
  standin::Values made_;
  int depth_ = 0;
  int valuesLeft_ = 200;
  int meddling_ = 0;
  int meddlesLeft_ = 48;
  Samples* outer_;
  static inline Samples* current_ = nullptr;
};

/// Runs `run` on the input, and aborts if that leaves a context open or objects or arrays behind.
/// The leak sanitizer misses those, since the library can still reach them.
void runWithoutLeftovers(void (*run)(Choices&), Choices const& input);

}  // namespace zelo::fuzz
