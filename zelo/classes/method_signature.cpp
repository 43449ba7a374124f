#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <zelo/core/method_info.hpp>

namespace zelo {
namespace {

/// One side of a signature: the inputs or the outputs.
class ParameterList {
 public:
  int size() const { return static_cast<int>(parameters_.size()); }
  bool isVariable() const { return variable_; }
  void setVariable() { variable_ = true; }

  void add(ZELNameID const& type, ZELString name) {
    parameters_.push_back({type, std::move(name)});
  }

  void addNumbered(ZELNameID const& type, char const* prefix) {
    add(type, (prefix + std::to_string(size())).c_str());
  }

  /// The null name where there is no parameter.
  ZELNameID const& typeAt(int index) const {
    static auto const& none = *new ZELNameID;
    if (variable_) index = std::min(index, size() - 1);
    return index >= 0 && index < size() ? parameters_[static_cast<std::size_t>(index)].type : none;
  }

  Enumeration<ZELNameID> types() const { return column(&Parameter::type); }
  Enumeration<ZELString> names() const { return column(&Parameter::name); }

 private:
  struct Parameter {
    ZELNameID type;
    ZELString name;
  };

  template <class T>
  Enumeration<T> column(T Parameter::*field) const {
    std::vector<T> values;
    values.reserve(parameters_.size());
    for (Parameter const& parameter : parameters_) values.push_back(parameter.*field);
    return enumerate(std::move(values));
  }

  std::vector<Parameter> parameters_;
  bool variable_ = false;
};

class ZELMethodSignatureI final : public ZELMethodSignature {
 public:
  int getNumInputs() const override { return inputs_.size(); }
  int getMinNumInputs() const override { return getNumInputs() - optionalInputs_; }
  int getNumOptionalInputs() const override { return optionalInputs_; }
  int getNumOutputs() const override { return outputs_.size(); }
  Enumeration<ZELNameID> getInputTypes() const override { return inputs_.types(); }
  ZELNameID const& getInputType(int index) const override { return inputs_.typeAt(index); }
  Enumeration<ZELNameID> getOutputTypes() const override { return outputs_.types(); }
  ZELNameID const& getOutputType(int index) const override { return outputs_.typeAt(index); }
  Enumeration<ZELString> getInputNames() const override { return inputs_.names(); }
  Enumeration<ZELString> getOutputNames() const override { return outputs_.names(); }
  bool isVarargin() const override { return inputs_.isVariable(); }
  bool isVarargout() const override { return outputs_.isVariable(); }

  bool isEqual(ZELMethodSignature const* other) const override {
    if (!other || isVarargin() != other->isVarargin() || isVarargout() != other->isVarargout() ||
        getNumInputs() != other->getNumInputs() || getNumOutputs() != other->getNumOutputs()) {
      return false;
    }
    for (int i = 0; i < getNumInputs(); ++i) {
      if (getInputType(i) != other->getInputType(i)) return false;
    }
    for (int i = 0; i < getNumOutputs(); ++i) {
      if (getOutputType(i) != other->getOutputType(i)) return false;
    }
    return true;
  }

  void addInput(ZELNameID const& type) override { inputs_.addNumbered(type, "rhs"); }
  void addNamedInput(ZELNameID const& type, ZELString const& name) override {
    inputs_.add(type, name);
  }
  void addOutput(ZELNameID const& type) override { outputs_.addNumbered(type, "lhs"); }
  void addNamedOutput(ZELNameID const& type, ZELString const& name) override {
    outputs_.add(type, name);
  }
  void setVarargin() override { inputs_.setVariable(); }
  void setNumOptionalInputs(int count) override { optionalInputs_ = count; }
  void setVarargout() override { outputs_.setVariable(); }

 private:
  ParameterList inputs_;
  ParameterList outputs_;
  int optionalInputs_ = 0;
};

}  // namespace

ZELMethodSignature* ZELMethodSignature::createMethodSignature() { return new ZELMethodSignatureI; }

}  // namespace zelo
