#pragma once

namespace zelo {

class MDefinedClassInfo;
class ZELClassI;

/// Gives `cls`, which is being finalised, the attributes, superclasses and members that the records
/// of `info` and the files of its class folders describe. Raises at the first that is faulty.
void buildClassFromRecords(MDefinedClassInfo& info, ZELClassI& cls);

}  // namespace zelo
