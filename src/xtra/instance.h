// Creating and destroying an instance of the Xtra's class: the host services
// it acquires and gives back.
#pragma once

#include <string_view>

#include "host/host_api.h"

namespace tarvex {

// Requests the host services in their fixed order, each handle going into the
// instance and into xtraState as soon as it arrives. The path and ninth
// services are requested only when the product name is "Director", ignoring
// case. The first failing request ends creation with its status; handles
// already obtained stay with the instance for destroyInstance. Last, a host
// that offers the fault service is handed the fault switch; one that does not
// is not held to it. On success the byte order and return style are back at 0.
HostStatus TV_CALL createInstance(XtraInstance* instance);

// Releases every handle the instance holds, in their fixed order.
void TV_CALL destroyInstance(XtraInstance* instance);

// True when the product name is "Director" as a whole, ignoring letter case.
bool productIsDirector(std::string_view productName);

}  // namespace tarvex
