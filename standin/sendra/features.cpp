// Feature switches and commands.

#include <map>
#include <string>

#include <standin/sendra/control.hpp>
#include <zelo/host/sendra.hpp>

namespace {

struct Feature {
  int value;
  void (*changed)(int);
  qvGateway function;
};

using Command = void (*)();

template <typename Entry>
std::map<std::string, Entry, std::less<>>& registry() {
  static auto& entries = *new std::map<std::string, Entry, std::less<>>;
  return entries;
}

template <typename Entry>
Entry& registered(std::string_view name) {
  auto const found = registry<Entry>().find(name);
  if (found == registry<Entry>().end()) {
    qvErrMsgIdAndTxt("VELKOR:unknownFeature", "There is no feature named '%s'.",
                     std::string(name).c_str());
  }
  return found->second;
}

}  // namespace

void svRegisterFeature(char const* name, int initialValue, void (*changed)(int),
                       qvGateway function) {
  registry<Feature>()[name] = {initialValue, changed, function};
}

bool svIsFeatureEnabled(char const* name) {
  auto const found = registry<Feature>().find(name);
  return found != registry<Feature>().end() && found->second.value != 0;
}

void svRegisterNoArg(char const* name, int, Command command) {
  registry<Command>()[name] = command;
}

namespace standin {

void setFeature(std::string_view name, int value) {
  auto& feature = registered<Feature>(name);
  feature.value = value;
  if (feature.changed) feature.changed(value);
}

void queryFeature(std::string_view name, int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  auto const& feature = registered<Feature>(name);
  if (feature.function) {
    feature.function(nlhs, plhs, nrhs, prhs);
  } else {
    plhs[0] = qvCreateDoubleScalar(feature.value);
  }
}

void runCommand(std::string_view name) { registered<Command>(name)(); }

}  // namespace standin
