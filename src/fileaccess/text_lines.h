// Text, lines and searching at the file pointer of an open file. Each
// operation reads in blocks, through a read-ahead window, and places the
// pointer exactly where a byte-by-byte scan would leave it.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"

namespace tarvex {

// Sets returnStyle from the word's first character: M or m Mac, U or u Unix,
// anything else Windows.
void parseReturnStyle(const char* word);
// Writes or inserts (writeInsert) a text up to its terminator. True when the
// system took it.
bool writeText(FileHandle file, const char* text, uint32_t flags);
// Writes or inserts the text followed by the line end of returnStyle, as one
// block. False when the system refused or no memory could be had.
bool writeLine(FileHandle file, const char* text, uint32_t flags);
// Reads the line at the pointer and moves the pointer behind its line end (CR,
// LF, CR LF or LF CR). Gives a new block of host memory and stores 0; at the
// end of the file, or when the line cannot be read, gives null and stores 8;
// without memory for the line, null and 6 with the pointer at the line's start.
char* readLine(FileHandle file);
// Finds the chunk (ASCII letters in either case) between the pointer and the
// end, gives the text before it in a new block, stores 0 and moves the
// pointer behind the occurrence. Not found: null, 8, the pointer stays. No
// memory for the text: null, 6, the pointer stays.
char* readChunk(FileHandle file, const char* chunk);
// Finds the text as readChunk does and moves the pointer to its first byte, or
// behind it when `after` is true. Not found: false, the pointer stays.
// Stores nothing.
bool seekText(FileHandle file, const char* text, bool after);

}  // namespace tarvex
