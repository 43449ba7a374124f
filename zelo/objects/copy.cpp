// The operations that set all properties of an object.
//
// A value object holds its values by value, so a copy of one copies the value objects that its
// properties hold, and each of those copies its own: a copy of a list of 100,000 links is 100,000
// copies. Made from inside each other, they would grow the native stack with the list. So one
// copy walks them all on a stack of frames of its own, one frame for each object being filled.
// The copy of a stored value that holds value objects makes new objects for it that are not filled
// yet, and puts off their filling: the walk fills each of them, and what they hold in turn, and
// only then stores the value and goes on to the next property of the object that holds it. So
// objects are filled and stored, and what the properties held let go, in the order of the
// recursion; only the objects themselves are made a little earlier, which nothing can see.

#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/classes/property_initializers.hpp>
#include <zelo/core/context_guard.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/scope.hpp>
#include <zelo/core/tolerate.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {
namespace {

/// The copy of a stored value, which holds value objects that are not filled yet, and the property
/// that is to take it once they are. Released unless it is stored.
class PendingStore {
 public:
  PendingStore(PropertyMember property, ZELValue copy)
      : property_(std::move(property)), type_(property_.generic->getDataType()), copy_(copy) {}
  PendingStore(PendingStore&& other) noexcept
      : property_(std::move(other.property_)),
        type_(std::move(other.type_)),
        copy_(std::exchange(other.copy_, std::nullopt)) {}
  PendingStore& operator=(PendingStore&& other) noexcept {
    std::swap(property_, other.property_);
    std::swap(type_, other.type_);
    std::swap(copy_, other.copy_);
    return *this;
  }
  ~PendingStore() {
    if (!copy_) return;
    try {
      LanguageCallGuard const guard;
      type_->destroyInternal(*copy_);
    } catch (std::exception const&) {
      // A release never raises.
    }
  }

  /// A property that has gone since only releases the copy.
  void storeIn(ZELInterfaceI& target) {
    ZELValue const copy = *std::exchange(copy_, std::nullopt);
    property_.isAlive() ? property_.generic->storeCopy(&target, copy)
                        : type_->destroyInternal(copy);
  }

 private:
  PropertyMember property_;
  ZELDataTypePtr type_;  // Outlives the property, which a class that is cleared takes with it.
  std::optional<ZELValue> copy_;
};

/// An object being filled as a copy of `source`, and how far it has come.
struct CopyFrame {
  CopyFrame(ZELInterfacePtr target, ZELInterfacePtr source)
      : target(std::move(target)), source(std::move(source)) {}

  ZELInterfacePtr target;
  ZELInterfacePtr source;
  ZELClassI::HierarchyPlace place;
  bool started = false;
  std::optional<PendingStore> pending;
};

/// The frames of every walk under way, the innermost walk's last. One stack for all of them, which
/// keeps its room from one copy to the next.
std::vector<CopyFrame> frames;
/// Set while a walk makes the copy of a stored value that a property is to hold: a value object
/// copied then gets its frame on the stack, above that of the object being filled, instead of being
/// filled at once. Only the type's conversion runs meanwhile, no code of a class's or a user's.
bool puttingOff = false;

// Frames leave the stack before they go: the release of what they hold can run code, and that
// code can copy.

/// Takes the frames from `first` on off the stack, after an error.
std::vector<CopyFrame> takeFrames(std::size_t first) {
  std::vector<CopyFrame> taken(std::make_move_iterator(frames.begin() + first),
                               std::make_move_iterator(frames.end()));
  frames.erase(frames.begin() + first, frames.end());
  return taken;
}

CopyFrame popFrame() {
  CopyFrame top = std::move(frames.back());
  frames.pop_back();
  return top;
}

/// A property that refuses a value keeps the one that it has, and does not stop the others.
void copyNativeProperty(PropertyMember const& property, ZELInterface* source,
                        ZELInterfaceI& target) {
  tolerateErrors([&] {
    PropertyLoan const loan(source, property.object);
    tolerateErrors([&] { target.setPropertyValueUnchecked(property.object, loan.value()); });
  });
}

/// Copies one property into the object of the frame at `index`, the top one. The value objects
/// that a stored value's copy makes get frames above it, and the copy waits for them: the store
/// lets go of what the property held, which can run any code, and that code may read the property.
/// Only the conversion runs while they are empty. The frames are turned round, so that the first of
/// them is filled first, as the recursion would.
void copyProperty(std::size_t index, PropertyMember const& property) {
  ZELInterface* const source = frames[index].source;
  ZELInterfaceI& target = *asObject(frames[index].target);
  if (!property.info->isCopyAllowed() || property.info->isDependent()) return;
  ZELGenericPropI* const generic = property.generic;
  if (!generic) return copyNativeProperty(property, source, target);

  ZELValue const stored = generic->getStoredValue(source);  // May load the type's class.
  ZELValue copy;
  {
    ScopedValue const putOff(puttingOff, true);
    copy = generic->copyForStore(stored);
  }
  if (frames.size() == index + 1) return generic->storeCopy(&target, copy);
  frames[index].pending.emplace(property, copy);
  std::reverse(frames.begin() + static_cast<std::ptrdiff_t>(index) + 1, frames.end());
}

/// One step of the frame at `index`, the top one: the native data of its object when it starts,
/// the store that waited for the frames above, or one property. False when the object is filled.
bool stepFrame(std::size_t index) {
  CopyFrame& frame = frames[index];
  ZELInterfaceI& target = *asObject(frame.target);
  if (frame.pending) {
    PendingStore pending = *std::exchange(frame.pending, std::nullopt);
    pending.storeIn(target);
    return true;
  }
  ZELClass* const cls = target.getClass();
  if (!cls) return false;
  if (!std::exchange(frame.started, true)) {
    if (!target.isInstanceDataCreated()) cls->addInstance(frame.target);
    return true;
  }
  PropertyMember const* const property =
      toClassObject(cls)->nextHierarchyMember(&MemberLists::propertyList, frame.place);
  if (!property) return false;
  copyProperty(index, *property);
  return true;
}

/// Fills `target` as a copy of `source`, and every copy that that makes.
void fillCopy(ZELInterfacePtr target, ZELInterfacePtr source) {
  std::size_t const bottom = frames.size();
  // An error ends the walk, and leaves the copies as far as they came; their holders let them go.
  ScopeExit dropFrames([&] { takeFrames(bottom); });
  frames.emplace_back(std::move(target), std::move(source));
  while (frames.size() > bottom) {
    if (stepFrame(frames.size() - 1)) continue;
    asObject(popFrame().target)->markConstructed();
  }
  dropFrames.dismiss();
}

class ResetVisitor final : public ZELVisitor<ZELInterface*> {
 public:
  explicit ResetVisitor(ZELInterfaceI& object) : object_(object) {}

  bool visit(ZELInterface* property) override {
    ZELPropInfo* const info = zeliToProp(property);
    if (!info || !info->isResetAllowed()) return true;
    tolerateErrors([&] { object_.setPropertyValueUnchecked(property, info->getFactoryDefault()); });
    return true;
  }

 private:
  ZELInterfaceI& object_;
};

}  // namespace

ZELInterfacePtr ZELInterfaceI::createCopy() {
  if (!class_) return nullptr;
  ZELInterfacePtr copy = class_->createInstance();
  if (!copy) return copy;
  if (puttingOff) {
    frames.emplace_back(copy, this);
  } else {
    fillCopy(copy, this);
  }
  return copy;
}

void ZELInterfaceI::copyFrom(ZELInterfacePtr const& source) {
  if (class_) fillCopy(this, source);
}

void ZELInterfaceI::reset() {
  if (!class_) return;
  ZELInterfacePtr const self(this);
  ResetVisitor visitor(*this);
  class_->visitProperties(&visitor);
}

void ZELInterfaceI::initProperties() { initInstanceProperties(*this); }

}  // namespace zelo
