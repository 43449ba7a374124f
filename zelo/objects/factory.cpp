// An object's layout is put together from three choices: its links, one or several words of
// native data, and whether it is a handle or a value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/upcalls.hpp>
#include <zelo/objects/links.hpp>

namespace zelo {
namespace {

/// Whether an ancestor of `cls` is called so. Out of line: the usual question names the class
/// itself.
[[gnu::noinline, gnu::cold]] bool isAncestorName(ZELClassI const& cls, ZELNameID const& className) {
  return cls.ancestry().find(className) != nullptr;
}

/// One word of data, the object's own class's, which its ancestors without data of their own share.
template <class Links>
class ZELInterfaceSingleData : public Links {
 public:
  explicit ZELInterfaceSingleData(ZELClass* cls) : Links(cls) {}

  static std::size_t trailingBytes(ZELClass*) { return 0; }
  /// The one class with data may keep them in the object's own allocation.
  static std::size_t inlineBytes(ZELClass* cls) { return toClassObject(cls)->inlineDataBytes(); }

  void* getInstanceData(ZELNameID const& className) const final {
    return isOf(className) ? data_ : nullptr;
  }
  void setInstanceData(ZELNameID const& className, void* data) final {
    if (isOf(className)) data_ = data;
  }
  void** getInstanceDataAddress(ZELNameID const& className) final {
    return isOf(className) ? &data_ : nullptr;
  }
  std::span<void*> instanceDataWords() final { return {&data_, 1}; }

 private:
  /// Whether the word is the data of that class. Native code can put an object where one of
  /// another class belongs, whose reader would take the word for its own kind of data; the object's
  /// own class is the first name asked. An object that has left its class is of none, as with
  /// several words.
  bool isOf(ZELNameID const& className) const {
    ZELClass* const cls = this->getClass();
    // The class's own name lies in the first line of the class object, which every object of the
    // class shares; an ancestor's is looked up out of line.
    return cls && (className == toClassObject(cls)->client()->getClassName() ||
                   isAncestorName(*toClassObject(cls), className));
  }

  void* data_ = nullptr;
};

/// One word for each class of the hierarchy that has data of its own. They follow the object.
template <class Links>
class ZELInterfaceMultiData : public Links {
 public:
  explicit ZELInterfaceMultiData(ZELClass* cls) : Links(cls), wordCount_(countWords(cls)) {}

  static std::size_t trailingBytes(ZELClass* cls) { return countWords(cls) * sizeof(void*); }
  static std::size_t inlineBytes(ZELClass*) { return 0; }

  void* getInstanceData(ZELNameID const& className) const final {
    auto const [word, offset] = locate(className);
    return word && *word ? static_cast<char*>(*word) + offset : nullptr;
  }
  void setInstanceData(ZELNameID const& className, void* data) final {
    if (void** const word = locate(className).word) *word = data;
  }
  void** getInstanceDataAddress(ZELNameID const& className) final {
    auto const [word, offset] = locate(className);
    return offset == 0 ? word : nullptr;
  }
  std::span<void*> instanceDataWords() final { return {words(), wordCount_}; }

 private:
  struct Place {
    void** word = nullptr;
    std::ptrdiff_t offset = 0;  ///< Of the class's part in the block that the word points to.
  };

  static std::size_t countWords(ZELClass* cls) {
    return toClassObject(cls)->ancestry().instanceDataClasses().size();
  }

  Place locate(ZELNameID const& className) const {
    if (!this->getClass()) return {};
    AncestorInfo const info = toClassObject(this->getClass())->findAncestorInfo(className);
    // The index of a class that is no ancestor is negative, and fails this test too.
    if (static_cast<std::size_t>(info.blockIndex) >= wordCount_) return {};
    return {words() + info.blockIndex, info.blockOffset};
  }

  void** words() const {
    return reinterpret_cast<void**>(const_cast<ZELInterfaceMultiData*>(this) + 1);
  }

  std::size_t wordCount_;
};

/// The form of a layout for value classes.
template <class Layout>
class ZELInterfaceIV final : public Layout {
 public:
  using Layout::Layout;

  bool isHandle() const override { return this->handleFlag(); }
  void setHandle(bool handle) override { this->setHandleFlag(handle); }
};

/// Whatever follows the layout is zeroed with it: the data words, then the class's data block.
template <class Object>
ZELInterface* createWith(ZELClass* cls, std::size_t inlineBytes) {
  std::size_t const size = sizeof(Object) + Object::trailingBytes(cls);
  VarnPtr<void> block(allocateZeroed(size + inlineBytes));
  Object* const object = new (block.get()) Object(cls);
  std::byte* const start = static_cast<std::byte*>(block.release());
  if (inlineBytes != 0)
    object->placeInlineBlock(start + size, static_cast<std::uint16_t>(inlineBytes));
  return object;
}

template <class Object>
ZELInterface* create(ZELClass* cls) {
  return createWith<Object>(cls, Object::inlineBytes(cls));
}

struct Factories {
  InstanceFactory handle;
  InstanceFactory value;
};

template <class Layout>
constexpr Factories factoriesOf() {
  static_assert(sizeof(ZELInterfaceIV<Layout>) == sizeof(Layout), "Data words follow the layout.");
  return {create<Layout>, create<ZELInterfaceIV<Layout>>};
}

/// In the order of ZELConnectivity.
template <template <class> class Data, class Leaf>
constexpr std::array kFactories = {factoriesOf<Data<ZELInterfaceI>>(),
                                   factoriesOf<Data<ZELInterfaceIL>>(), factoriesOf<Data<Leaf>>(),
                                   factoriesOf<Data<ZELInterfaceIT>>(),
                                   factoriesOf<Data<ZELInterfaceIC>>()};

}  // namespace

InstanceFactory selectInstanceFactory(ZELConnectivity connectivity, std::size_t dataClassCount,
                                      bool isHandle) {
  // With several data words there is no leaf layout: a leaf gets the links of a tree node.
  auto const& table = dataClassCount == 1 ? kFactories<ZELInterfaceSingleData, ZELInterfaceITL>
                                          : kFactories<ZELInterfaceMultiData, ZELInterfaceIT>;
  auto const row = static_cast<std::size_t>(connectivity);
  if (row >= table.size()) return nullptr;
  return isHandle ? table[row].handle : table[row].value;
}

ZELInterface* createSingleDataTreeNode(ZELClass* cls) {
  return createWith<ZELInterfaceSingleData<ZELInterfaceIT>>(cls, 0);
}

}  // namespace zelo
