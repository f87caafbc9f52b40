// A file operand of "-": the data commands read standard input and write
// standard output byte for byte what they read from and write to files.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "commands/commands.h"
#include "test_files.h"
#include "xtra_test_support.h"

namespace tarvex::standalone {
namespace {

// Built from the source folder, so the fixtures are found whatever the current folder is.
std::string fixture(const char* name) {
    return testing::readFileBytes(std::string(TARVEX_SOURCE_DIR) + "/tests/scripts/commands/" + name);
}

struct Outcome {
    // A value no run has set yet; runWith overwrites it in each branch of its switch.
    int status = -1;
    std::string out;
};

// Runs the command line with `input` as standard input, and takes what it
// printed on standard output.
Outcome runWith(const std::vector<std::string>& args, const std::string& input) {
    CommandLine line;
    std::string message;
    EXPECT_TRUE(parseCommandLine(args, line, message)) << message;
    std::istringstream in(input);
    std::ostringstream out;
    // Giving a stream a new buffer also clears its state flags, so an end of input reached in one
    // run does not carry over into the next.
    std::streambuf* const oldIn = std::cin.rdbuf(in.rdbuf());
    std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
    Outcome outcome;
    switch (line.command) {
        case Command::exportList:
            outcome.status = exportCommand(line, nullptr);
            break;
        case Command::importList:
            outcome.status = importCommand(line, nullptr);
            break;
        case Command::decipher:
            outcome.status = decipherCommand(line, nullptr);
            break;
        // Takes encipher and any command not named above, so a test for another command needs its
        // own case here first.
        default:
            outcome.status = encipherCommand(line, nullptr);
    }
    // Both buffers go back before in and out are destroyed at the end of the function; the
    // captured text is still held by out and is read afterwards.
    std::cin.rdbuf(oldIn);
    std::cout.rdbuf(oldOut);
    outcome.out = out.str();
    return outcome;
}

// The fixtures form two pairs, data.lst with data.json and note.enc with note.txt, and each pair
// is run in both directions: what one row feeds in, another expects out. The cipher rows share the
// key pw, which ties note.enc to that key.
TEST(StreamOperands, DashIsStandardInputOrOutputByteForByte) {
    const std::string list = fixture("data.lst");
    const std::string json = fixture("data.json");
    const std::string enciphered = fixture("note.enc");
    const std::string text = fixture("note.txt");
    const std::string commands = std::string(TARVEX_SOURCE_DIR) + "/tests/scripts/commands/";
    const std::string xtra = testing::xtraPath();
    // With an empty list the export row would feed in nothing and the import rows would expect
    // nothing, so the test stops here instead.
    ASSERT_FALSE(list.empty());
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string input;
        std::string printed;
    } kCases[] = {
        {"export from standard input", {"export", "-"}, list, json},
        {"import to standard output", {"import", commands + "data.json", "-", "--xtra", xtra}, "", list},
        {"import from and to standard streams", {"import", "-", "-", "--xtra", xtra}, json, list},
        {"decipher standard input", {"decipher", "-", "--key", "pw", "--xtra", xtra}, enciphered, text},
        {"encipher to standard output", {"encipher", "-", "--key", "pw", "--xtra", xtra}, text, enciphered},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // The row that imports from a named file gets an empty standard input, so its output can
        // come from nowhere but that file.
        const Outcome outcome = runWith(c.args, c.input);
        EXPECT_EQ(outcome.status, exitOk);
        EXPECT_EQ(outcome.out, c.printed);
    }
    // A refused input writes nothing to standard output.
    const Outcome refused = runWith({"import", "-", "-", "--xtra", xtra}, "[1,");
    // The input "[1," breaks off after the comma and is no complete JSON array. Checking the
    // status as well shows that the empty output comes from a refusal and not from a run that
    // succeeded silently.
    EXPECT_EQ(refused.status, exitScriptError);
    EXPECT_EQ(refused.out, "");
}

}  // namespace
}  // namespace tarvex::standalone
