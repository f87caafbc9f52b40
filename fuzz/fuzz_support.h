// What the fuzz targets share: a check that says which property failed, a
// reader that takes the input apart, and a session that runs the library's
// dispatcher in this process on a fresh stand-alone host, with every file a
// call can name kept inside one scratch folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "services/host_services.h"

namespace tarvex::fuzzing {

// Ends the run with a message naming the property when `condition` is false,
// so a crash report says which check failed.
void check(bool condition, const char* property);

// Takes the fuzz input apart front to back; past the end every read gives 0.
class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool empty() const { return position_ >= size_; }
    size_t remaining() const { return empty() ? 0 : size_ - position_; }
    uint8_t byte() { return empty() ? 0 : data_[position_++]; }
    uint32_t word();
    // Up to `count` bytes, fewer at the end.
    std::string bytes(size_t count);
    std::string rest() { return bytes(remaining()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
};

// The scratch folder, made once per process, with the application-data
// folder bare names land in (native build) and the movie folder "@/" names
// land in. Files a call can make never grow past a few MiB
// (native build), so no input can fill the disk or take long.
const std::string& scratchFolder();
// The full name of a file of the scratch folder.
std::string scratchPath(const std::string& name);

// One input's run of the library: a fresh host and state, an empty scratch
// folder. On the way out it closes every file number a call gave, releases
// what it kept and checks that no value and no memory block is left.
class Session {
public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    standalone::StandaloneHost& host() { return host_; }

    struct Result {
        HostStatus status;
        ScriptValue value;  // kept by the session
    };
    // Runs a method through the dispatcher as the host would. The arguments
    // stay the caller's; slots past `arguments.size()` up to the declared
    // count are void, as the host pads them.
    Result call(int32_t methodNumber, const std::vector<ScriptValue>& arguments);
    // The same with the argument count the host would report set apart from
    // the values given.
    Result call(int32_t methodNumber, const std::vector<ScriptValue>& arguments, int32_t argumentCount);

    // A value released at the end of the session.
    ScriptValue keep(ScriptValue value);
    ScriptValue text(const std::string& bytes) { return keep(host_.makeString(bytes)); }
    ScriptValue integer(int32_t value) { return keep(host_.makeInteger(value)); }
    int32_t integerOf(ScriptValue value) const { return host_.integerOf(value); }
    std::string textOf(ScriptValue value) const { return host_.textOf(value); }
    int32_t lastResult() const;

    // A file of the scratch folder, named relative to it, written and read
    // without the library.
    static void writeFile(const std::string& name, const std::string& bytes);
    static bool readFile(const std::string& name, std::string& bytes);

private:
    standalone::StandaloneHost host_;
    std::vector<ScriptValue> kept_;
    std::vector<int32_t> fileNumbers_;
};

}  // namespace tarvex::fuzzing
