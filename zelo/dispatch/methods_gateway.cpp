// The built-in function that lists the methods of a class, given by its name or by a value.

#include <algorithm>
#include <cstring>
#include <string_view>

#include <zelo/bridge/gateways/gateways.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/dispatch/gateway_support.hpp>
#include <zelo/host/sendra.hpp>

namespace zelo {
namespace {

using Methods = std::vector<droMethodDescription>;
using Names = std::vector<char const*>;

constexpr std::string_view kFullOption = "-full";

struct Request {
  char const* className;
  bool full;
  bool heterogeneous;
};

template <class Predicate>
Names namesOf(Methods const& methods, Predicate wanted) {
  Names names;
  for (droMethodDescription const& method : methods) {
    if (wanted(method)) names.push_back(method.name);
  }
  return names;
}

template <class... Args>
void printHeading(Message message, Args const&... args) {
  varnPrintf("\n");
  printCatalogMessage(message, args...);
  varnPrintf("\n");
}

void printInColumns(Methods const& methods) {
  std::size_t width = 0;
  for (auto const& method : methods) width = std::max(width, std::strlen(method.name) + 2);
  std::string const format = "%-" + std::to_string(width) + "s";
  int const room = std::max(ioGetNumWindowColumns() - 1, 0);
  std::size_t const columns = std::max<std::size_t>(room / width, 1);
  auto const print = [&](Names const& names) {
    ioColumnPrint(format.c_str(), names.size(), names.data(), columns);
    varnPrintf("\n");
  };

  print(namesOf(methods, [](auto const& method) { return !method.isStatic; }));
  Names const statics = namesOf(methods, [](auto const& method) { return method.isStatic; });
  if (statics.empty()) return;
  printHeading(Message::STATIC_METHODS_LABEL);
  print(statics);
}

void printMethods(Methods const& methods, Request const& request) {
  if (methods.empty()) {
    printHeading(request.heterogeneous ? Message::SEALED_METHODS_FUNCTION_NO_METHODS_LABEL
                                       : Message::METHODS_FUNCTION_NO_METHODS_LABEL,
                 request.className, request.className);
  } else {
    printHeading(request.heterogeneous ? Message::SEALED_METHODS_FUNCTION_LABEL
                                       : Message::METHODS_FUNCTION_LABEL,
                 request.className);
    if (request.full) {
      varnPrintf("\n");
      for (droMethodDescription const& method : methods) varnPrintf("%s\n", method.name);
    } else {
      printInColumns(methods);
    }
  }
  varnPrintf("\n");
}

void listMethodsOfClass(int nlhs, qvArray** plhs, Request const& request) {
  Mobject_system& hook = *droGetObjectSystem();
  Methods methods;
  hook.listClassMethods(request.className, methods, request.full, nlhs != 1, 0,
                        request.heterogeneous);
  if (nlhs == 2) {
    qvArray* const table = hook.getMethodsCell(request.className, request.heterogeneous);
    plhs[1] = table ? table : qvCreateDoubleMatrix_730(0, 0);
  }

  std::sort(methods.begin(), methods.end());
  for (droMethodDescription& method : methods) {
    if (!method.name) method.name = Mdispatcher::pDMain->get_hfuncname(method.funcidx);
  }
  if (nlhs == 0) return printMethods(methods, request);
  plhs[0] = methods.empty() ? qvCreateDoubleMatrix_730(0, 0)
                            : createTextColumn(namesOf(methods, [](auto const&) { return true; }));
}

void requireFullOption(qvArray const* argument) {
  if (textArgument(argument, kQvInvalidArgument) != kFullOption) qvErrMsg(kQvInvalidArgument);
}

void methodsByName(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  std::string name = textArgument(prhs[0], kQvInvalidArgument);
  if (name.empty()) {
    varnPrintf("\n");
    printHeading(Message::METHODS_FUNCTION_NO_METHODS_SPECIAL_CASE_LABEL);
    varnPrintf("\n");
    return;
  }
  if (name == kFullOption) {
    if (nrhs < 2) qvErrMsg(kQvTooFewInputs);
    name = textArgument(prhs[1], kQvInvalidArgument);
  } else if (nrhs == 2) {
    requireFullOption(prhs[1]);
  }

  Mdispatcher& dispatcher = *Mdispatcher::pDMain;
  int const written = dispatcher.set_sfuncname_to_funcidx(name.c_str());
  char const* const className =
      dispatcher.get_hfuncname(dispatcher.resolve_imports(&callingFunction(), written, true));
  // Asking for the class makes it known to the array library.
  qvDestroyArray(qvSearchClassArray(className));
  listMethodsOfClass(nlhs, plhs, {className, nrhs == 2, false});
}

void methodsEntry(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  checkArgumentCounts(nlhs, 2, nrhs, 1, 2);
  if (std::all_of(prhs, prhs + nrhs, qvIsChar)) return methodsByName(nlhs, plhs, nrhs, prhs);

  bool const optionFirst = qvIsChar(prhs[0]);
  if (nrhs == 2) requireFullOption(prhs[optionFirst ? 0 : 1]);
  qvArray const* const subject = prhs[optionFirst ? 1 : 0];
  listMethodsOfClass(nlhs, plhs,
                     {Mdispatcher::pDMain->get_htypename(qvGetTypeID(subject)), nrhs == 2,
                      qvIsHeterogeneousArray(subject)});
}

}  // namespace

void methodsGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  methodsEntry(nlhs, plhs, nrhs, prhs);
}

}  // namespace zelo
