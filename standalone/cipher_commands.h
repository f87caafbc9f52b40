// `tarvex decipher FILE --key KEY` and `tarvex encipher FILE --key KEY`: an
// enciphered text file read and written by the library's tvReadFile and
// tvWriteFile. The key goes to the library and nowhere else.
#pragma once

#include <iosfwd>
#include <string>

#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::standalone {

// Prints exactly the text tvReadFile(FILE, KEY) gives: 0. When the read fails:
// nothing on `out`, the reason and tvReadFile's code on `errors`: 1.
int decipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::ostream& out, std::ostream& errors);

// Writes all of `in` to FILE as tvWriteFile(FILE, text, KEY) does: 0. A zero
// byte in the input, which would end the text there, refuses the input and
// leaves the file untouched; a failed write gives its code. Both: 1.
int encipherFile(LoadedXtra& xtra, StandaloneHost& host, const std::string& path, const std::string& key,
                 std::istream& in, std::ostream& errors);

}  // namespace tarvex::standalone
