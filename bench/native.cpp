// The everyday jobs through the exported native interface, on a generic handle class and as the
// public client. Names are interned beforehand; the member is looked up each time.

#include <malloc.h>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <standin/embedding/host.hpp>
#include <tests/support/native_class.hpp>
#include <zelo/bridge/object_functions.hpp>

namespace zelo {
namespace {

using standin::Value;

/// What ZELGenericClass keeps in an object for the three properties.
struct Coordinates {
  // The order and types must match the properties that PointClass registers, because its method
  // casts the object's memory straight to this struct.
  double x, y, z;
};

// The constructor registers the members in code, and the method body is a lambda that captures
// this to pass the class name on when it looks up the object's data.
struct PointClass : test::NativeClass {
  PointClass() : NativeClass("Point") {
    for (char const* coordinate : {"x", "y", "z"}) property(coordinate, "double scalar");
    event("Moved");
    // The object itself is the first declared input, so it arrives as prhs[0] and the addend as
    // prhs[1].
    method("sum", {"Point", "double scalar"}, {"double scalar"},
           [this](ZELClient const*, int*, qvArray** plhs, int, qvArray const** prhs) {
             // The names bind by reference to the object's own storage, so nothing is copied out
             // first.
             auto const& [x, y, z] =
                 *static_cast<Coordinates*>(zeloGetScalarObjectValue(name(), prhs[0]));
             // The new array passes to the caller, which has to destroy it.
             plhs[0] = ZELValue(x + y + z + ZELValue(prhs[1]).as<double>()).as<qvArray*>();
           });
  }
};

// Members are built in this order and destroyed in reverse, so the point goes before its class,
// and the class before the host.
struct Scene {
  standin::Host host;
  PointClass pointClass;
  ZELInterfacePtr point = pointClass.make();
  ZELClient const* client = ZELGetPublicClient();
};

/// Native code brings its own event data.
class EventData final : public ZELEventData {
 public:
  EventData(ZELNameID name, ZELInterfacePtr source)
      : name_(std::move(name)), source_(std::move(source)) {}

  ZELNameID getEventName() const override { return name_; }
  ZELInterfacePtr getSource() const override { return source_; }
  // The copy is made on the heap, which is what destroy expects; the event data in zelo_event is
  // on the stack and ends with its scope.
  ZELEventData* clone() const override { return new EventData(*this); }
  void destroy() override { delete this; }
  qvArray* getEventDataArray() override { return nullptr; }

 private:
  ZELNameID name_;
  ZELInterfacePtr source_;
};

void zelo_create(benchmark::State& state) {
  Scene scene;
  ZELClass& cls = scene.pointClass.cls();
  // The result is dropped at once, so an iteration covers letting go of the object as well as
  // making it.
  for (auto _ : state) cls.createDefaultInstance();
}
BENCHMARK(zelo_create);

void zelo_get(benchmark::State& state) {
  Scene scene;
  ZELNameID const name("y");
  test::setProperty(scene.point, "y", 2.0);
  double y = 0;
  for (auto _ : state) {
    ZELInterfacePtr const property = scene.point->getProperty(name);
    ZELValue const value = scene.point->getPropertyValue(scene.client, property);
    y = value.as<double>();
    // The number is taken out before the value is handed back, with the same client and property
    // as for the read.
    scene.point->releasePropertyValue(scene.client, property, value);
  }
  if (y != 2) state.SkipWithError("The wrong value was read.");
}
BENCHMARK(zelo_get);

void zelo_set(benchmark::State& state) {
  Scene scene;
  ZELNameID const name("y");
  double y = 0;
  for (auto _ : state) {
    // Counting up means that no write repeats the value already there, and the last y is what the
    // check below expects.
    scene.point->setPropertyValue(scene.client, scene.point->getProperty(name), ++y);
  }
  if (test::getProperty(scene.point, "y").as<double>() != y) {
    state.SkipWithError("The value was not written.");
  }
}
BENCHMARK(zelo_set);

void zelo_event(benchmark::State& state) {
  Scene scene;
  ZELNameID const name("Moved");
  benchmark::IterationCount heard = 0;
  test::NativeListener listener([&](ZELEventData&) { ++heard; });
  listener.hear(scene.point, "Moved");
  for (auto _ : state) {
    // Made anew each time, so copying the name and the source pointer is part of the measured
    // time.
    EventData data(name, scene.point);
    scene.point->notify(scene.client, name, &data);
  }
  if (heard != state.iterations()) state.SkipWithError("Not every event was heard.");
}
BENCHMARK(zelo_event);

/// The inputs are arrays already. The result is a new one each time.
void zelo_call(benchmark::State& state) {
  Scene scene;
  ZELNameID const name("sum");
  test::setProperty(scene.point, "y", 2.0);
  Value const object = Value::adopt(omCreateZELOScalar(scene.point));
  Value const addend = 1.0;
  double sum = 0;
  for (auto _ : state) {
    qvArray const* inputs[] = {object.array(), addend.array()};
    qvArray* output = nullptr;
    omCallMethod(scene.pointClass.name(), name, scene.client, 1, &output, 2, inputs, false);
    sum = *qvGetData<double>(output);
    // The output belongs to the caller, so the sum is read first and the array then freed;
    // otherwise each iteration would leak one.
    qvDestroyArray(output);
  }
  // x and z are left at 0, so 0 + 2 + 0 and the addend 1 make 3.
  if (sum != 3) state.SkipWithError("The method gave the wrong result.");
}
BENCHMARK(zelo_call);

/// By the C library's own account, so with its headers and its rounding.
void zelo_bytes_per_object(benchmark::State& state) {
  constexpr std::size_t kCount = 10'000;
  Scene scene;
  std::vector<ZELInterfacePtr> points;
  // Reserving first keeps the vector's own growth out of the bytes counted.
  points.reserve(kCount);
  for (auto _ : state) {
    // A double makes the division below keep fractions: 125,000 more bytes over 10,000 objects
    // give 12.5.
    double const before = ::mallinfo2().uordblks;
    while (points.size() < kCount) points.push_back(scene.pointClass.make());
    state.counters["bytes"] = (::mallinfo2().uordblks - before) / kCount;
    points.clear();
  }
}
// The counter is overwritten on each pass, not averaged, so one pass is enough.
BENCHMARK(zelo_bytes_per_object)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelo
