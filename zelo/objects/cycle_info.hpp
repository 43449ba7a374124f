#pragma once

#include <zelo/core/export.hpp>
#include <zelo/host/qv.hpp>

namespace zelo {

class RefManager;
class ZELInterface;

/// A cursor over the objects that one object refers to. Cursors form the stack of a depth-first
/// walk, which may pass between this system's objects and those of the host's older one.
class ZELO_API CycleInfo {
 public:
  virtual ~CycleInfo() = default;

  /// A new cursor for the next referenced object that nothing outside holds (see isExternal), or
  /// null when none is left.
  virtual CycleInfo* nextChild() = 0;
  /// A new cursor for the next referenced object that is marked, or null.
  virtual CycleInfo* nextMarkedChild() = 0;
  /// The manager of the cursor's object, or null.
  virtual RefManager* getRefManager() = 0;
  /// Whether the object was reached through a counted reference; a tree link is none.
  virtual bool isInternalReference() = 0;
  /// Deletes this cursor and returns the one that made it, null for a first cursor.
  virtual CycleInfo* popParent() = 0;

  /// Whether the running walk has reached the object.
  static bool isMarked(RefManager* manager);
  /// Whether the object is held from outside, so that the walk must not enter it. Asking makes
  /// the object's own last release run the whole test.
  static bool isExternal(RefManager* manager);
};

/// The objects of the host's older system that one array holds.
class ZELO_API ExtCycleInfo {
 public:
  virtual ~ExtCycleInfo() = default;

  /// A new cursor for the next object, to be given back with popParent.
  virtual CycleInfo* nextElement(CycleInfo* parent) = 0;
  virtual bool hasMoreElements() = 0;
};

/// Returns null, or an enumeration that the caller deletes.
using RQMCycleInfoFcn = ExtCycleInfo* (*)(qvArray*);

/// A new cursor over `object`, to be given back with popParent; null for a null object.
ZELO_API CycleInfo* zeloNewCycleInfo(ZELInterface* object, CycleInfo* parent);

/// Installs the hook that finds the older system's objects in cells, structs, opaque arrays and
/// old-style objects. Null removes it.
ZELO_API void zeloRegisterRQMCycleInfoFcn(RQMCycleInfoFcn hook);

}  // namespace zelo
