#include <algorithm>
#include <utility>

#include <standin/qv/array.hpp>

using namespace standin;

namespace {

FunctionHandleCodec installedCodec;

std::vector<function_handle_table const*>& tables() {
  static auto& registered = *new std::vector<function_handle_table const*>;
  return registered;
}

function_handle_table const* tableOf(FunctionHandle const& handle) {
  for (function_handle_table const* table : tables()) {
    if (table->addRef == handle.addRef) return table;
  }
  return nullptr;
}

FunctionHandle handleIn(qvArray const* array) {
  bool const isHandle = array && array->class_id == kQvFunctionHandle && qvIsScalar(array);
  return isHandle ? *qvGetData<FunctionHandle>(array) : FunctionHandle{};
}

/// Holds one reference to a handle's payload.
class PayloadReference {
 public:
  explicit PayloadReference(FunctionHandle const& adopted) : handle_(adopted) {}
  PayloadReference(PayloadReference const&) = delete;
  PayloadReference& operator=(PayloadReference const&) = delete;
  ~PayloadReference() {
    if (handle_.release) handle_.release(handle_.payload);
  }

  FunctionHandle detach() { return std::exchange(handle_, {}); }

 private:
  FunctionHandle handle_;
};

}  // namespace

bool standin::areHandlesEqual(FunctionHandle const& a, FunctionHandle const& b) {
  if (a.invoke == b.invoke && a.payload == b.payload) return true;
  function_handle_table const* table = tableOf(a);
  return table && table == tableOf(b) && table->isEqual(a.payload, b.payload);
}

void standin::setFunctionHandleCodec(FunctionHandleCodec codec) noexcept { installedCodec = codec; }

void qvFunctionHandleRegistration(function_handle_table const* table) {
  if (std::ranges::find(tables(), table) == tables().end()) tables().push_back(table);
}

qvArray* qvCreateFunctionHandle(qvFunctionHandleInvoker invoke, void* payload,
                                void (*addRef)(void*), void (*release)(void*)) {
  PayloadReference reference({invoke, payload, addRef, release});
  qvArray* array = qvCreateNumericMatrix_730(1, 1, kQvFunctionHandle);
  *qvGetData<FunctionHandle>(array) = reference.detach();
  return array;
}

qvFunctionHandleInvoker qvGetFunctionHandleInvoker(qvArray const* handle) noexcept {
  return handleIn(handle).invoke;
}

void* qvGetFunctionHandlePayload(qvArray const* handle) noexcept {
  return handleIn(handle).payload;
}

char const* qvGetFunctionHandleName(qvArray const* handle) {
  FunctionHandle const function = handleIn(handle);
  function_handle_table const* table = tableOf(function);
  char const* name = table ? table->getName(function.payload) : nullptr;
  return name ? name : "";
}

void qvInvokeFunctionHandle(qvArray const* handle, int nlhs, qvArray** plhs, int nrhs,
                            qvArray const* const* prhs) {
  FunctionHandle const function = handleIn(handle);
  if (!function.invoke) {
    qvErrMsgIdAndTxt("VELKOR:invalidFunctionHandle", "The value is no handle to a function.");
  }
  // The function may destroy the last handle to itself while it runs.
  if (function.addRef) function.addRef(function.payload);
  PayloadReference const running(function.addRef ? function : FunctionHandle{});
  try {
    function.invoke(function.payload, nlhs, plhs, nrhs, const_cast<qvArray**>(prhs));
  } catch (std::exception const& error) {
    recordLastError(error);
    throw;
  }
}

qvArray* qvFunctionHandleToSavedStruct(qvArray const* handle) {
  if (installedCodec.toSavedStruct) {
    if (qvArray* saved = installedCodec.toSavedStruct(handle)) return saved;
  }
  char const* const field = "function";
  ArrayPtr saved(qvCreateStructMatrix_730(1, 1, 1, &field));
  qvSetCell_730(saved.get(), 0, qvCreateString(qvGetFunctionHandleName(handle)));
  return saved.release();
}

qvArray* qvSavedStructToFunctionHandle(qvArray const* saved) {
  if (saved && installedCodec.fromSavedStruct) {
    if (qvArray* handle = installedCodec.fromSavedStruct(saved)) return handle;
  }
  return qvCreateNumericMatrix_730(1, 1, kQvFunctionHandle);
}
