/*
 * Keeps listeners alive by storing them in a cell array that the source object itself carries, so
 * that they go when it goes. An addition finds or creates the property, then either extends the
 * stored array where it is or replaces it with a fresh column that leaves out deleted listeners.
 * The choice between the two keeps long lists cheap to extend without letting dead entries pile
 * up.
 */
#include <algorithm>
#include <bit>
#include <memory>
#include <span>
#include <vector>

#include <zelo/builtin/handle/events/auto_listeners.hpp>
#include <zelo/classes/generic/generic_prop.hpp>
#include <zelo/core/array_holder.hpp>
#include <zelo/core/object_array.hpp>

namespace zelo {
namespace {

/// Up to this many listeners, every addition looks for deleted ones.
constexpr std::size_t kAlwaysSweptCount = 64;

// A reference to the function, not to its result, so the name is interned when it is first called
// and not while the program loads.
constexpr auto& autoListenersName = knownName<"AutoListeners__">;

ZELInterfacePtr findOrAddProperty(ZELInterface& source) {
  if (ZELInterfacePtr property = source.getDynamicProperty(autoListenersName())) return property;

  std::unique_ptr<ZELGenericProp> info(
      ZELGenericProp::createNewDynamicProp(autoListenersName(), knownName<"cell">()));
  info->setTransient(true);
  info->setVisible(false);
  // Ownership is given up only after the call has returned, so that the description is still freed
  // if adding it raises.
  source.addDynamicProperty(info.get());
  static_cast<void>(info.release());
  return source.getDynamicProperty(autoListenersName());
}

std::span<qvArray* const> cellsOf(qvArray const* array) {
  // A missing or foreign value counts as a list without cells. The span borrows the array's
  // storage and is stale once that is reallocated.
  if (!array || !qvIsCell(array)) return {};
  return {qvGetData<qvArray*>(array), qvGetNumberOfElements(array)};
}

bool holdsDeletedListener(qvArray const* cell) {
  ZELInterface const* const listener = omGetFirstElementInterface(cell);
  // A cell without an object is not a deleted listener, so a sweep keeps it.
  return listener && listener->isDestroyed();
}

/// A long list is swept only when it has doubled and a good part of it can go, so that an addition
/// takes constant time on average.
bool needsSweeping(std::span<qvArray* const> cells) {
  if (cells.size() <= kAlwaysSweptCount) {
    return std::any_of(cells.begin(), cells.end(), holdsDeletedListener);
  }
  // With 128 cells, 32 deleted ones bring on a sweep and 31 do not; with 129 to 255 cells none is
  // looked at.
  return std::has_single_bit(cells.size()) &&
         std::count_if(cells.begin(), cells.end(), holdsDeletedListener) >= std::ssize(cells) / 4;
}

/// The language can read and set the property, so the list may be shared, or no column at all.
bool canGrowInPlace(qvArray const* list) {
  // The first test also shields the others from a null or non-cell list. A shared list would
  // change for its other holders too, and a row cannot grow by raising its row count.
  return !cellsOf(list).empty() && !qvIsShared(list) && qvGetN(list) == 1 &&
         !needsSweeping(cellsOf(list));
}

// The new cell is made before the list is touched, so a failure there leaves the list as it was.
void appendInPlace(qvArray* list, ZELInterface* listener) {
  QvArrayHolder cell(omCreateZELOScalar({listener, ZELReferenceType::Internal}));
  std::size_t const count = qvGetNumberOfElements(list);
  auto* const slots =
      static_cast<qvArray**>(qvReallocEx(qvGetData(list), (count + 1) * sizeof(qvArray*)));
  if (!slots) qvErrMsg(kQvOutOfMemory);
  // Cleared before the row count takes it in, so the list never shows an uninitialised pointer.
  // With 3 cells, slot 3 is cleared, the count becomes 4 and the cell is then set.
  slots[count] = nullptr;
  qvSetData(list, slots);
  qvSetM_730(list, count + 1);
  qvSetCell_730(list, count, cell.release());
}

QvArrayHolder sweptListWith(qvArray const* list, ZELInterface* listener) {
  std::vector<qvArray const*> kept;
  for (qvArray const* const cell : cellsOf(list)) {
    if (!holdsDeletedListener(cell)) kept.push_back(cell);
  }
  QvArrayHolder result(qvCreateCellMatrix_730(kept.size() + 1, 1));
  // Copies, because the old list still owns its cells. Five cells of which two are deleted give a
  // 4-by-1 column, with the new listener last.
  for (std::size_t i = 0; i < kept.size(); ++i) qvSetCopyInCell(result.get(), i, kept[i]);
  qvSetCell_730(result.get(), kept.size(), omCreateZELOScalarFromInterface(listener));
  return result;
}

}  // namespace

void keepAutoListener(ZELInterface& source, ZELInterface* listener) {
  ZELInterfacePtr const property = findOrAddProperty(source);
  auto* const info = dynamic_cast<ZELGenericPropI*>(zeliToProp(property));
  // This is where a user's own property of the same name is passed over, if it is of another kind
  // or is not declared as a cell.
  if (!info || info->getDataType().getID() != knownName<"cell">()) return;

  // The stored array itself, which is why growing it in place needs no setStoredValue afterwards.
  auto* const list = info->getStoredValue(&source).as<qvArray*>();
  if (canGrowInPlace(list)) {
    appendInPlace(list, listener);
  } else {
    info->setStoredValue(&source, sweptListWith(list, listener).get());
  }
}

}  // namespace zelo
