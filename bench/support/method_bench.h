// The setting of the benchmarks that call methods through the dispatcher: a
// stand-alone host in xtraState and a file of random bytes in the run's
// folder (in a first-call child, the file the parent made there).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "services/host_services.h"

namespace tarvex::bench {

class MethodBench {
public:
    // `noZeroBytes`: every byte 1 to 255, so that the file reads back whole
    // as a text.
    MethodBench(const char* fileName, uint32_t bytes, bool noZeroBytes);
    ~MethodBench();
    MethodBench(const MethodBench&) = delete;
    MethodBench& operator=(const MethodBench&) = delete;

    standalone::StandaloneHost& host() { return host_; }
    const std::string& file() const { return file_; }
    const std::string& content() const { return content_; }
    // A byte list of the file's content, made by the host alone (as
    // listWithLibraryCalls), owned by the caller.
    ScriptValue contentList();
    // A byte list of `bytes` built by the host with the calls the library
    // makes for one: a value made once for each byte value, then one append
    // for each byte. Owned by the caller.
    ScriptValue listWithLibraryCalls(const std::string& bytes);
    // Whether the list holds the bytes, one integer 0 to 255 each.
    bool holds(ScriptValue list, const std::string& bytes);

    // Runs a method; the arguments and the result are released after it.
    void call(int32_t method, std::vector<ScriptValue> arguments);
    // Runs a method and hands its result to the caller; the arguments are
    // released after it.
    ScriptValue callForResult(int32_t method, std::vector<ScriptValue> arguments);

private:
    standalone::StandaloneHost host_;
    std::string file_;
    std::string content_;
};

}  // namespace tarvex::bench
