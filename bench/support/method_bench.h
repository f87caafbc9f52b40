// The setting of the benchmarks that call methods through the dispatcher: a
// stand-alone host in xtraState and a file of random bytes in a new folder of
// its own, removed again afterwards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/host_api.h"
#include "services/host_services.h"
#include "test_files.h"

namespace tarvex::bench {

class MethodBench {
public:
    // `noZeroBytes`: every byte 1 to 255, so that the file reads back whole
    // as a text.
    MethodBench(const char* folderName, uint32_t bytes, bool noZeroBytes);
    ~MethodBench();
    MethodBench(const MethodBench&) = delete;
    MethodBench& operator=(const MethodBench&) = delete;

    standalone::StandaloneHost& host() { return host_; }
    const std::string& file() const { return file_; }
    const std::string& content() const { return content_; }
    // A byte list of the file's content, owned by the caller.
    ScriptValue contentList();
    // Whether the list holds the bytes, one integer 0 to 255 each.
    bool holds(ScriptValue list, const std::string& bytes);

    // Runs a method; the arguments and the result are released after it.
    void call(int32_t method, std::vector<ScriptValue> arguments);
    // Runs a method and hands its result to the caller; the arguments are
    // released after it.
    ScriptValue callForResult(int32_t method, std::vector<ScriptValue> arguments);

private:
    standalone::StandaloneHost host_;
    testing::ScratchFolder folder_;
    std::string file_;
    std::string content_;
};

}  // namespace tarvex::bench
