#pragma once

#include <utility>

#include <zelo/core/string.hpp>

namespace zelo {

/// Gives one of the generic interfaces its name and its two descriptions.
template <class Interface>
class Described : public Interface {
 public:
  char const* getName() const override { return name_; }
  char const* getDescription() const override { return description_; }
  char const* getDetailedDescription() const override { return detailedDescription_; }

  void setDescription(char const* text) override { description_ = text; }
  void setDetailedDescription(char const* text) override { detailedDescription_ = text; }

 protected:
  explicit Described(ZELString name) : name_(std::move(name)) {}

  void setName(ZELString name) { name_ = std::move(name); }

 private:
  ZELString name_;
  ZELString description_;
  ZELString detailedDescription_;
};

}  // namespace zelo
