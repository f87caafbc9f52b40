// The method table text the library registers under "msgTable": the header
// line, one "* " line per method in number order, and closing comments.
#include "methods/method_table.h"

#include "methods/method_list.h"

namespace tarvex {

// The extern declaration in method_table.h gives this array external linkage; without that
// include, a constexpr at namespace scope would be private to this file. It is constexpr so that
// tableMatchesList can read it while compiling. That check covers names and order only, so a
// changed parameter must be matched by hand in the handler: `float Data` of tvWriteULong goes with
// checkFloat, and a closing `*` with optText.
constexpr char methodTableText[] =
    R"TABLE(xtra Tarvex
new object me

* tvFileResult -- returns result of last function

-- Text file functions
* tvReadFile string FileName, * -- reads entire text file, with optional encryption
* tvWriteFile string FileName, string Text, * -- writes entire text file, with optional encryption
* tvAppendFile string FileName, string Text -- appends text to end of text file
* tvInsertFile string FileName, string Text -- inserts text at start of text file

-- Binary file functions
* tvReadBinFile string FileName -- reads entire binary file
* tvWriteBinFile string FileName, list Data -- writes entire binary file
* tvAppendBinFile string FileName, list Data -- appends binary data to end of file
* tvInsertBinFile string FileName, list Data -- inserts binary data to start of file

-- List file functions
* tvReadList string FileName, * -- reads list from disk, with optional encryption
* tvWriteList string FileName, list Data, * -- writes list to disk, with optional encryption

-- File reading/writing functions
* tvGetFile string FileName, string Mode -- opens file
* tvMovePointer integer fileNum, integer move, string from -- moves file pointer
* tvGetPointer integer fileNum -- returns current file pointer position
* tvSeekTo integer fileNum, string Text -- moves pointer to start of Text
* tvSeekAfter integer fileNum, string Text -- moves pointer after Text
* tvClearFile integer fileNum -- deletes everything from file
* tvEndFile integer fileNum -- deletes everything after current pointer position
* tvCloseFile integer fileNum -- closes file

* tvReadText integer fileNum, integer Characters -- reads text from file
* tvWriteText integer fileNum, string Text -- writes text to file
* tvInsertText integer fileNum, string Text -- inserts text into file

* tvReturnStyle string type -- sets the return character style
* tvReadLine integer fileNum -- reads next line from file
* tvWriteLine integer fileNum, string Text -- writes line to file
* tvInsertLine integer fileNum, string Text -- inserts line into file
* tvReadChunk integer fileNum, string Chunk -- reads the next chunk from the file

* tvReadBin integer fileNum, integer Bytes -- reads data from file
* tvWriteBin integer fileNum, list Data -- writes data to file
* tvInsertBin integer fileNum, list Data -- inserts data into file

* tvByteOrder string order -- sets byte order to use
* tvReadByte integer fileNum -- reads signed byte from file
* tvReadUByte integer fileNum -- reads unsigned byte from file
* tvWriteByte integer fileNum, integer Data -- writes signed byte to file
* tvWriteUByte integer fileNum, integer Data -- writes unsigned byte to file
* tvInsertByte integer fileNum, integer Data -- inserts signed byte to file
* tvInsertUByte integer fileNum, integer Data -- inserts unsigned byte to file
* tvReadShort integer fileNum -- reads signed short from file
* tvReadUShort integer fileNum -- reads unsigned short from file
* tvWriteShort integer fileNum, integer Data -- writes signed short to file
* tvWriteUShort integer fileNum, integer Data -- writes unsigned short to file
* tvInsertShort integer fileNum, integer Data -- inserts signed short to file
* tvInsertUShort integer fileNum, integer Data -- inserts unsigned short to file
* tvReadLong integer fileNum -- reads signed long from file
* tvReadULong integer fileNum -- reads unsigned long from file
* tvWriteLong integer fileNum, integer Data -- writes signed long to file
* tvWriteULong integer fileNum, float Data -- writes unsigned long to file
* tvInsertLong integer fileNum, integer Data -- inserts signed long to file
* tvInsertULong integer fileNum, float Data -- inserts unsigned long to file


-- Version 1.0
-- Copyright (c) 2026 the Tarvex developers. All rights reserved.
-- https://tarvex.example.org
-- Contact: support@tarvex.example.org

)TABLE";

// sizeof counts the NUL that ends the literal, hence the minus one.
constexpr uint32_t methodTableLength = sizeof(methodTableText) - 1;

namespace {

// True when the "* " lines of the text name the methods of the method list,
// each once, in number order: a line for a method the list lacks, or a listed
// method without its line, fails to compile.
constexpr bool tableMatchesList() {
    // Raised before each use, so the first "* " line is compared with methodNames[1],
    // tvFileResult, and the empty name at index 0 is never used.
    int number = 0;
    bool lineStart = true;
    for (uint32_t i = 0; i < methodTableLength; ++i) {
        // Only a star at the start of a line counts, so the `*` closing the parameters of
        // tvReadFile is passed over. Reading i + 1 stays inside the array, because after the last
        // character comes the NUL.
        const bool methodLine = lineStart && methodTableText[i] == '*' && methodTableText[i + 1] == ' ';
        // Set for the next character, after methodLine has used the old value and before the
        // continue, which would otherwise skip the update.
        lineStart = methodTableText[i] == '\n';
        if (!methodLine) continue;
        // Checked before methodNames is indexed, as its last entry is at methodCount.
        if (++number > methodCount) return false;
        const char* name = methodNames[number];
        uint32_t at = i + 2;
        // Cannot run past the text: the closing NUL differs from any character of a name, so the
        // comparison fails there at the latest.
        for (; *name; ++name, ++at)
            if (methodTableText[at] != *name) return false;
        // The name must end here too, or a longer one would pass as its prefix. With tvReadBin
        // expected and tvReadBinFile in the text, all nine characters match and the `F` that
        // follows gives false.
        if (methodTableText[at] != ' ' && methodTableText[at] != ',' && methodTableText[at] != '\n') return false;
    }
    // Catches missing lines at the end of the text, which no comparison above would notice: with
    // the last method's line gone, number stops at methodCount - 1.
    return number == methodCount;
}
// A new method therefore needs its TV_METHODS entry and its table line at the same position, along
// with a raised methodCount, before this compiles.
static_assert(tableMatchesList(), "the method table text and the method list in methods/method_list.h disagree");

}  // namespace

}  // namespace tarvex
