// The properties of a meta-object hold nothing themselves. Each is an accessor that takes the
// entity behind the object (a class, a package or a member's info) and calls one of its operations.
//
// An attribute can be written only if the entity has a generic info, the one kind with setters,
// and only until its class is finalised. That is how the attributes in a class-definition file get
// to their infos. Any other write raises VELKOR:class:SetProhibited.

#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

#include <zelo/builtin/handle/record_properties.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/core/builtin_infos.hpp>
#include <zelo/core/class.hpp>
#include <zelo/core/messages.hpp>

namespace zelo {

inline constexpr std::uint32_t kShownFlags = ZELPropT::kUsualFlags;
inline constexpr std::uint32_t kHiddenFlags =
    kShownFlags & ~(ZELPropT::kVisible | ZELPropT::kInspectAllowed);
inline constexpr std::uint32_t kDeprecatedFlags =
    (kShownFlags & ~ZELPropT::kVisible) | ZELPropT::kDependent;
/// For the link from a class or member to what contains it.
inline constexpr std::uint32_t kContainerFlags =
    (kShownFlags & ~ZELPropT::kCopyAllowed) | ZELPropT::kDependent;

/// Adds to `metaClass` a new `Accessor`, made from the class's name and `args`.
template <class Accessor, class... Args>
void addAccessor(ZELClass& metaClass, Args&&... args) {
  metaClass.addProperty(new Accessor(metaClass.getName(), std::forward<Args>(args)...));
}

/// A new column cell with a 1-by-1 array of each of `objects`. A null object leaves its cell empty.
qvArray* createObjectColumn(std::vector<ZELInterfacePtr> const& objects);

/// A new 1-by-1 array of the meta.package object of `package`; null for null.
qvArray* createPackageArray(ZELPackage* package);

/// Whether `package`, which may be null, is `meta`: the one whose hidden parts are not listed.
bool isMetaPackage(ZELPackage const* package);

class MetaAccessor : public BuiltinPropInfo {
 public:
  using BuiltinPropInfo::BuiltinPropInfo;

  /// A read may make arrays of objects, but the meta-object holds none of them.
  bool canContainInterfaces() const override { return false; }

 protected:
  /// Raises VELKOR:class:InvalidHandle if `object` stands for nothing.
  template <class Entity>
  Entity& entityOf(ZELInterface const* object) const {
    void* const entity = object ? object->getInstanceData(getDefiningClass()) : nullptr;
    if (!entity) raiseInvalidHandle();
    return *static_cast<Entity*>(entity);
  }

  /// The info whose setters change the entity, if it may be changed.
  template <class Entity, class GenericInfo>
  GenericInfo& writableInfoOf(ZELInterface* object) const {
    GenericInfo* info = nullptr;
    if constexpr (std::is_same_v<Entity, ZELClass>) {
      info = dynamic_cast<GenericInfo*>(entityOf<ZELClass>(object).getClassInfo());
    } else {
      info = dynamic_cast<GenericInfo*>(&entityOf<Entity>(object));
    }
    if (!info || !isMetaObjectModifiable(object)) {
      raiseMetaPropertySetProhibited(getName(), getDefiningClass());
    }
    return *info;
  }
};

// ---- Attributes: the value stays the entity's own ----

/// The name of a member.
template <class Info>
class ZELPropGenericGetOnly final : public MetaAccessor {
 public:
  explicit ZELPropGenericGetOnly(ZELNameID const& metaClass)
      : MetaAccessor(metaClass,
                     {.name = "Name", .type = "string", .setAccess = MemberAccess::Private}) {}

  ZELValue getValue(ZELInterface* object) override { return entityOf<Info>(object).getName(); }
  void releaseValue(ZELInterface*, ZELValue) override {}
};

/// The data type of an attribute whose getter answers `T`.
template <class T>
inline constexpr char const* kAttributeType = nullptr;
template <>
inline constexpr char const* kAttributeType<bool> = "logical scalar";
template <>
inline constexpr char const* kAttributeType<char const*> = "string";
template <>
inline constexpr char const* kAttributeType<MemberAccess> = "MemberAccess";
template <>
inline constexpr char const* kAttributeType<qvArray*> = "function_handle";

template <class Info, class GenericInfo, class T>
class ZELPropGeneric : public MetaAccessor {
 public:
  using Getter = std::function<T(Info&)>;
  using Setter = std::function<void(GenericInfo&, T)>;

  ZELPropGeneric(ZELNameID const& metaClass, char const* name, Getter getter, Setter setter,
                 std::uint32_t flags = kShownFlags)
      : MetaAccessor(metaClass, {.name = name, .type = kAttributeType<T>, .flags = flags}),
        getter_(std::move(getter)),
        setter_(std::move(setter)) {}

  ZELValue getValue(ZELInterface* object) override { return getter_(entityOf<Info>(object)); }
  void setValue(ZELInterface* object, ZELValue value) override {
    setter_(writableInfoOf<Info, GenericInfo>(object), value.as<T>());
  }
  void releaseValue(ZELInterface*, ZELValue) override {}

 private:
  Getter getter_;
  Setter setter_;
};

/// `Hidden`, which the infos of members know by its opposite.
template <class Info, class GenericInfo>
class ZELPropGenericReverse final : public ZELPropGeneric<Info, GenericInfo, bool> {
 public:
  explicit ZELPropGenericReverse(ZELNameID const& metaClass)
      : ZELPropGeneric<Info, GenericInfo, bool>(
            metaClass, "Hidden", [](Info& info) { return !info.isVisible(); },
            [](GenericInfo& info, bool hidden) { info.setVisible(!hidden); }) {}
};

/// An attribute that only the generic info has. For any other it reads as no value.
template <class Info, class GenericInfo, class T>
class ZELPropGenericGetSet final : public ZELPropGeneric<Info, GenericInfo, T> {
  using Base = ZELPropGeneric<Info, GenericInfo, T>;

 public:
  ZELPropGenericGetSet(ZELNameID const& metaClass, char const* name, T (GenericInfo::*getter)(),
                       typename Base::Setter setter)
      : Base(
            metaClass, name,
            [getter](Info& info) {
              auto* const generic = dynamic_cast<GenericInfo*>(&info);
              return generic ? (generic->*getter)() : T();
            },
            std::move(setter)) {}
};

struct Deprecation {
  char const* id;
  Message warning;  ///< Takes the name of the member's class.
};

/// A hidden flag that warns when it is written for a member of a class, even if it then refuses.
template <class Info, class GenericInfo>
class ZELPropGenericDeprecated final : public ZELPropGeneric<Info, GenericInfo, bool> {
  using Base = ZELPropGeneric<Info, GenericInfo, bool>;

 public:
  ZELPropGenericDeprecated(ZELNameID const& metaClass, char const* name,
                           typename Base::Getter getter, typename Base::Setter setter,
                           Deprecation deprecation)
      : Base(metaClass, name, std::move(getter), std::move(setter), kDeprecatedFlags),
        deprecation_(deprecation) {}

  void setValue(ZELInterface* object, ZELValue value) override {
    warnDeprecated(object);
    Base::setValue(object, value);
  }

 private:
  void warnDeprecated(ZELInterface const* member) const {
    if (ZELClass const* const cls = zeliClassOfMember(member)) {
      issueMessageWarning(deprecation_.id, deprecation_.warning, cls->getName());
    }
  }

  Deprecation deprecation_;
};

/// Adds `Description` and `DetailedDescription`.
template <class Info, class GenericInfo>
void addDescriptionProperties(ZELClass& metaClass) {
  using Text = ZELPropGeneric<Info, GenericInfo, char const*>;
  addAccessor<Text>(metaClass, "Description", &Info::getDescription, &GenericInfo::setDescription);
  addAccessor<Text>(metaClass, "DetailedDescription", &Info::getDetailedDescription,
                    &GenericInfo::setDetailedDescription);
}

// ---- Arrays that each read makes anew ----

/// The public can only read it. A write by the meta-class itself is ignored.
class ComputedArrayAccessor : public MetaAccessor {
 public:
  ComputedArrayAccessor(ZELNameID const& metaClass, char const* name, char const* type = "any",
                        std::uint32_t flags = kShownFlags, char const* description = nullptr)
      : MetaAccessor(metaClass, {.name = name,
                                 .type = type,
                                 .description = description,
                                 .setAccess = MemberAccess::Private,
                                 .flags = flags}) {}

  void setValue(ZELInterface*, ZELValue) override {}
  void releaseValue(ZELInterface*, ZELValue value) override {
    qvDestroyArray(value.as<qvArray*>());
  }
};

/// A column cell of meta-objects, which refuses every write.
template <class Entity>
class ZELPropReadOnlyTempArray : public ComputedArrayAccessor {
 public:
  using Getter = std::function<ZELIterator(Entity&)>;

  ZELPropReadOnlyTempArray(ZELNameID const& metaClass, char const* name, Getter getter)
      : ComputedArrayAccessor(metaClass, name), getter_(std::move(getter)) {}

  ZELValue getValue(ZELInterface* object) override {
    std::vector<ZELInterfacePtr> members = collect(getter_(entityOf<Entity>(object)));
    std::erase_if(members, [&](ZELInterfacePtr const& member) {
      return !member || member->isDestroyed() || !isListed(entityOf<Entity>(object), *member);
    });
    return createObjectColumn(members);
  }

  void setValue(ZELInterface*, ZELValue) override {
    raiseMetaPropertySetProhibited(getName(), getDefiningClass());
  }

 private:
  virtual bool isListed(Entity& /*owner*/, ZELInterface const& /*member*/) const { return true; }

  Getter getter_;
};

/// `DefiningClass`; no value for a member of no class.
class ClassMemberContainerPI final : public ComputedArrayAccessor {
 public:
  explicit ClassMemberContainerPI(ZELNameID const& metaClass)
      : ComputedArrayAccessor(metaClass, "DefiningClass", "meta.class", kContainerFlags) {}

  ZELValue getValue(ZELInterface* object) override;
};

/// `ContainingPackage`, by the operation of `Entity` that gives it; no value if there is none.
template <class Entity, auto getPackage>
class ContainingPackageAccessor final : public ComputedArrayAccessor {
 public:
  explicit ContainingPackageAccessor(ZELNameID const& metaClass)
      : ComputedArrayAccessor(metaClass, "ContainingPackage", "meta.package", kContainerFlags) {}

  ZELValue getValue(ZELInterface* object) override {
    return createPackageArray(std::invoke(getPackage, entityOf<Entity>(object)));
  }
};

}  // namespace zelo
