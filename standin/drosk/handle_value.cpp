#include <algorithm>
#include <utility>
#include <vector>

#include <standin/drosk/handle_value.hpp>

namespace standin {
namespace {

class AnonymousFunction final : public Mfh_VELKOR_fn {
 public:
  AnonymousFunction(Mfh_VELKOR_fn& scope, Code code)
      : Mfh_VELKOR_fn(scope.get_dispatcher(), scope.get_module(), &scope, nullptr,
                      scope.get_dispatcher()->set_sfuncname_to_funcidx("@anonymous"),
                      scope.get_typeidx(), -1, false, false, false, 0),
        code_(std::move(code)) {}

  /// It needs nothing of its file, which may be gone.
  void prepareCall() override {}

  void dispatchCall(int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) override {
    code_(nlhs, plhs, nrhs, prhs);
  }

 private:
  Code code_;
};

struct Payload {
  std::size_t references = 1;
  /// The main function of the file that made the handle, which lives as long as the dispatcher.
  Mfh_VELKOR_fn* scope = nullptr;
  int funcidx = 0;
  std::unique_ptr<AnonymousFunction> anonymous;
  std::vector<ArrayPtr> captured;

  Mfunction_handle* target(int nrhs, qvArray const* const* prhs) const {
    return anonymous ? anonymous.get()
                     : scope->get_dispatcher()->lookup(scope, funcidx, nrhs, prhs);
  }
};

Payload& payloadOf(void* payload) { return *static_cast<Payload*>(payload); }

void addReference(void* payload) { ++payloadOf(payload).references; }

void release(void* payload) {
  if (--payloadOf(payload).references == 0) delete &payloadOf(payload);
}

bool isEqual(void* a, void* b) {
  Payload const& x = payloadOf(a);
  Payload const& y = payloadOf(b);
  return x.funcidx == y.funcidx && x.anonymous == y.anonymous &&
         std::equal(x.captured.begin(), x.captured.end(), y.captured.begin(), y.captured.end(),
                    [](ArrayPtr const& p, ArrayPtr const& q) {
                      return qvAreMatricesEqualNanOptional(p.get(), q.get(), true);
                    });
}

char const* nameOf(void* payload) {
  return payloadOf(payload).scope->get_dispatcher()->get_hfuncname(payloadOf(payload).funcidx);
}

constexpr function_handle_table kTable{addReference, release, isEqual, nameOf, [] { return 0; }};

void invoke(void* opaque, int nlhs, qvArray** plhs, int nrhs, qvArray** prhs) {
  // The function may destroy the last handle to itself.
  addReference(opaque);
  std::unique_ptr<void, decltype(&release)> const hold(opaque, release);
  Payload const& payload = payloadOf(opaque);

  std::vector<qvArray*> all;
  if (!payload.captured.empty()) {
    for (ArrayPtr const& value : payload.captured) all.push_back(value.get());
    all.insert(all.end(), prhs, prhs + nrhs);
    nrhs = static_cast<int>(all.size());
    prhs = all.data();
  }
  payload.target(nrhs, prhs)->dispatch(nlhs, plhs, nrhs, prhs);
}

std::unique_ptr<Payload> makePayload(Mdispatcher& dispatcher) {
  Mfh_VELKOR_fn const* const running = dispatcher.GetCurrentlyExecutingFunctionProtectedScope();
  auto payload = std::make_unique<Payload>();
  payload->scope =
      running ? running->get_module()->get_FunctionHandle() : dispatcher.get_top_level_function();
  return payload;
}

qvArray* makeHandle(std::unique_ptr<Payload> payload) {
  [[maybe_unused]] static bool const registered = (qvFunctionHandleRegistration(&kTable), true);
  return qvCreateFunctionHandle(invoke, payload.release(), addReference, release);
}

Payload const* ownPayload(qvArray const* handle) {
  bool const own = qvGetFunctionHandleInvoker(handle) == invoke;
  return own ? &payloadOf(qvGetFunctionHandlePayload(handle)) : nullptr;
}

constexpr char const* kSavedFields[] = {"function", "captured"};

qvArray* toSavedStruct(qvArray const* handle) {
  Payload const* const payload = ownPayload(handle);
  if (!payload || payload->anonymous) return nullptr;
  ArrayPtr saved(qvCreateStructMatrix_730(1, 1, 2, kSavedFields));
  qvSetFieldByNumber_730(saved.get(), 0, 0, qvCreateString(qvGetFunctionHandleName(handle)));
  qvArray* const captured = qvCreateCellMatrix_730(1, payload->captured.size());
  qvSetFieldByNumber_730(saved.get(), 0, 1, captured);
  for (std::size_t i = 0; i < payload->captured.size(); ++i) {
    qvSetCopyInCell(captured, i, payload->captured[i].get());
  }
  return saved.release();
}

qvArray* fromSavedStruct(qvArray const* saved) {
  if (!saved || !Mdispatcher::pDMain) return nullptr;
  qvArray const* const name = qvGetField_730(saved, 0, kSavedFields[0]);
  qvArray const* const captured = qvGetField_730(saved, 0, kSavedFields[1]);
  if (!name || !qvIsChar(name) || !captured || !qvIsCell(captured)) return nullptr;
  return makeNamedHandle(*Mdispatcher::pDMain, qvArrayToStdString(name).c_str(),
                         {qvGetData<qvArray const*>(captured), qvGetNumberOfElements(captured)});
}

}  // namespace

qvArray* makeAnonymousHandle(Mdispatcher& dispatcher, Code code) {
  auto payload = makePayload(dispatcher);
  payload->anonymous = std::make_unique<AnonymousFunction>(*payload->scope, std::move(code));
  payload->funcidx = payload->anonymous->get_funcidx();
  return makeHandle(std::move(payload));
}

qvArray* makeNamedHandle(Mdispatcher& dispatcher, char const* name,
                         std::span<qvArray const* const> captured) {
  auto payload = makePayload(dispatcher);
  payload->funcidx = dispatcher.set_sfuncname_to_funcidx(name);
  for (qvArray const* value : captured) {
    ArrayPtr copy(value ? qvCreateSharedDataCopy(value) : qvCreateDoubleMatrix_730(0, 0));
    qvSetArrayScope(copy.get(), kQvPersistent);
    payload->captured.push_back(std::move(copy));
  }
  return makeHandle(std::move(payload));
}

FunctionHandleCodec namedHandleCodec() { return {toSavedStruct, fromSavedStruct}; }

}  // namespace standin

bool droIsVELKORFunctionHandle(qvArray const* handle) {
  return standin::ownPayload(handle) != nullptr;
}

Mfh_VELKOR_fn* droGetVELKORFunctionFromHandle(qvArray const* handle, int nrhs,
                                              qvArray const* const* prhs) {
  standin::Payload const* const payload = standin::ownPayload(handle);
  return payload ? payload->target(nrhs, prhs)->as_velkor_fn() : nullptr;
}

void* droGetFunctionHandleWSObj(qvArray const*) {
  return nullptr;  // What a handle captures lies in plain arrays, not in an object.
}
