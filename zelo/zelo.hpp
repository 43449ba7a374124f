// The public interface of zelo. The build installs the headers that are listed here, and no others.
// Each can also be included alone.

#pragma once

// What the library needs of its host.
#include <zelo/host/drosk.hpp>
#include <zelo/host/drosk/dispatcher.hpp>
#include <zelo/host/drosk/function_handle.hpp>
#include <zelo/host/drosk/load_module.hpp>
#include <zelo/host/drosk/object_system.hpp>
#include <zelo/host/drosk/search.hpp>
#include <zelo/host/qv.hpp>
#include <zelo/host/sendra.hpp>
#include <zelo/host/tolpa.hpp>
#include <zelo/host/varn.hpp>
#include <zelo/host/wopin.hpp>

// Names, texts, values, sequences and errors.
#include <zelo/core/enumeration.hpp>
#include <zelo/core/exception.hpp>
#include <zelo/core/export.hpp>
#include <zelo/core/fwd.hpp>
#include <zelo/core/iterator.hpp>
#include <zelo/core/literal.hpp>
#include <zelo/core/memory.hpp>
#include <zelo/core/name_id.hpp>
#include <zelo/core/string.hpp>
#include <zelo/core/text.hpp>
#include <zelo/core/value.hpp>
#include <zelo/core/visitor.hpp>

// Defining classes, and asking about them.
#include <zelo/core/class.hpp>
#include <zelo/core/class_info.hpp>
#include <zelo/core/enum_info.hpp>
#include <zelo/core/event_info.hpp>
#include <zelo/core/generic.hpp>
#include <zelo/core/meta_casts.hpp>
#include <zelo/core/method_info.hpp>
#include <zelo/core/package.hpp>
#include <zelo/core/prop_info.hpp>

// Data types.
#include <zelo/core/data_type.hpp>
#include <zelo/core/type_capabilities.hpp>
#include <zelo/types/class_types.hpp>
#include <zelo/types/pool.hpp>
#include <zelo/types/repository.hpp>
#include <zelo/types/string_enumeration.hpp>

// Objects and their events.
#include <zelo/core/client.hpp>
#include <zelo/core/event_data.hpp>
#include <zelo/core/interface.hpp>
#include <zelo/core/listener.hpp>
#include <zelo/objects/cycle_info.hpp>
#include <zelo/objects/listener_list.hpp>
#include <zelo/objects/ref_manager.hpp>

// Objects in the host's arrays.
#include <zelo/bridge/object_functions.hpp>
#include <zelo/builtin/handle/heterogeneous/heterogeneous_array.hpp>
#include <zelo/builtin/values/display/display.hpp>
#include <zelo/classes/saved_values.hpp>
#include <zelo/core/object_array.hpp>
#include <zelo/persist/saved_sets.hpp>
#include <zelo/types/reference_kinds.hpp>

// Embedding the library in a host.
#include <zelo/bridge/gateway_table.hpp>
#include <zelo/bridge/hooks.hpp>
#include <zelo/bridge/java.hpp>
#include <zelo/classdef/builder.hpp>
#include <zelo/core/access_points.hpp>
#include <zelo/dispatch/builtin_info_accessor.hpp>
#include <zelo/dispatch/object_system.hpp>
