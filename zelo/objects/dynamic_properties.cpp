/*
 * Gives a single object properties beyond those of its class, held in a table that the first
 * addition creates. A lookup asks the class first and then the table, and a name can be added only
 * while neither knows it. On adding, the property's info learns its owner as the last step; on
 * removal and at the object's end it must forget the owner before the property is let go.
 */
#include <algorithm>
#include <memory>
#include <utility>

#include <zelo/classes/class_object.hpp>
#include <zelo/classes/class_table.hpp>
#include <zelo/classes/generic/dynamic_prop.hpp>
#include <zelo/classes/meta_objects.hpp>
#include <zelo/core/errors.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/plain_event_data.hpp>
#include <zelo/objects/dynamic_properties.hpp>
#include <zelo/objects/object.hpp>
#include <zelo/objects/property_access.hpp>

namespace zelo {
namespace {

/// A snapshot that keeps its properties alive: whoever reads it may well remove them.
using DynPropsEnum = VectorEnum<ZELInterface*, ZELInterfacePtr>;

ZELIterator iterate(DynamicPropertyTable const& table) {
  std::vector<ZELInterface*> const properties = table.properties();
  return ZELIterator(new DynPropsEnum({properties.begin(), properties.end()}));
}

// An info of another kind has no owner to set and is passed over.
void setOwner(ZELPropInfo* info, ZELInterface* owner) {
  if (auto* const dynamic = dynamic_cast<ZELGenericDynamicPropI*>(info)) {
    dynamic->setOwningObject(owner);
  }
}

}  // namespace

ZELInterface* DynamicPropertyTable::find(ZELNameID const& name) const {
  auto const entry = entries_.find(name);
  return entry == entries_.end() ? nullptr : entry->second.property.get();
}

// A name already present would keep its old entry, since emplace does not replace;
// addDynamicProperty rules that out through getProperty.
void DynamicPropertyTable::add(ZELNameID const& name, ZELInterface* property) {
  entries_.emplace(name, Entry{{property, ZELReferenceType::Internal}, nextSerial_++});
}

ZELInterfacePtr DynamicPropertyTable::take(ZELNameID const& name) {
  auto node = entries_.extract(name);
  return node ? std::move(node.mapped().property) : nullptr;
}

// The map has no set order, so the serials restore it: after adding a, b and c (0, 1, 2), removing
// b and adding it again (3) gives a, c, b.
std::vector<ZELInterface*> DynamicPropertyTable::properties() const {
  std::vector<std::pair<std::uint64_t, ZELInterface*>> numbered;
  numbered.reserve(entries_.size());
  for (auto const& [name, entry] : entries_) numbered.emplace_back(entry.serial, entry.property);
  std::sort(numbered.begin(), numbered.end());

  std::vector<ZELInterface*> properties;
  properties.reserve(numbered.size());
  for (auto const& [serial, property] : numbered) properties.push_back(property);
  return properties;
}

ZELIterator ZELInterfaceI::getDynamicProperties() const {
  return dynamicProperties_ ? iterate(*dynamicProperties_) : ZELIterator();
}

ZELInterfacePtr ZELInterfaceI::getDynamicProperty(ZELNameID const& name) const {
  return dynamicProperties_ ? dynamicProperties_->find(name) : nullptr;
}

ZELInterfacePtr ZELInterfaceI::getProperty(ZELNameID const& name) const {
  if (class_) {
    if (ZELInterfacePtr property = class_->getProperty(name)) return property;
  }
  return getDynamicProperty(name);
}

void ZELInterfaceI::addDynamicProperty(ZELPropInfo* property) {
  noteChange();
  noteStateChange();
  ZELNameID const name(property->getName());
  // Both checks come before anything is made, so a refusal creates no table and leaves the info
  // with the caller.
  if (getProperty(name)) raisePropertyInUse(property->getName());
  if (!class_) raiseInvalidHandle();

  ZELInterfacePtr const metaObject =
      createTreeNodeObject(*lookupClassByName(metaDynamicPropertyClassID(), false));
  if (!dynamicProperties_) dynamicProperties_ = new DynamicPropertyTable;
  dynamicProperties_->add(name, metaObject);
  // Nothing can fail from here on, so the info is either wholly ours or still the caller's.
  metaObject->setInstanceData(metaDynamicPropertyClassID(), property);
  setOwner(property, this);
}

void ZELInterfaceI::removeDynamicProperty(ZELNameID const& name) {
  noteChange();
  noteStateChange();
  // Dropping the property or running a listener may release the last other reference to this
  // object, which is still needed for the event.
  ZELInterfacePtr const self(this);
  if (dynamicProperties_) {
    // An info that knows an owner asks it for the removal when it is deleted.
    ZELInterfacePtr const removed = dynamicProperties_->take(name);
    setOwner(zeliToProp(removed), nullptr);
  }
  if (!hasListeners()) return;
  ZELEventDataI data(knownName<"PropertyRemoved">(), this);
  fire(data);
}

void ZELInterfaceI::destroyDynamicProperties() {
  // Taken off the object first, so that lookups during the destruction find no table. The caller
  // must know that there is one.
  std::unique_ptr<DynamicPropertyTable> const table(std::exchange(dynamicProperties_, nullptr));
  // A property that survives, by its veto or by an error here, must not ask for a freed owner.
  table->forEach([](ZELInterface* property) { setOwner(zeliToProp(property), nullptr); });
  // The snapshot allocates and may raise, so it has to come after the owners are cleared.
  for (ZELInterfacePtr const& property : iterate(*table)) property->destroy(ZELGetPublicClient());
}

}  // namespace zelo
