// The fuzz targets' shared session: see fuzz_support.h.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include "host/xtra_state.h"
#include "methods/dispatch.h"
#include "methods/method_list.h"

#if !defined(_WIN32)
#include <csignal>

#include <sys/resource.h>
#endif

namespace tarvex::fuzzing {
namespace fs = std::filesystem;

namespace {

// The declared arguments of the method with the most: the host pads up to it.
constexpr size_t paddedArguments = 4;

std::string makeScratch() {
    std::error_code error;
    // Each process its own folder: targets run side by side.
    std::random_device random;
    const fs::path base =
        fs::temp_directory_path(error) / ("tarvex-fuzz-" + std::to_string(random()) + "-" + std::to_string(random()));
    // Makes `base` as well, since missing parents are created on the way.
    fs::create_directories(base / "appdata", error);
    fs::create_directories(base / "movie", error);
    check(!error, "the scratch folder can be made");
#if !defined(_WIN32)
    // A file may grow to 8 MiB before a write fails; SIGXFSZ is ignored, so
    // the write reports the failure.
    constexpr rlim_t fileSizeLimitBytes = 8u << 20;
    // The final 1 replaces a value inherited from the environment, which would otherwise send
    // application data outside the scratch folder.
    setenv("XDG_DATA_HOME", (base / "appdata").c_str(), 1);
    std::signal(SIGXFSZ, SIG_IGN);
    // Soft and hard limit are the same, so an ordinary process cannot raise the limit again later
    // in the run.
    rlimit limit{fileSizeLimitBytes, fileSizeLimitBytes};
    setrlimit(RLIMIT_FSIZE, &limit);
#endif
    return base.string();
}

// Empties the scratch folder but for its two named folders, which are emptied.
void clearScratch() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(scratchFolder(), error)) {
        const std::string name = entry.path().filename().string();
        // These two stay in place because makeScratch runs once per process and nothing would make
        // them again for the next session.
        if (name == "appdata" || name == "movie") {
            for (const auto& inner : fs::directory_iterator(entry.path(), error)) fs::remove_all(inner.path(), error);
        } else {
            fs::remove_all(entry.path(), error);
        }
    }
}

}  // namespace

// Unlike assert, this still checks in builds that define NDEBUG.
void check(bool condition, const char* property) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", property);
    std::abort();
}

// Takes the first byte as the highest: 01 02 03 04 gives 0x01020304, and an input that ends after
// 01 02 gives 0x01020000.
uint32_t InputReader::word() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value = value << 8 | byte();
    return value;
}

std::string InputReader::bytes(size_t count) {
    // Capped at what is left, so `position_` never passes `size_`.
    const size_t taken = count < remaining() ? count : remaining();
    std::string out(reinterpret_cast<const char*>(data_ + position_), taken);
    position_ += taken;
    return out;
}

// The folder lives for the whole process and is removed when it exits
// normally (libFuzzer ends a timed run with exit); after a crash it stays, with
// the files the input left.
const std::string& scratchFolder() {
    static const std::string* const folder = [] {
        const auto* made = new std::string(makeScratch());
        std::atexit([] {
            std::error_code error;
            fs::remove_all(scratchFolder(), error);
        });
        return made;
    }();
    return *folder;
}

Session::Session() {
    clearScratch();
    host_.settings().moviePath = (fs::path(scratchFolder()) / "movie").string();
    // The state is global to the process, so it is reset before the services are set; the other
    // way round the reset would wipe them.
    xtraState = XtraState{};
    xtraState.services = host_.directServices();
}

Session::~Session() {
    for (const int32_t number : fileNumbers_) {
        ScriptValue argument = host_.makeInteger(number);
        call(tvCloseFile, {argument});
        host_.release(argument);
    }
    // Results of the closing calls are in `kept_` too, so this comes after them and before the
    // counts, which would otherwise report the session's own values.
    for (const ScriptValue& value : kept_) host_.release(value);
    kept_.clear();
    check(host_.liveValueCount() == 0, "no host value outlives the calls");
    check(host_.liveBlockCount() == 0, "no host memory block outlives the calls");
    // Drops the services taken from `host_`, which is destroyed as soon as this body ends.
    xtraState = XtraState{};
}

Session::Result Session::call(int32_t methodNumber, const std::vector<ScriptValue>& arguments) {
    return call(methodNumber, arguments, static_cast<int32_t>(arguments.size()));
}

// `argumentCount` goes to the dispatcher as given, even when it differs from the number of values;
// the record still has at least four slots behind it.
Session::Result Session::call(int32_t methodNumber, const std::vector<ScriptValue>& arguments, int32_t argumentCount) {
    std::vector<ScriptValue> slots(arguments);
    while (slots.size() < paddedArguments) slots.push_back(host_.makeVoid());
    CallRecord record{};
    record.methodNumber = methodNumber;
    // Starts as void, so a method that sets no result still leaves a value that can be kept and
    // asked for its type.
    record.result = host_.makeVoid();
    record.argumentCount = argumentCount;
    record.arguments = slots.data();
    const HostStatus status = dispatchCall(nullptr, &record);
    // Only the padding made here is released: with two arguments, slots 2 and 3.
    for (size_t i = arguments.size(); i < slots.size(); ++i) host_.release(slots[i]);
    keep(record.result);
    check(xtraState.lastResult >= 0 && xtraState.lastResult <= 8, "the stored code is one of 0 to 8");
    // The method is not looked at, so a plain code such as the 0 of tvWriteFile is recorded as
    // well.
    if (host_.typeOf(record.result) == typeInteger) fileNumbers_.push_back(host_.integerOf(record.result));
    return Result{status, record.result};
}

// Takes over the caller's reference without adding one, so the caller must not release the value
// or keep it twice.
ScriptValue Session::keep(ScriptValue value) {
    kept_.push_back(value);
    return value;
}

int32_t Session::lastResult() const { return xtraState.lastResult; }

std::string scratchPath(const std::string& name) { return scratchFolder() + "/" + name; }

void Session::writeFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(scratchPath(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out), "the harness can write its own file");
}

// False means the file could not be opened, and `bytes` is then unchanged; an empty file gives
// true and empty `bytes`.
bool Session::readFile(const std::string& name, std::string& bytes) {
    std::ifstream in(scratchPath(name), std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace tarvex::fuzzing
