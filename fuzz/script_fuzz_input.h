// One fuzz input run as a script: any bytes up to 64 KiB, on the stand-alone
// host's values, with the real library's methods and three stubs. Every file
// name a method is given is turned into a plain name inside a scratch folder
// (the movie's folder, "@/"), so an input never reaches another file; the
// folder is emptied after each input. Steps, text sizes and nesting are
// bounded, so every input ends quickly. Shared by the fuzz target and the test
// that replays its seed corpus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/ascii_case.h"
#include "lingo/interpreter.h"
#include "lingo/syntax.h"
#include "loader/loader.h"
#include "services/host_services.h"

namespace tarvex::lingo::fuzzing {

using tarvex::HostStatus;
using tarvex::ScriptValue;
using tarvex::standalone::LoadedXtra;
using tarvex::standalone::MethodInfo;
using tarvex::standalone::StandaloneHost;

// The library's methods, file names kept inside the movie's folder; then
// tvEcho, which gives back its first argument, and tvFail, which fails with a
// host status.
class FuzzMethods : public tarvex::lingo::ScriptMethods {
public:
    FuzzMethods(StandaloneHost& host, LoadedXtra* xtra) : host_(host), xtra_(xtra) {
        stubs_[0] = {"tvEcho", 1001, {"list"}, {"Data"}, true};
        stubs_[1] = {"tvFail", 1002, {"integer"}, {"fileNum"}, false};
        if (xtra_) {
            getFile_ = xtra_->find("tvGetFile");
            closeFile_ = xtra_->find("tvCloseFile");
        }
    }
    // Closes every file number tvGetFile gave, so that no input leaves a file
    // open for the next (the library's file table outlives its instances, and
    // on Windows an open file cannot be removed from the scratch folder).
    void closeOpened() {
        if (!xtra_ || !closeFile_) return;
        for (const int32_t number : opened_) {
            std::vector<ScriptValue> arguments{host_.makeInteger(number)};
            ScriptValue result{};
            xtra_->call(closeFile_->number, arguments, result);
            for (const ScriptValue& argument : arguments) host_.release(argument);
            host_.release(result);
        }
        opened_.clear();
    }
    const MethodInfo* find(const std::string& name) const override {
        if (xtra_)
            if (const MethodInfo* found = xtra_->find(name)) return found;
        for (const MethodInfo& m : stubs_) {
            if (tarvex::equalIgnoringAsciiCase(m.name, name)) return &m;
        }
        return nullptr;
    }
    HostStatus call(const MethodInfo& method, ScriptValue* arguments, int32_t count, ScriptValue& result) override {
        if (method.number == 1001) {
            result = host_.retain(arguments[0]);
            return tarvex::statusOk;
        }
        if (method.number == 1002 || !xtra_) return tarvex::standalone::statusWrongType;
        // A file name becomes "@/f" and its letters, digits, dots, dashes and
        // underscores: never a separator, a drive, a parent or another folder.
        const ScriptValue given = arguments[0];
        ScriptValue replaced{};
        if (count > 0 && !method.argumentNames.empty() && method.argumentNames[0] == "FileName") {
            std::string name = "@/f";
            if (host_.typeOf(given) == tarvex::typeString) {
                for (char c : host_.textOf(given)) {
                    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                       c == '.' || c == '-' || c == '_';
                    if (plain && name.size() < 40) name += c;
                }
            }
            replaced = host_.makeString(name);
            arguments[0] = replaced;
        }
        const HostStatus status = xtra_->call(method, arguments, count, result);
        if (&method == getFile_ && status == tarvex::statusOk && host_.typeOf(result) == tarvex::typeInteger)
            opened_.push_back(host_.integerOf(result));
        arguments[0] = given;
        host_.release(replaced);
        return status;
    }

private:
    StandaloneHost& host_;
    LoadedXtra* xtra_;
    MethodInfo stubs_[2];
    const MethodInfo* getFile_ = nullptr;
    const MethodInfo* closeFile_ = nullptr;
    std::vector<int32_t> opened_;
};

// The scratch folder of this process, made on first use and removed with
// everything in it when the process ends. It lies in memory where the system
// has a folder for that (/dev/shm), so that the files an input writes and
// flushes cost no disk: the library's code is the same on any file system.
// In memory the space the library reserves past a file's end on an extending
// write is real pages, taken and given back for every file an input writes
// (about a tenth of a pass over a found corpus); a folder on disk costs more
// in flushes (the same pass took half as long again, fuzzing runs 1.7 times).
inline const std::filesystem::path& scratchFolder() {
    struct Scratch {
        std::filesystem::path folder;
        Scratch() {
            std::error_code error;
            std::random_device random;
            const std::string name = "tarvex-script-fuzz-" + std::to_string(random()) + std::to_string(random());
            const std::filesystem::path memory = "/dev/shm";
            if (std::filesystem::is_directory(memory, error) &&
                std::filesystem::create_directories(memory / name, error))
                folder = memory / name;
            else
                folder = std::filesystem::temp_directory_path(error) / name;
            std::filesystem::create_directories(folder, error);
        }
        ~Scratch() {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    };
    static const Scratch scratch;
    return scratch.folder;
}

// Runs one input as a script with every limit tight.
inline void runScriptFuzzInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return;
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    tarvex::standalone::HostSettings settings;
    settings.moviePath = scratchFolder().string();
    StandaloneHost host(settings);
    std::string error;
    std::unique_ptr<LoadedXtra> xtra = LoadedXtra::load(TARVEX_XTRA_PATH, host, error);
    {
        FuzzMethods methods(host, xtra.get());
        std::ostringstream out, errors;
        tarvex::lingo::RunLimits limits;
        limits.maxSteps = 2000;
        limits.maxTextBytes = size_t{1} << 12;
        limits.maxNesting = 100;
        limits.maxCompareItems = uint64_t{1} << 14;
        limits.maxCallDepth = 50;
        limits.maxListGrowth = 4096;
        limits.maxEvaluationDepth = 1000;
        // The first byte also decides whether errors stop the run and
        // whether statements are echoed.
        const bool keepGoing = size > 0 && (data[0] & 1);
        tarvex::lingo::Interpreter interpreter(host, &methods, out, errors, "fuzz.ls", keepGoing, limits);
        interpreter.setEcho(size > 0 && (data[0] & 2));
        interpreter.run(tarvex::lingo::parseScript(std::string(source)), true);
        methods.closeOpened();
    }
    if (xtra) xtra->close();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(scratchFolder(), ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

}  // namespace tarvex::lingo::fuzzing
