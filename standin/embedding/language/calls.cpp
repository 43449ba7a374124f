/*
 * Hands Values to the dispatcher as raw array pointers and takes its outputs back as Values. Both
 * ways of calling open a Statement first, then gather the arguments, dispatch from the scope of
 * the executing function, and adopt the outputs before the Statement ends its contexts.
 */
#include <standin/embedding/language/calls.hpp>

namespace standin {
namespace {

void dispatchByName(std::string const& name, int nlhs, qvArray** plhs, int nrhs,
                    qvArray const** prhs) {
  Mdispatcher* const dispatcher = Mdispatcher::pDMain;
  if (!dispatcher) raiseError("standin:noHost", "Calling '" + name + "' needs a Host.");
  dispatcher
      ->lookup(dispatcher->GetCurrentlyExecutingFunctionProtectedScope(),
               dispatcher->set_sfuncname_to_funcidx(name.c_str()), nrhs, prhs)
      ->dispatch(nlhs, plhs, nrhs, prhs);
}

}  // namespace

// Up to eight pointers fit in few_; nine values make many_ nine long, and data_ points there
// instead. data_ relies on being declared after both.
ArgumentList::ArgumentList(std::span<Value const> values)
    : many_(values.size() > few_.size() ? values.size() : 0),
      data_(many_.empty() ? few_.data() : many_.data()),
      count_(static_cast<int>(values.size())) {
  std::transform(values.begin(), values.end(), data_, [](Value const& value) {
    if (!value.hasValue()) raiseError("standin:wrongValue", "An argument has no value.");
    return value.array();
  });
}

Value adoptOutput(qvArray* output) noexcept {
  Value value = Value::adopt(output);
  return output && output->get_class_id() == kQvNone ? Value() : std::move(value);
}

Value callByName(std::string const& name, std::span<Value const> arguments, int nargout) {
  return callForOne([&](auto... rest) { dispatchByName(name, rest...); }, arguments, nargout);
}

Values callByNameForMany(std::string const& name, std::span<Value const> arguments, int nargout) {
  Statement const statement;
  ArgumentList const list(arguments);
  // With nargout 0 there is still one slot, since plhs[0] may be set even then.
  std::vector<qvArray*> outputs(std::max(nargout, 1));
  Values results(outputs.size());
  dispatchByName(name, nargout, outputs.data(), list.count(), list.data());
  std::transform(outputs.begin(), outputs.end(), results.begin(), adoptOutput);
  return results;
}

}  // namespace standin
