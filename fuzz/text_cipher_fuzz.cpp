// Fuzzes enciphered text files: a key applied to arbitrary file bytes, and the
// round trip of a text through tvWriteFile and tvReadFile with and without a
// key. Input: one byte for the key's length, the key, then the file's bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/blowfish.h"
#include "fuzz_support.h"
#include "methods/method_list.h"

namespace {

using namespace tarvex;
using tarvex::fuzzing::check;
using tarvex::fuzzing::InputReader;
using tarvex::fuzzing::Session;

// A text as a script holds it: up to its first zero byte.
std::string asText(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// What deciphering `bytes` under `key` must give: the bytes completed with
// zeros to whole blocks, deciphered, cut at the first zero.
std::string decipheredText(const std::string& bytes, const std::string& key) {
    std::string block = bytes;
    block.resize(roundUpToBlock(static_cast<uint32_t>(block.size())), '\0');
    BlowfishContext context;
    context.setKey(reinterpret_cast<const uint8_t*>(key.data()), static_cast<uint32_t>(key.size()));
    if (!block.empty()) context.decryptBuffer(block.data(), block.data(), static_cast<uint32_t>(block.size()));
    return asText(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    const std::string key = asText(in.bytes(in.byte() % 60));
    const std::string bytes = in.rest();
    Session session;
    ScriptValue keyValue = session.text(key);

    // Arbitrary bytes read under the key.
    Session::writeFile("in.bin", bytes);
    const Session::Result read = session.call(tvReadFile, {session.text(fuzzing::scratchPath("in.bin")), keyValue});
    check(read.status == statusOk, "tvReadFile answers success");
    check(session.lastResult() == 0, "an existing file reads with code 0");
    const std::string expected = key.empty() ? asText(bytes) : decipheredText(bytes, key);
    check(session.textOf(read.value) == expected, "the text read is the file deciphered and cut at its first zero");

    // A text written under the key reads back exactly, in a file of whole blocks.
    const std::string text = asText(bytes);
    const Session::Result written =
        session.call(tvWriteFile, {session.text(fuzzing::scratchPath("out.txt")), session.text(text), keyValue});
    check(written.status == statusOk && session.integerOf(written.value) == 0, "tvWriteFile gives 0");
    std::string stored;
    check(Session::readFile("out.txt", stored), "the written file exists");
    const size_t expectedSize = key.empty() ? text.size() : roundUpToBlock(static_cast<uint32_t>(text.size()));
    check(stored.size() == expectedSize, "the file holds the text rounded up to whole blocks");
    const Session::Result back = session.call(tvReadFile, {session.text(fuzzing::scratchPath("out.txt")), keyValue});
    check(session.textOf(back.value) == text, "the text written reads back the same");
    return 0;
}
