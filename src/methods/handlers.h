// The handlers of the script methods, one per method of the method list,
// named after it. Each converts its arguments through the adapter, runs one
// operation, makes the result and returns the host status (0 unless a
// conversion failed).
#pragma once

#include "host/host_api.h"
#include "methods/method_list.h"

// A handler; the scripting object goes unnamed, as no handler needs it.
#define TV_HANDLER(name) ::tarvex::HostStatus TV_CALL name(::tarvex::ScriptingObject*, ::tarvex::CallRecord* record)

namespace tarvex::handlers {

#define TV_DECLARE_HANDLER(name) TV_HANDLER(name);
TV_METHODS(TV_DECLARE_HANDLER)
#undef TV_DECLARE_HANDLER

}  // namespace tarvex::handlers
