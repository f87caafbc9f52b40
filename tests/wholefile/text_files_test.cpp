// Whole text files through the script methods: plain and enciphered round
// trips, the file format, zero bytes, missing files and folders, files held
// open, memory-short paths and failed writes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "cipher/blowfish.h"
#include "fileaccess/open_file.h"
#include "host/xtra_state.h"
#include "whole_file_fixture.h"

namespace tarvex {
namespace {

using testing::WholeFiles;
using namespace testing;  // the method numbers
using TextFiles = WholeFiles;

// The file that a key makes of a text: the text zero-filled to whole blocks,
// enciphered.
std::string enciphered(const std::string& text, const std::string& key) {
    // Gives the file content a keyed write is expected to leave, worked out with the cipher
    // directly so that the tests do not check the library's write against its own read.
    BlowfishContext context;
    context.setTextKey(key);
    // The output has to have its full size before the call, since whole blocks are written: a text
    // of 13 bytes needs 16, one of 8 needs 8, and an empty one needs none.
    std::string out(roundUpToBlock(static_cast<uint32_t>(text.size())), '\0');
    // The length given is the text's own, not the rounded one, so filling up the last block is
    // left to encryptBuffer.
    context.encryptBuffer(text.data(), out.data(), static_cast<uint32_t>(text.size()));
    return out;
}

// Works out what a read with `key` should see. `bytes` is a copy, so it can be grown and
// deciphered in place without changing the caller's string. The result keeps its whole blocks,
// zero bytes included; callers cut it at the first zero themselves.
std::string deciphered(std::string bytes, const std::string& key) {
    BlowfishContext context;
    context.setTextKey(key);
    bytes.resize(roundUpToBlock(static_cast<uint32_t>(bytes.size())), '\0');
    context.decryptBuffer(bytes.data(), bytes.data(), static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// A null key means the key argument is left out, while "" is passed as an argument and must still
// give a plain file. `fileBytes` is the size on disk: plain texts keep their length, keyed ones
// grow to whole blocks of 8, so 13 characters take 16 bytes and the 33 of the last case take 40.
TEST_F(TextFiles, RoundTripsWithAndWithoutAKey) {
    const struct {
        const char *name, *text, *key;
        size_t fileBytes;
    } kCases[] = {
        {"plain", "Hello", nullptr, 5},
        {"empty key is plain", "Hello", "", 5},
        {"13 characters", "Thirteen char", "secret", 16},
        {"8 characters", "eight ch", "secret", 8},
        {"no characters", "", "secret", 0},
        {"one-byte key", "a longer text across three blocks", "k", 40},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // A name for each case, so no case starts from the file that an earlier one wrote.
        const std::string file = path(std::string(c.name) + ".txt");
        const bool keyed = c.key != nullptr;
        const Call written = keyed ? call(tvWriteFile, {text(file), text(c.text), text(c.key)})
                                   : call(tvWriteFile, {text(file), text(c.text)});
        EXPECT_EQ(codeOf(written), 0);
        const std::string bytes = readFileBytes(file);
        EXPECT_EQ(bytes.size(), c.fileBytes);
        // The first character tells an empty key from a real one; `keyed` alone is true for both.
        if (keyed && c.key[0])
            EXPECT_EQ(bytes, enciphered(c.text, c.key));
        else
            EXPECT_EQ(bytes, c.text);

        // An error code is put in place first, so the 0 checked below must have been stored by the
        // read and cannot be left over from the write.
        storeResult(resultBadRecord);
        const Call read = keyed ? call(tvReadFile, {text(file), text(c.key)}) : call(tvReadFile, {text(file)});
        EXPECT_EQ(textOf(read), c.text);
        EXPECT_EQ(lastResult(), 0);
    }
}

TEST_F(TextFiles, KeysAreTakenOnlyFromTheirOwnArgument) {
    const std::string file = path("args.txt");
    // A fourth argument to tvWriteFile and a third to tvReadFile are ignored.
    EXPECT_EQ(codeOf(call(tvWriteFile, {text(file), text("some text"), text("key"), text("other")})), 0);
    // Had "other" been taken as the key, or mixed into it, these bytes would differ.
    EXPECT_EQ(readFileBytes(file), enciphered("some text", "key"));
    EXPECT_EQ(textOf(call(tvReadFile, {text(file), text("key"), text("other")})), "some text");
    // Append and insert never encipher: a third argument is ignored.
    EXPECT_EQ(codeOf(call(tvAppendFile, {text(path("plain.txt")), text("ab"), text("key")})), 0);
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(path("plain.txt")), text("XY"), text("key")})), 0);
    // Four bytes in clear: enciphered content would fill a whole block of 8, so this also shows
    // that neither call used its third argument.
    EXPECT_EQ(readFileBytes(path("plain.txt")), "XYab");
}

TEST_F(TextFiles, ReadingWithOrWithoutTheWrongKeyGivesBytesUpToTheFirstZero) {
    const std::string file = path("keyed.txt");
    ASSERT_EQ(codeOf(call(tvWriteFile, {text(file), text("Thirteen char"), text("secret")})), 0);
    const std::string bytes = readFileBytes(file);
    // Going through c_str() cuts the expected bytes at their first zero, as the read does.
    // Enciphered bytes can hold a zero anywhere, so the full 16 may not come back.
    EXPECT_EQ(textOf(call(tvReadFile, {text(file)})), std::string(bytes.c_str()));
    EXPECT_EQ(lastResult(), 0);
    // The key differs from the right one only in the case of one letter. A wrong key is not
    // noticed as an error: the read gives other bytes and still stores 0.
    const std::string wrong = deciphered(bytes, "Secret");
    EXPECT_EQ(textOf(call(tvReadFile, {text(file), text("Secret")})), std::string(wrong.c_str()));
    EXPECT_EQ(lastResult(), 0);
}

TEST_F(TextFiles, APlainFileReadWithAKeyIsCompletedWithZeroBytes) {
    // 9 bytes: the last block needs 7 zero bytes, more than the reader's
    // block holds past the content.
    for (const std::string plain : {"ninebytes", "10 bytes!!", "8 bytes!"}) {
        SCOPED_TRACE(plain);
        const std::string file = path("plain.txt");
        writeFileBytes(file, plain);
        // The three lengths need 7, 6 and 0 bytes of filling, so both a broken last block and an
        // exact one are covered. The file was never enciphered, so the expected text is whatever
        // deciphering its plain bytes gives.
        const std::string expected = deciphered(plain, "key");
        EXPECT_EQ(textOf(call(tvReadFile, {text(file), text("key")})), std::string(expected.c_str()));
        EXPECT_EQ(lastResult(), 0);
    }
}

TEST_F(TextFiles, ATextEndsAtTheFirstZeroByteOfTheFile) {
    // The length is given because a string made from the literal alone would stop at the zero byte
    // and the file would lose its last two bytes.
    writeFileBytes(path("zero.txt"), std::string("AB\0C", 4));
    EXPECT_EQ(textOf(call(tvReadFile, {text(path("zero.txt"))})), "AB");
    EXPECT_EQ(lastResult(), 0);
    writeFileBytes(path("empty.txt"), "");
    // An empty file is a good read, not a failed one: the error code stored here has to be
    // replaced by 0.
    storeResult(resultReadFailed);
    EXPECT_EQ(textOf(call(tvReadFile, {text(path("empty.txt"))})), "");
    EXPECT_EQ(lastResult(), 0);
}

TEST_F(TextFiles, MissingNamesAndFoldersGiveCodeOne) {
    std::filesystem::create_directory(path("folder"));
    for (const std::string& name : {path("missing.txt"), path("folder"), nested("no/such/folder/x.txt")}) {
        SCOPED_TRACE(name);
        storeResult(resultOk);
        EXPECT_EQ(textOf(call(tvReadFile, {text(name)})), "");
        EXPECT_EQ(lastResult(), resultFileNotFound);
        EXPECT_EQ(textOf(call(tvReadFile, {text(name), text("key")})), "");
        EXPECT_EQ(lastResult(), resultFileNotFound);
    }
    // Unlike the writing methods, a read must not make the missing folders on its way to the name.
    EXPECT_FALSE(exists(path("no")));
}

TEST_F(TextFiles, InsertPutsTheTextBeforeTheContentAndCreatesMissingFiles) {
    writeFileBytes(path("cd.txt"), "CD");
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(path("cd.txt")), text("AB")})), 0);
    EXPECT_EQ(content("cd.txt"), "ABCD");
    // A missing file, in a missing folder: created with the text alone. The
    // read of the old content stored 1 on the way; the final code replaces it.
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(nested("new/ab.txt")), text("AB")})), 0);
    EXPECT_EQ(content("new/ab.txt"), "AB");
    // An existing empty file, and an empty text.
    writeFileBytes(path("empty.txt"), "");
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(path("empty.txt")), text("xy")})), 0);
    // Inserting an empty text succeeds and changes nothing, so the "xy" of the call before is
    // still the whole content.
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(path("empty.txt")), text("")})), 0);
    EXPECT_EQ(content("empty.txt"), "xy");
}

TEST_F(TextFiles, AppendAddsBehindTheContentAndCreatesMissingFilesAndFolders) {
    EXPECT_EQ(codeOf(call(tvAppendFile, {text(nested("a/b/c.txt")), text("one")})), 0);
    EXPECT_EQ(codeOf(call(tvAppendFile, {text(nested("a/b/c.txt")), text(" two")})), 0);
    EXPECT_EQ(content("a/b/c.txt"), "one two");
    EXPECT_EQ(codeOf(call(tvWriteFile, {text(nested("a/b/c.txt")), text("new")})), 0);
    EXPECT_EQ(content("a/b/c.txt"), "new") << "a write replaces the whole content";
    EXPECT_EQ(codeOf(call(tvWriteFile, {text(nested("x/y/k.txt")), text("keyed"), text("k")})), 0);
    // Five characters enciphered fill one block of 8 bytes.
    EXPECT_EQ(content("x/y/k.txt").size(), 8u);
}

TEST_F(TextFiles, AFileHeldOpenByAScriptGivesCodeThreeAndStaysAsItIs) {
    const std::string file = path("held.txt");
    writeFileBytes(file, "held content");
    const int32_t fileNum = openScriptFile(file.c_str(), "rw");
    ASSERT_NE(fileNum, 0);
    // Every method is refused while the file is open, the read included. The content check after
    // the close shows that none of the refused writes had already emptied or changed the file.
    EXPECT_EQ(codeOf(call(tvWriteFile, {text(file), text("x")})), resultOpenFailed);
    EXPECT_EQ(codeOf(call(tvWriteFile, {text(file), text("x"), text("key")})), resultOpenFailed);
    EXPECT_EQ(codeOf(call(tvAppendFile, {text(file), text("x")})), resultOpenFailed);
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(file), text("x")})), resultOpenFailed);
    EXPECT_EQ(textOf(call(tvReadFile, {text(file)})), "");
    EXPECT_EQ(lastResult(), resultOpenFailed);
    closeScriptFile(fileNum);
    EXPECT_EQ(content("held.txt"), "held content");
}

TEST_F(TextFiles, AFolderThatCannotBeMadeGivesCodeFive) {
    writeFileBytes(path("plainfile"), "not a folder");
    // A plain file stands where a parent folder is needed, so "sub" cannot be made below it,
    // whatever the rights of the user running the test.
    const std::string file = nested("plainfile/sub/x.txt");
    EXPECT_EQ(codeOf(call(tvWriteFile, {text(file), text("x")})), resultFolderFailed);
    EXPECT_EQ(codeOf(call(tvAppendFile, {text(file), text("x")})), resultFolderFailed);
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(file), text("x")})), resultFolderFailed);
}

TEST_F(TextFiles, AnArgumentThatIsNoTextEndsTheCallWithTheHostStatus) {
    // This code must still be there at the end: a call that stops at an argument of the wrong type
    // reports through its status and leaves the last result alone.
    storeResult(resultNothingRead);
    EXPECT_NE(call(tvWriteFile, {text(path("x.txt")), integer(5)}).status, statusOk);
    EXPECT_NE(call(tvReadFile, {integer(5)}).status, statusOk);
    EXPECT_NE(call(tvInsertFile, {text(path("x.txt")), list()}).status, statusOk);
    // The path argument was good in two of the calls, so this shows that they ended before making
    // the file.
    EXPECT_FALSE(exists(path("x.txt")));
    EXPECT_EQ(lastResult(), resultNothingRead);
}

// Each memory-short path gives code 6, leaves the file as it was, and leaks
// nothing (the fixture counts blocks and values at the end).
TEST_F(TextFiles, NoMemoryGivesCodeSixAndTouchesNoFile) {
    const std::string file = path("kept.txt");
    writeFileBytes(file, "old content");
    const struct {
        const char* name;
        uint32_t failingAllocation;
        int32_t method;
        bool withKey;
    } kCases[] = {
        {"read: the content", 1, tvReadFile, false},
        {"read with a key: the content, with room to decipher it in place", 1, tvReadFile, true},
        {"write with a key: the enciphered copy", 1, tvWriteFile, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The arguments are made after the fault is armed, so the expected codes rely on making a
        // value not using up the failing allocation.
        host().failAllocation(c.failingAllocation);
        Call result{};
        if (c.method == tvReadFile) {
            result = c.withKey ? call(c.method, {text(file), text("key")}) : call(c.method, {text(file)});
            EXPECT_EQ(textOf(result), "");
            EXPECT_EQ(lastResult(), resultOutOfMemory);
        } else {
            result = c.withKey ? call(c.method, {text(file), text("new"), text("key")})
                               : call(c.method, {text(file), text("new")});
            EXPECT_EQ(codeOf(result), resultOutOfMemory);
        }
        host().failAllocation(0);
        // For the keyed write this fixes an order: the enciphered copy has to be obtained before
        // the old file is touched.
        EXPECT_EQ(content("kept.txt"), "old content");
    }
    // An insert moves the old content through a fixed block: no memory needed.
    host().failAllocation(1, true);
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(file), text("new")})), resultOk);
    host().failAllocation(0);
    EXPECT_EQ(content("kept.txt"), "newold content");
}

TEST_F(TextFiles, AFileTooLargeToHoldGivesCodeSix) {
    const std::string file = path("huge.bin");
    writeFileBytes(file, "");
    std::error_code error;
    // A filesystem without sparse files would really write the 4 GiB.
    const std::filesystem::space_info space = std::filesystem::space(folder(), error);
    if (error || space.available < (uint64_t{8} << 30)) GTEST_SKIP() << "not enough room for a 4 GiB file";
    // The size is just past what 32 bits hold. Narrowed to 32 bits it would be 16, and a reader
    // that did so would take the file for a tiny one and succeed.
    std::filesystem::resize_file(file, (uint64_t{1} << 32) + 16, error);
    if (error) GTEST_SKIP() << "no sparse file of 4 GiB here";
    EXPECT_EQ(textOf(call(tvReadFile, {text(file)})), "");
    EXPECT_EQ(lastResult(), resultOutOfMemory);
    EXPECT_EQ(codeOf(call(tvInsertFile, {text(file), text("x")})), resultOutOfMemory);
    EXPECT_EQ(std::filesystem::file_size(file), (uint64_t{1} << 32) + 16);
    std::filesystem::remove(file);
}

#if !defined(_WIN32)
// Writes that pass a file-size limit fail with 4; an insert fails before it
// moves a byte and the old content stays whole.
TEST_F(TextFiles, AFailedWriteGivesCodeFourAndAFailedInsertKeepsTheOldContent) {
    // A repeating alphabet rather than one letter, so that content moved to the wrong place shows
    // up in the comparison.
    std::string old;
    for (int i = 0; i < 1000; ++i) old += static_cast<char>('a' + i % 26);
    const std::string file = path("limited.txt");
    writeFileBytes(file, old);
    const std::string inserted(100, '#');
    // Only the exit status comes back from the child, so the body returns the method's code and
    // the checks stay in the parent. Changes to files do last, and the parent reads them
    // afterwards.
    const auto run = [&](int32_t method, const std::string& target) {
        return withFileSizeLimit(1050, [&] {
            return host().integerOf(call(method, {text(target), text(inserted)}).result);
        });
    };
    // 1000 old bytes and 100 new ones make 1100, which is 50 over the limit.
    EXPECT_EQ(run(tvInsertFile, file), resultWriteFailed);
    EXPECT_EQ(content("limited.txt"), old);
    EXPECT_EQ(run(tvWriteFile, path("big.txt")), 0) << "100 bytes pass the limit";
    EXPECT_EQ(withFileSizeLimit(
                  50,
                  [&] {
                      return host().integerOf(call(tvWriteFile, {text(path("big.txt")), text(inserted)}).result);
                  }),
              resultWriteFailed);
    // Within the limit the insert goes through.
    EXPECT_EQ(withFileSizeLimit(1100,
                                [&] {
                                    return host().integerOf(call(tvInsertFile, {text(file), text(inserted)}).result);
                                }),
              0);
    // The file now has 1100 bytes, exactly the limit just used, so a file may reach its limit.
    // That is already beyond the 1050 that `run` sets, so the append below has no room for even
    // one byte.
    EXPECT_EQ(content("limited.txt"), inserted + old);
    // An append that passes the limit fails with 4.
    EXPECT_EQ(run(tvAppendFile, file), resultWriteFailed);
}
#endif

}  // namespace
}  // namespace tarvex
