// The generic infos of enumeration members, events and methods: plain holders of attributes. The
// infos of class-definition files derive from them.

#pragma once

#include <memory>
#include <utility>

#include <zelo/classes/generic/described.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/generic.hpp>

namespace zelo {

class ZELGenericEnumI : public Described<ZELGenericEnum> {
 public:
  explicit ZELGenericEnumI(ZELString name) : Described(std::move(name)) {}

  qvArray* getValue() override { return value_.get(); }
  /// The value as it stands, which an info that computes its value has not computed yet.
  qvArray* storedValue() const { return value_.get(); }
  bool isDestructible() const override { return true; }
  /// Null removes the value.
  void setValue(qvArray const* value) override { value_ = QvArrayHolder::sharedCopyOf(value); }

  /// For infos that compute their value; see ZELGenericClassI::releaseMemberValues.
  virtual void releaseValues() {}
  virtual void resetValue() {}

 private:
  QvArrayHolder value_;
};

class ZELGenericEventI : public Described<ZELGenericEvent> {
 public:
  ZELGenericEventI(ZELString name, ZELNameID eventDataClassID)
      : Described(std::move(name)), eventDataClassID_(std::move(eventDataClassID)) {}

  bool isVisible() const override { return visible_; }
  ZELNameID getEventDataClassID() const override { return eventDataClassID_; }
  MemberAccess getNotifyAccess() const override { return notifyAccess_; }
  MemberAccess getListenAccess() const override { return listenAccess_; }
  bool isDestructible() const override { return true; }

  void setVisible(bool visible) override { visible_ = visible; }
  void setNotifyAccess(MemberAccess access) override { notifyAccess_ = access; }
  void setListenAccess(MemberAccess access) override { listenAccess_ = access; }

 private:
  bool visible_ = true;
  MemberAccess notifyAccess_ = MemberAccess::Public;
  MemberAccess listenAccess_ = MemberAccess::Public;
  ZELNameID eventDataClassID_;
};

class ZELGenericMethodI : public Described<ZELGenericMethod> {
 public:
  /// An info that overrides invoke needs no `implementation`.
  explicit ZELGenericMethodI(ZELString name,
                             std::unique_ptr<ZELMethodSignature> signature = nullptr,
                             std::unique_ptr<ZELMethodImpl> implementation = nullptr)
      : Described(std::move(name)),
        signature_(std::move(signature)),
        implementation_(std::move(implementation)) {}

  MemberAccess getMemberAccess() const override { return access_; }
  ZELMethodSignature const* getMethodSignature() const override { return signature_.get(); }
  /// Does nothing, and gives no output, if the method has no implementation.
  void invoke(ZELClient const* caller, int* nlhs, qvArray** plhs, int nrhs,
              qvArray const** prhs) override;
  bool isFirstArgDispatch() const override { return firstArgDispatch_; }
  bool isStatic() const override { return static_; }
  bool isAbstract() const override { return abstract_; }
  bool isSealed() const override { return sealed_; }
  bool isVisible() const override { return visible_; }

  void setMemberAccess(MemberAccess access) override { access_ = access; }
  void setFirstArgDispatch(bool firstArg) override { firstArgDispatch_ = firstArg; }
  void setStatic(bool isStatic) override { static_ = isStatic; }
  void setAbstract(bool abstract) override { abstract_ = abstract; }
  void setSealed(bool sealed) override { sealed_ = sealed; }
  void setVisible(bool visible) override { visible_ = visible; }
  /// Takes `signature` over. Handing back the one already held changes nothing.
  virtual void setMethodSignature(ZELMethodSignature* signature) {
    if (signature != signature_.get()) signature_.reset(signature);
  }

 private:
  std::unique_ptr<ZELMethodSignature> signature_;
  std::unique_ptr<ZELMethodImpl> implementation_;
  MemberAccess access_ = MemberAccess::Public;
  bool firstArgDispatch_ = false;
  bool static_ = false;
  bool abstract_ = false;
  bool sealed_ = false;
  bool visible_ = true;
};

}  // namespace zelo
