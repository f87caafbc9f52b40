// The `the` properties the workbench knows, by name.
#pragma once

#include <string_view>

namespace tarvex::lingo {

// Whether `the NAME` is a property the workbench reads (the name in lower
// case; "long date" and the like with one space).
bool isProperty(std::string_view key);

}  // namespace tarvex::lingo
