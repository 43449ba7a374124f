// The built-in functions that serve the dispatcher's view of classes. The listing of methods has a
// file of its own.

#include <zelo/bridge/gateways/gateways.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/host_guards.hpp>
#include <zelo/core/messages.hpp>
#include <zelo/dispatch/gateway_support.hpp>
#include <zelo/dispatch/object_system.hpp>
#include <zelo/dispatch/records/method_files.hpp>

namespace zelo {
namespace {

using Category = bool (Mobject_system::*)(int);
using Ranking = bool (Mobject_system::*)(int, int);

void declarePrecedence(char const* keyword, Ranking rank, int nlhs, int nrhs,
                       qvArray const** prhs) {
  checkArgumentCounts(nlhs, 0, nrhs, 1, kAnyCount);
  Mobject_system& hook = *droGetObjectSystem();
  Mfh_VELKOR_fn const* const caller =
      Mdispatcher::pDMain->GetCurrentlyExecutingFunctionNotBuiltin();
  int const own = caller ? caller->get_typeidx() : 0;
  if (own == 0) {
    raiseMessageError("VELKOR:dispatcher:inferiortoSuperiortoContext",
                      Message::ERR_ZELO_INFERIOR_SUPERIOR_CONTEXT, keyword);
  }

  for (int i = 0; i < nrhs; ++i) {
    std::string const text = textArgument(prhs[i], kQvInvalidArgument);
    char const* const name = text.c_str();
    if (hook.findClassID(name) == 0 && !hasClassFolder(*Mdispatcher::pDMain, name) &&
        !qvFindClass(name)) {
      raiseMessageError("VELKOR:dispatcher:unknownClass", Message::ERR_ZELO_UNKNOWN_CLASS, name,
                        keyword);
    }
    int const other = hook.registerClassName(name);
    if (other == own) {
      issueMessageWarning("VELKOR:dispatcher:inferiortoSuperiortoSelf",
                          Message::ERR_ZELO_INFERIORTO_SUPERIORTO_SELF, hook.getClassName(own));
    } else if (!(hook.*rank)(own, other)) {
      raiseMessageError("VELKOR:dispatcher:inferiortoSuperiorChange",
                        Message::ERR_ZELO_INFERIOR_SUPERIOR_CHANGE, hook.getClassName(own),
                        hook.getClassName(other));
    }
  }
}

bool isInCategory(qvArray const* value, Category category) {
  return (droGetObjectSystem()->*category)(qvGetTypeID(value));
}

void testCategory(Category category, int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  requireOneInput(nlhs, nrhs);
  plhs[0] = qvCreateLogicalScalar(isInCategory(prhs[0], category));
}

bool isaWithCategories(qvArray const* value, std::string const& text) {
  if (text == "numeric") return isInCategory(value, &Mobject_system::isNumericClass);
  if (text == "float") return isInCategory(value, &Mobject_system::isFloatClass);
  if (text == "integer") return isInCategory(value, &Mobject_system::isIntegerClass);

  char const* const name = Mdispatcher::pDMain->resolve_name_with_imports(text.c_str());
  if (!name) return false;
  Mobject_system& hook = *droGetObjectSystem();
  int const wanted = hook.findClassID(name);
  // Old-style classes derive from "struct", but their objects do not pass for structs.
  if (wanted == kQvStruct) return qvIsStruct(value);
  if (value->get_class_id() == kQvOpaque) return qvIsA(value, name);
  return hook.isa(qvGetTypeID(value), wanted);
}

void importEntry(Mfh_VELKOR_fn& function, std::string const& text) {
  if (text.empty() || text == ".*") return;
  char const* const name = text.c_str();
  if (!text.ends_with(".*") && !qvFindClass(name) &&
      !QvArrayHolder(qvCreateStaticMethodArray(name))) {
    raiseMessageError("VELKOR:dispatcher:invalidImportArguments",
                      Message::ERR_ZELO_INVALID_IMPORT_ARGUMENTS, name);
  }
  function.add_import(Mdispatcher::pDMain->add_name(name));
}

}  // namespace

void classGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  droGetObjectSystem()->callClassFunction(nlhs, plhs, nrhs, const_cast<qvArray**>(prhs));
}

void superiortoGateway(int nlhs, qvArray**, int nrhs, qvArray const** prhs) {
  declarePrecedence("SUPERIORTO", &Mobject_system::setSuperior, nlhs, nrhs, prhs);
}

void inferiortoGateway(int nlhs, qvArray**, int nrhs, qvArray const** prhs) {
  declarePrecedence("INFERIORTO", &Mobject_system::setInferior, nlhs, nrhs, prhs);
}

void isaGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  checkArgumentCounts(nlhs, 1, nrhs, 2, 2);
  CounterBinGuard const timing(droBIN_CLASS_TEST);
  plhs[0] =
      qvCreateLogicalScalar(isaWithCategories(prhs[0], textArgument(prhs[1], kQvInvalidArgument)));
}

void isFloatGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  testCategory(&Mobject_system::isFloatClass, nlhs, plhs, nrhs, prhs);
}

void isIntegerGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  testCategory(&Mobject_system::isIntegerClass, nlhs, plhs, nrhs, prhs);
}

void isNumericGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  testCategory(&Mobject_system::isNumericClass, nlhs, plhs, nrhs, prhs);
}

void instancesGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  droFullObjectDirectoryFcn(nlhs, plhs, nrhs, prhs);
}

void droFullObjectDirectoryFcn(int nlhs, qvArray** plhs, int nrhs, qvArray const**) {
  checkArgumentCounts(nlhs, 1, nrhs, 0, 0);
  droGetObjectSystem()->listInstances(nlhs == 0, nlhs == 1 ? plhs : nullptr);
}

void importGateway(int nlhs, qvArray** plhs, int nrhs, qvArray const** prhs) {
  checkArgumentCounts(nlhs, 1, nrhs, 0, kAnyCount);
  Mfh_VELKOR_fn& function = callingFunction();
  for (int i = 0; i < nrhs; ++i) importEntry(function, textArgument(prhs[i], kQvTextRequired));
  if (nrhs == 0 || nlhs == 1) droImportOutputs(&function, plhs);
}

void droImportOutputs(Mfh_VELKOR_fn* function, qvArray** out) {
  *out = createTextColumn(function->get_imports(true));
}

}  // namespace zelo
