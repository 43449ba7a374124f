// What a host does, once, to take zelo in.

#include <cstring>
#include <iterator>
#include <optional>

#include <standin/drosk/control.hpp>
#include <standin/drosk/handle_value.hpp>
#include <standin/embedding/builtins/builtins.hpp>
#include <standin/embedding/host.hpp>
#include <standin/embedding/language/declarations.hpp>
#include <standin/embedding/language/expression.hpp>
#include <standin/embedding/language/reader.hpp>
#include <standin/embedding/startup.hpp>
#include <zelo/bridge/gateway_table.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/classdef/builder.hpp>
#include <zelo/dispatch/object_system.hpp>

namespace standin {
namespace {

static_assert(std::size(kGatewayNames) == zelo::kGatewayCount);

void readFileInto(varnMemoryContext* context, unsigned char** text, std::size_t* length,
                  char const* file) {
  std::string const contents = readText(file);
  *text = static_cast<unsigned char*>(varn_mem_calloc(context, contents.size() + 1, 1));
  if (!*text) qvErrMsg(kQvOutOfMemory);
  std::memcpy(*text, contents.data(), contents.size());
  *length = contents.size();
}

bool isClassText(char const* text, std::size_t length, char const*) {
  return declaresClass({text, length});
}

qvArray* evaluate(char const* text, Mfh_VELKOR_fn* context) {
  if (Host const* host = currentHost(); host && host->onEvaluate) {
    host->onEvaluate(text, context ? context->get_hfuncname() : "");
  }
  // With a frame in its class file, the expression has the access of the class.
  std::optional<CallFrame> frame;
  if (context) frame.emplace(*context);
  return evaluateExpression(text).release();
}

void load(FileModule& module) {
  if (Host const* host = currentHost(); host && host->onLoad) host->onLoad(module.get_path());
  readModule(module);
}

void addPlainBuiltins(Mdispatcher& dispatcher) {
  for (Builtin const& builtin : builtins()) addBuiltin(dispatcher, builtin.name, builtin.function);

  zelo::GatewayTable const& table = *zelo::QueryVKFcnTable_zelo();
  if (table.tag != zelo::kGatewayTableTag || table.version != zelo::kGatewayTableVersion ||
      table.count != zelo::kGatewayCount) {
    raiseError("standin:wrongLibrary",
               "The library's built-in functions are not the expected ones.");
  }
  for (std::size_t i = 0; i < table.count; ++i) {
    addBuiltin(dispatcher, kGatewayNames[i], table.entries[i]);
  }
}

void attachObjectSystem(Mdispatcher& dispatcher) {
  Mobject_system* const objectSystem = zelo::droMakeDefaultObjectSystem();
  if (!objectSystem) qvErrMsg(kQvOutOfMemory);
  dispatcher.set_object_system(objectSystem);
  objectSystem->attachDispatcher(&dispatcher);

  // Before any value class is used: each takes its list of methods only once.
  for (Builtin const& builtin : builtins()) {
    for (qvClassID const classID : builtin.classes) {
      addBuiltin(dispatcher, builtin.name, builtin.function, classID);
    }
  }
}

Mdispatcher& start() {
  auto& dispatcher = *new Mdispatcher;
  Mdispatcher::pDMain = &dispatcher;
  setFileReader(dispatcher, load);
  setFunctionHandleCodec(namedHandleCodec());
  addPlainBuiltins(dispatcher);
  attachObjectSystem(dispatcher);
  installClassFileHooks();
  zelo::zeloSetExprToArrayFcn(evaluate);
  return dispatcher;
}

}  // namespace

void installClassFileHooks() {
  zelo::zeloSetVfileReadFcn(readFileInto);
  zelo::zeloSetIsClassFcn(isClassText);
}

Mdispatcher& startedDispatcher() {
  static Mdispatcher& dispatcher = start();
  return dispatcher;
}

Host*& currentHost() {
  static Host* host = nullptr;
  return host;
}

}  // namespace standin
