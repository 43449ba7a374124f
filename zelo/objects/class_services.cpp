// What the class model asks of objects, which it knows only through ZELInterface.

#include <zelo/classes/upcalls.hpp>
#include <zelo/objects/lifetime/remembered_groups.hpp>
#include <zelo/objects/object.hpp>

namespace zelo {

void markInstanceDataCreated(ZELInterface& object) { asObject(&object)->markInstanceDataCreated(); }

void* inlineInstanceBlock(ZELInterface& object, std::size_t size) {
  return asObject(&object)->inlineBlock(size);
}

std::size_t inlineInstanceBlockSize(ZELInterface const& object, void const* block) {
  return static_cast<ZELInterfaceI const&>(object).inlineBlockSizeAt(block);
}

std::span<void*> instanceDataWords(ZELInterface& object) {
  return asObject(&object)->instanceDataWords();
}

void markConstructed(ZELInterface& object) { asObject(&object)->markConstructed(); }

bool hasListeners(ZELInterface const& object) {
  return static_cast<ZELInterfaceI const&>(object).hasListeners();
}

bool hasSingleReference(ZELInterface const& object) {
  return static_cast<ZELInterfaceI const&>(object).isLastReference();
}

bool hasExternalReferences(ZELInterface const& object) {
  return static_cast<ZELInterfaceI const&>(object).hasExternalReferences();
}

void setPropertyValueUnchecked(ZELInterface& object, ZELInterfacePtr const& property,
                               ZELValue value) {
  asObject(&object)->setPropertyValueUnchecked(property, value);
}

void noteStoredValueChange(ZELInterface& object) noexcept { asObject(&object)->noteChange(); }

void forgetRememberedGroups() noexcept { RememberedGroups::instance().forget(); }

}  // namespace zelo
