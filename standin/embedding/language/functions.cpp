#include <algorithm>
#include <array>
#include <utility>

#include <standin/embedding/language/bodies.hpp>
#include <standin/embedding/language/calls.hpp>
#include <standin/embedding/language/expression.hpp>
#include <standin/embedding/language/functions.hpp>
#include <standin/embedding/language/text.hpp>
#include <zelo/bridge/gateway_table.hpp>

namespace standin {
namespace {

enum Gateway { kConstructedObject = 0, kConstructSuperclass = 4, kFinishConstruction = 6 };

/// As `narginout` gives it: negative when the list ends in `rest`.
int declaredCount(std::vector<Typed> const& list, char const* rest) {
  int const count = static_cast<int>(list.size());
  return count > 0 && list.back().name == rest ? -count : count;
}

/// Has `function` run `action` when the argument counts fit `signature`.
template <class Action>
void define(FileFunction& function, Signature const& signature, Action action) {
  int const nargin = declaredCount(signature.inputs, "varargin");
  int const nargout = declaredCount(signature.outputs, "varargout");
  function.define(
      [=](int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
        if (nargin >= 0 && nrhs > nargin) qvErrMsg(kQvTooManyInputs);
        if (nargout >= 0 && nlhs > nargout) qvErrMsg(kQvTooManyOutputs);
        action(nlhs, plhs, nrhs, prhs);
      },
      nargin, nargout);
}

/// The vectors of finished calls. Each call of the language needs two, and the next one takes
/// them again with their room. A stack, because calls nest.
std::vector<Values>& spareVectors() {
  static thread_local std::vector<Values> spare = [] {
    std::vector<Values> room;
    room.reserve(32);  // As deep as calls commonly nest; a deeper call makes its own.
    return room;
  }();
  return spare;
}

Values takeVector() {
  std::vector<Values>& spare = spareVectors();
  if (spare.empty()) return {};
  Values values = std::move(spare.back());
  spare.pop_back();
  return values;
}

/// Lets go of the values, in the order a vector's destruction would, and keeps the room.
void giveBack(Values& values) noexcept {
  values.clear();
  std::vector<Values>& spare = spareVectors();
  if (values.capacity() == 0 || spare.size() == spare.capacity()) return;
  spare.push_back(std::move(values));
}

/// A call whose vectors come from finished calls, and go back to them when it ends.
class RecycledCall {
 public:
  RecycledCall(int nlhs, int nrhs, qvArray** prhs) : call_{nlhs, takeVector(), takeVector()} {
    call_.inputs.reserve(nrhs + 1);  // With room for a constructor's object.
    for (int i = 0; i < nrhs; ++i) call_.inputs.push_back(Value::share(prhs[i]));
  }
  RecycledCall(RecycledCall const&) = delete;
  RecycledCall& operator=(RecycledCall const&) = delete;
  // As the members of a Call go: the outputs first.
  ~RecycledCall() {
    giveBack(call_.outputs);
    giveBack(call_.inputs);
  }

  Call& operator*() noexcept { return call_; }

 private:
  Call call_;
};

void handOverOutputs(Call& call, qvArray** plhs) {
  std::size_t const count = std::min<std::size_t>(call.outputs.size(), std::max(call.nargout, 1));
  for (std::size_t i = 0; i < count; ++i) plhs[i] = call.outputs[i].release();
}

/// For each output, the place of the input of the same name; beyond the inputs when there is none.
std::vector<std::size_t> namesakes(Signature const& signature) {
  std::vector<std::size_t> places;
  for (Typed const& output : signature.outputs) {
    auto const input = std::find_if(signature.inputs.begin(), signature.inputs.end(),
                                    [&](Typed const& each) { return each.name == output.name; });
    places.push_back(input == signature.inputs.end() ? SIZE_MAX : input - signature.inputs.begin());
  }
  return places;
}

void completeOutputs(Call& call, std::vector<std::size_t> const& namesakes) {
  if (namesakes.empty()) call.outputs.clear();
  for (std::size_t i = call.outputs.size(); i < namesakes.size(); ++i) {
    bool const given = namesakes[i] < call.inputs.size();
    call.outputs.push_back(given ? std::move(call.inputs[namesakes[i]]) : Value());
  }
}

Value callGateway(Gateway gateway, std::span<Value const> arguments) {
  return callForOne(zelo::QueryVKFcns_zelo()[gateway], arguments, 1);
}

Value constructSuperclass(Value object, SuperCall const& superCall, Variables const& variables) {
  // Most superclasses are given nothing, and then the object and the name need no list.
  if (trim(superCall.arguments).empty()) {
    std::array<Value, 2> arguments{std::move(object), Value(superCall.superclass)};
    Value result = callGateway(kConstructSuperclass, arguments);
    return result.hasValue() ? std::move(result) : std::move(arguments.front());
  }
  Values arguments = evaluateList(superCall.arguments, variables);
  arguments.insert(arguments.begin(), {object, superCall.superclass});
  Value result = callGateway(kConstructSuperclass, arguments);
  return result.hasValue() ? std::move(result) : std::move(object);
}

}  // namespace

void defineFunction(FileFunction& function, Signature const& signature,
                    std::string const& fullName) {
  Body const* const byName = &functionBodies()[fullName];
  Body const* const byFile =
      function.get_parent() ? byName : &functionBodies()[function.get_module()->get_path()];
  define(function, signature,
         [=, places = namesakes(signature)](int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
           RecycledCall recycled(nlhs, nrhs, prhs);
           Call& call = *recycled;
           (*byFile ? *byFile : *byName)(call);
           completeOutputs(call, places);
           handOverOutputs(call, plhs);
         });
}

void defineConstructor(FileFunction& function, Signature const& signature,
                       std::string const& fullName, ClassDeclaration const& owner) {
  Body const* const body = &functionBodies()[fullName];
  auto superCalls = owner.callsSuperclassesItself ? std::vector<SuperCall>() : owner.superCalls;
  define(function, signature,
         [body, superCalls = std::move(superCalls), parameters = signature.inputs](
             int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
           RecycledCall recycled(nlhs, nrhs, prhs);
           Call& call = *recycled;
           Value object = callGateway(kConstructedObject, {});
           for (SuperCall const& superCall : superCalls) {
             object = constructSuperclass(std::move(object), superCall, {parameters, call.inputs});
           }
           call.inputs.insert(call.inputs.begin(), std::move(object));
           (*body)(call);
           Value const& made = call.outputs.empty() ? call.inputs.front() : call.outputs.front();
           if (made.hasValue()) plhs[0] = callGateway(kFinishConstruction, {&made, 1}).release();
         });
}

Code codeOf(Body body) {
  return [body = std::move(body)](int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
    RecycledCall recycled(nlhs, nrhs, prhs);
    Call& call = *recycled;
    body(call);
    handOverOutputs(call, plhs);
  };
}

}  // namespace standin
