// The primitives every operation on an open file is built from: pointer moves
// by origin word, position and remaining length, reading a block, and writing
// by overwriting or by insertion.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"

namespace tarvex {

// Write flags.
enum WriteFlags : uint32_t {
    writePlain = 1,
    writeAtEnd = 2,  // writeOneByte moves to the end first; writeBlock ignores it
    writeInsert = 4,
};

// The all-ones position that a failed position query gives.
constexpr uint32_t noPosition = 0xFFFFFFFFu;

// Moves the pointer to the origin named by the word's first character (B, b,
// S, s: start; E, e: end; anything else: current) plus `distance`. False when
// the system refused, for instance a target before the start.
bool seekFrom(FileHandle file, int32_t distance, const char* originWord);
// Moves the pointer to an absolute position.
bool seekToPosition(FileHandle file, uint64_t position);
// Moves the pointer by `distance` from where it stands.
bool seekBy(FileHandle file, int64_t distance);
// The pointer, or noPosition when the system cannot tell.
uint32_t currentPosition(FileHandle file);
// Bytes from the pointer to the end; 0 at or past the end. The pointer stays.
uint32_t remainingLength(FileHandle file);
// The file's size; false and 0 when the system cannot tell.
bool fileSize(FileHandle file, uint32_t& size);
// Reads up to `count` bytes at the system's pointer; it advances by
// `bytesRead`. For a file that may hold read-ahead bytes, only after settle.
bool readBytes(FileHandle file, void* buffer, uint32_t count, uint32_t& bytesRead);
// Reads up to `count` bytes at the script's pointer, through the file's
// read-ahead buffer when it has one; the pointer advances by `bytesRead`.
// False when a read failed (the bytes before it are consumed all the same).
bool readAtPointer(FileHandle file, void* buffer, uint32_t count, uint32_t& bytesRead);
// Reads up to `count` bytes (negative: the rest of the file) into a new
// zero-terminated block of host memory, count + 1 bytes, owned by the caller.
// Stores lastResult 0 after a read and 2 after a failed one; gives null (and
// stores nothing) for a count of 0 or when no memory could be had.
char* readBlock(FileHandle file, int32_t count, uint32_t& bytesRead);
// The block in which an insert moves the bytes behind the pointer.
constexpr uint32_t insertBlockBytes = 1u << 20;

// Writes `count` bytes at the pointer, over what stands there. The space
// past the end is reserved first; on failure the file keeps its length and
// content and the pointer stays. True when the bytes were written.
bool overwriteAt(FileHandle file, const void* bytes, uint32_t count);
enum class InsertOutcome { done, readFailed, writeFailed };
// Inserts `count` bytes at the pointer: reserves the final size, moves the
// bytes behind the pointer back by `count` in blocks of insertBlockBytes from
// the end, and writes the new bytes; the pointer then stands at the end. Any
// failure puts back what moved: the file holds its old bytes and the pointer
// stays. With bytes behind the pointer it stores 0, or 2 when reading them
// failed; at the end of the file it stores nothing. Memory never fails it.
InsertOutcome insertAt(FileHandle file, const void* bytes, uint32_t count);
// Writes `count` bytes at the pointer, or inserts them there with
// writeInsert (the pointer then stands at the end of the file). True when the
// bytes were written; on failure the file and the pointer are as before.
bool writeBlock(FileHandle file, const void* bytes, uint32_t count, uint32_t flags);
// Writes the low 8 bits of `value` as writeBlock would, or at the end with
// writeAtEnd.
bool writeOneByte(FileHandle file, int32_t value, uint32_t flags);
// Empties the file; the pointer is 0.
void clearFile(FileHandle file);
// Cuts the file at the pointer (tvEndFile).
void endFile(FileHandle file);

}  // namespace tarvex
