// List files as JSON and back. A list file's value becomes JSON text through
// the library's own record walk and cipher; JSON text becomes the host value
// that the library's writer turns into the same file again. The mapping:
//   integer         <-> JSON integer (no fraction, no exponent)
//   float           <-> JSON number with a fraction or an exponent; a float
//                       that is no number is {"float": "inf" | "-inf" | "nan" |
//                       "0xHHHHHHHHHHHHHHHH"} (its 64 bits)
//   text            <-> JSON string, byte N standing for code point U+00NN
//   symbol          <-> {"symbol": NAME}
//   void            <-> null
//   list            <-> JSON array
//   property list   <-> {"propList": [[NAME, VALUE], ...]}, in file order,
//                       NAME a string, {"symbol": NAME}, or {"unnamed": KIND}
//                       for a name of another kind, whose value the file does
//                       not keep (KIND "void", "integer", "float", "list" or
//                       "propList").
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

#include "host/host_api.h"
#include "services/host_services.h"

namespace tarvex::standalone {

// Why a list file gave no JSON: the code tvReadList gives for it, and where
// and why its walk stopped.
struct ExportFailure {
    int32_t code = 0;
    uint64_t offset = 0;
    std::string reason;
};

// The JSON text, ending in a line end, of the list file in `bytes`, read with
// `key` (empty: a plain file): each entry of a list or property list on a line
// of its own, indented by two spaces a level, or all on one line. False with
// `failure` filled when the file does not read as a list.
bool listBytesToJson(std::string_view bytes, const std::string& key, std::string& json, ExportFailure& failure,
                     bool oneLine = false);

// What became of a list file's JSON written to a stream.
enum class ExportOutcome {
    written,     // all of it is on the stream
    unreadable,  // the file could not be opened or read
    notAList,    // the file does not read as a list: the failure says why
    unwritable,  // the stream refused it
};

// The most JSON writeListJson holds while it checks a file.
constexpr size_t heldJsonBytes = 16 * 1024 * 1024;

// Writes the JSON of the list file read from `in`, as listBytesToJson gives
// it, to `out`, holding no more than the file's largest text and `heldBytes`
// of its JSON at a time. The whole file is read before anything is written,
// so a file that does not read as a list leaves nothing on `out`. Longer JSON
// is written as the file is read a second time; only a file that changes or
// cannot be read in between can then leave a part of it, which ends before
// its last bracket, and give notAList or unreadable.
ExportOutcome writeListJson(std::istream& in, const std::string& key, std::ostream& out, ExportFailure& failure,
                            size_t heldBytes = heldJsonBytes);
// The same for the file at `path`.
ExportOutcome writeListFileJson(const std::string& path, const std::string& key, std::ostream& out,
                                ExportFailure& failure);
// The same for the list file in `bytes`.
ExportOutcome writeListBytesJson(std::string_view bytes, const std::string& key, std::ostream& out,
                                 ExportFailure& failure, size_t heldBytes = heldJsonBytes);

// Where and why JSON text gave no value; line and column count from 1, the
// column in bytes.
struct JsonError {
    size_t line = 0;
    size_t column = 0;
    std::string reason;
};

// The host value for JSON text: a list or a property list, made on `host` and
// owned by the caller. False with `error` filled when the text is no JSON, its
// top level is neither a list nor a property list, or a part of it has no
// list-file form or would not be stored whole (a character above U+00FF, a
// zero character, a symbol name above 199 bytes, a property name above 78, an
// integer outside 32 bits, containers nested deeper than a list file holds).
bool jsonToValue(StandaloneHost& host, std::string_view json, ScriptValue& value, JsonError& error);

}  // namespace tarvex::standalone
