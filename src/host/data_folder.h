// The per-user data folder on POSIX systems, as the library's OS layer and the
// stand-alone program both find it: $XDG_DATA_HOME when it is an absolute
// path, else $HOME/.local/share.
#pragma once

#include <cstdint>
#include <cstring>

namespace tarvex {

// The folder for the values of XDG_DATA_HOME and HOME (null when unset) into
// `out`, NUL-terminated within `capacity`; false, `out` untouched, when
// neither gives one or it does not fit.
inline bool posixDataFolder(const char* dataHome, const char* home, char* out, uint32_t capacity) {
    const char* base = dataHome;
    const char* suffix = "";
    if (!base || base[0] != '/') {
        base = home;
        suffix = "/.local/share";
        if (!base || !base[0]) return false;
    }
    const size_t baseLength = std::strlen(base);
    const size_t suffixLength = std::strlen(suffix);
    if (capacity == 0 || baseLength + suffixLength >= capacity) return false;
    std::memcpy(out, base, baseLength);
    std::memcpy(out + baseLength, suffix, suffixLength + 1);
    return true;
}

}  // namespace tarvex
