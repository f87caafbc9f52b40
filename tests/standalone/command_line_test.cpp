// The one command line: how the table reads every command's arguments, and
// the usage and the manual page that come from the same table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/shell_paths.h"
#include "cli/usage.h"
#include "test_files.h"

namespace tarvex::standalone {
namespace {

// Feeds argument lists to parseCommandLine and checks what it makes of them: the action, command,
// operands and key on success, or the exact message on refusal. read() gathers that outcome in a
// new Read, so each case starts from an empty CommandLine. The later tests walk commandRows and
// optionRows and compare the usage texts with them, then compare the manual page with the text
// made by manPageSections. A change to the tables therefore has to be followed by the manual page,
// or the last test fails.
struct Read {
    bool ok = false;
    CommandLine line;
    std::string message;
};

Read read(const std::vector<std::string>& args) {
    Read r;
    r.ok = parseCommandLine(args, r.line, r.message);
    return r;
}

TEST(CommandLine, TheSameOptionsAnywhereForEveryCommand) {
    // The rows with a key put it before the command, between the operands or after them; its value
    // k must not be taken for a command or an operand. A lone - is an operand, and after -- so is
    // a text that starts with dashes.
    const struct {
        const char* name;
        std::vector<std::string> args;
        Command command;
        std::vector<std::string> operands;
        std::string key;
    } kAccepted[] = {
        {"key after, with =", {"export", "x.lst", "--key=k"}, Command::exportList, {"x.lst"}, "k"},
        {"key before the command", {"--key", "k", "export", "x.lst"}, Command::exportList, {"x.lst"}, "k"},
        {"import, key between",
         {"import", "a.json", "--key", "k", "b.lst"},
         Command::importList,
         {"a.json", "b.lst"},
         "k"},
        {"export from standard input", {"export", "-"}, Command::exportList, {"-"}, ""},
        {"decipher standard input", {"decipher", "-", "--key", "k"}, Command::decipher, {"-"}, "k"},
        {"encipher to standard output", {"encipher", "--key=k", "-"}, Command::encipher, {"-"}, "k"},
        {"-- ends the options", {"run", "--", "--odd.ls"}, Command::run, {"--odd.ls"}, ""},
        {"help for a command", {"help", "encipher"}, Command::help, {"encipher"}, ""},
        {"the interactive mode", {"--echo"}, Command::interactive, {}, ""},
    };
    for (const auto& c : kAccepted) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.args);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(r.line.action, CommandLine::Action::run);
        EXPECT_EQ(r.line.command, c.command);
        EXPECT_EQ(r.line.operands, c.operands);
        EXPECT_EQ(r.line.value("--key"), c.key);
    }
}

TEST(CommandLine, HelpAndVersionAfterAnyCommand) {
    for (const CommandRow& row : commandRows) {
        SCOPED_TRACE(std::string(row.name));
        for (const char* option : {"--help", "-h", "--version", "-V"}) {
            std::vector<std::string> args;
            // A row with an empty name stands for running without a command, so only the option is
            // passed. No row gets operands or a key: asking for help or the version has to succeed
            // without what the command otherwise needs.
            if (!row.name.empty()) args.emplace_back(row.name);
            args.emplace_back(option);
            const Read r = read(args);
            ASSERT_TRUE(r.ok) << r.message;
            EXPECT_EQ(r.line.command, row.command);
            // For -h the second character is h, for --help the third. --version has v there, and
            // for -V index 2 is the closing zero, so reading it stays inside the text.
            const bool help = option[1] == 'h' || option[2] == 'h';
            EXPECT_EQ(r.line.action, help ? CommandLine::Action::help : CommandLine::Action::version);
        }
    }
}

TEST(CommandLine, MistakesAreNamedAndNoOperandIsRepeated) {
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::string message;
    } kRefused[] = {
        {"unknown command", {"frob"}, "unknown command frob; to run a script: tarvex run frob"},
        {"unknown option", {"run", "-", "--frob"}, "unknown option --frob"},
        {"option of another command", {"export", "x.lst", "--xtra", "lib"}, "export takes no --xtra"},
        {"key for a script",
         {"run", "x.ls", "--key", "k"},
         "run takes no --key; a script passes its key to the method it calls"},
        {"missing key", {"decipher", "x.txt"}, "decipher needs --key KEY, and a KEY that is not empty"},
        {"empty key", {"encipher", "x.txt", "--key="}, "encipher needs --key KEY, and a KEY that is not empty"},
        {"missing operands",
         {"import", "a.json"},
         "import needs a JSONFILE (or - for standard input) and a LISTFILE (or - for standard output)"},
        {"key typed without --key",
         {"decipher", "x.txt", "secret", "--key", "k"},
         "decipher takes a FILE; an argument is left over"},
        {"operand of methods", {"methods", "x"}, "methods takes no operand; an argument is left over"},
        {"flag with a value", {"run", "x.ls", "--echo=1"}, "--echo takes no value"},
        {"value missing", {"run", "x.ls", "--xtra"}, "--xtra needs a value"},
        {"ordinal 0", {"run", "x.ls", "--fail-io", "0"}, "--fail-io needs a whole number from 1, not 0"},
        {"ordinal text",
         {"run", "x.ls", "--fail-allocation=2x"},
         "--fail-allocation needs a whole number from 1, not 2x"},
        {"library from a stream",
         {"methods", "--xtra", "-"},
         "--xtra - names standard input or output, not a PATH (./- names a file called -)"},
        {"help for no command", {"help", "frob"}, "unknown command frob"},
        {"empty script", {"run", ""}, "run: an empty SCRIPT names nothing"},
    };
    for (const auto& c : kRefused) {
        SCOPED_TRACE(c.name);
        const Read r = read(c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, c.message);
        // One row leaves the word secret over, as a key typed without --key would be. The message
        // may only say that an argument is left.
        EXPECT_EQ(r.message.find("secret"), std::string::npos);
    }
}

TEST(CommandLine, DeviceNamesAreKnownOnEveryBuild) {
    // The name is taken from the last part of the path, without a drive letter, up to its first
    // dot, and with trailing spaces and letter case ignored: prn.tar.gz gives PRN, and aux .txt
    // gives AUX. nul/x.ls gives nothing because its last part is x.ls, and com10.ls gives nothing
    // because the whole name has to match.
    const struct {
        const char* path;
        const char* device;
    } kPaths[] = {
        {"nul", "NUL"},        {"NUL.ls", "NUL"},    {"dir/con.json", "CON"}, {"C:\\x\\com1.lst", "COM1"},
        {"lpt9.txt", "LPT9"},  {"conin$", "CONIN$"}, {"nul:", "NUL"},         {"aux .txt", "AUX"},
        {"prn.tar.gz", "PRN"}, {"C:nul", "NUL"},     {"nully.ls", ""},        {"com10.ls", ""},
        {"console.ls", ""},    {"my.nul", ""},       {"nul/x.ls", ""},        {"comx", ""},
    };
    for (const auto& c : kPaths) EXPECT_EQ(deviceNamed(c.path), c.device) << c.path;
    // Where the system opens the device, the file operands refuse it.
    const Read r = read({"run", "nul.ls"});
    // Recognising a device name is the same on every build, but refusing it is not: the same
    // arguments are refused where devicesByName is true and accepted elsewhere. The import below
    // shows that its second operand is checked like the script here.
    EXPECT_EQ(r.ok, !devicesByName);
    if (devicesByName) {
        EXPECT_EQ(r.message,
                  "run: the SCRIPT nul.ls names the device NUL, which Windows opens in every folder, not a file");
    }
    EXPECT_EQ(read({"import", "data.json", "lpt1.lst"}).ok, !devicesByName);
}

// Every option and command of the table is in the usage texts, and each
// command's usage shows exactly the options it takes.
TEST(CommandLine, TheUsageShowsTheTable) {
    const std::string overview = overviewUsage();
    for (const CommandRow& row : commandRows) EXPECT_NE(overview.find(synopsis(row.command)), std::string::npos);
    for (const OptionRow& option : optionRows) {
        SCOPED_TRACE(std::string(option.name));
        EXPECT_NE(overview.find(std::string(option.name)), std::string::npos);
        for (const CommandRow& row : commandRows) {
            const std::string usage = commandUsage(row.command);
            const bool takes = (option.commands & commandBit(row.command)) != 0;
            // The name counts only after two spaces or after a comma and a space, so a mention
            // that follows anything else does not pass for an entry. Comparing with takes fails
            // both for an option left out and for one shown without being taken.
            EXPECT_EQ(usage.find("  " + std::string(option.name)) != std::string::npos ||
                          usage.find(", " + std::string(option.name)) != std::string::npos,
                      takes)
                << synopsis(row.command);
        }
    }
}

// The manual page holds, between its markers, exactly what the table makes
// of its synopsis, commands, options and exit statuses. On a difference the
// test names the first line that differs and leaves the table's text in
// tarvex.1.expected in its current folder.
TEST(CommandLine, TheManualPageAgreesWithTheTable) {
    const std::string page = testing::readFileBytes(std::string(TARVEX_SOURCE_DIR) + "/docs/tarvex.1");
    const size_t begin = page.find(manPageBegin);
    const size_t end = page.find(manPageEnd);
    ASSERT_NE(begin, std::string::npos) << "docs/tarvex.1 lacks the line " << manPageBegin;
    ASSERT_NE(end, std::string::npos) << "docs/tarvex.1 lacks the line " << manPageEnd;
    // held starts after the begin marker and stops before the end marker, so neither marker is
    // part of the comparison.
    const size_t from = begin + manPageBegin.size();
    const std::string held = page.substr(from, end - from);
    const std::string made = manPageSections();
    if (held == made) return;
    testing::writeFileBytes("tarvex.1.expected", made);
    std::istringstream heldLines(held), madeLines(made);
    std::string heldLine, madeLine;
    std::ptrdiff_t number = std::count(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(from), '\n');
    for (;;) {
        ++number;
        const bool moreHeld = static_cast<bool>(std::getline(heldLines, heldLine));
        const bool moreMade = static_cast<bool>(std::getline(madeLines, madeLine));
        if (!moreHeld && !moreMade) break;
        // A text that ends early counts as a difference at that line, with (its end) shown for it.
        // Only the first difference is reported, because one added line would make the rest differ
        // too.
        if (moreHeld != moreMade || heldLine != madeLine) {
            ADD_FAILURE() << "docs/tarvex.1 line " << number
                          << " differs from the command table's text:\n  page:  " << (moreHeld ? heldLine : "(its end)")
                          << "\n  table: " << (moreMade ? madeLine : "(its end)")
                          << "\n(the table's whole part is in tarvex.1.expected)";
            return;
        }
    }
}

}  // namespace
}  // namespace tarvex::standalone
