// The handlers of the file-access methods, 12 to 27: opening and closing, the
// pointer, text, lines and searching.
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/text_lines.h"
#include "methods/handler_support.h"
#include "methods/handlers.h"

namespace tarvex::handlers {

namespace {

// tvWriteText and its twins: a file number and a text, written by `write`;
// the result is 1 when the write succeeded.
HostStatus writeWith(CallRecord* record, bool (*write)(FileHandle, const char*, uint32_t), uint32_t flags) {
    FileHandle file = noFile;
    host::BorrowedText text;
    TV_TRY(host::checkFileNumber(record, 0, file));
    TV_TRY(host::checkText(record, 1, text));
    return host::integerResult(record, write(file, text.get(), flags) ? 1 : 0);
}

HostStatus seekWith(CallRecord* record, bool after) {
    FileHandle file = noFile;
    host::BorrowedText text;
    TV_TRY(host::checkFileNumber(record, 0, file));
    TV_TRY(host::checkText(record, 1, text));
    return host::integerResult(record, seekText(file, text.get(), after) ? 1 : 0);
}

// tvClearFile and tvEndFile: a file number, no result.
HostStatus cutWith(CallRecord* record, void (*cut)(FileHandle)) {
    FileHandle file = noFile;
    TV_TRY(host::checkFileNumber(record, 0, file));
    cut(file);
    return statusOk;
}

}  // namespace

TV_HANDLER(tvGetFile) {
    host::BorrowedText name;
    host::BorrowedText mode;
    TV_TRY(host::checkText(record, 0, name));
    TV_TRY(host::checkText(record, 1, mode));
    return host::integerResult(record, openScriptFile(name.get(), mode.get()));
}

TV_HANDLER(tvMovePointer) {
    FileHandle file = noFile;
    int32_t distance = 0;
    host::BorrowedText from;
    TV_TRY(host::checkFileNumber(record, 0, file));
    TV_TRY(host::checkInteger(record, 1, distance));
    TV_TRY(host::checkText(record, 2, from));
    return host::integerResult(record, seekFrom(file, distance, from.get()) ? 1 : 0);
}

TV_HANDLER(tvGetPointer) {
    FileHandle file = noFile;
    TV_TRY(host::checkFileNumber(record, 0, file));
    // The all-ones failure value reaches the script as -1.
    return host::integerResult(record, static_cast<int32_t>(currentPosition(file)));
}

TV_HANDLER(tvSeekTo) { return seekWith(record, false); }

TV_HANDLER(tvSeekAfter) { return seekWith(record, true); }

TV_HANDLER(tvClearFile) { return cutWith(record, clearFile); }

TV_HANDLER(tvEndFile) { return cutWith(record, endFile); }

TV_HANDLER(tvCloseFile) {
    int32_t number = 0;
    TV_TRY(host::checkInteger(record, 0, number));
    closeScriptFile(number);
    return statusOk;
}

TV_HANDLER(tvReadText) {
    FileHandle file = noFile;
    int32_t characters = 0;
    TV_TRY(host::checkFileNumber(record, 0, file));
    TV_TRY(host::checkInteger(record, 1, characters));
    uint32_t bytesRead = 0;
    // No block (nothing asked, nothing left, no memory, a failed read) gives the empty text.
    return host::textResult(record, readBlock(file, characters, bytesRead));
}

TV_HANDLER(tvWriteText) { return writeWith(record, writeText, writePlain); }

TV_HANDLER(tvInsertText) { return writeWith(record, writeText, writeInsert); }

TV_HANDLER(tvReturnStyle) {
    host::BorrowedText type;
    TV_TRY(host::checkText(record, 0, type));
    parseReturnStyle(type.get());
    return statusOk;
}

TV_HANDLER(tvReadLine) {
    FileHandle file = noFile;
    TV_TRY(host::checkFileNumber(record, 0, file));
    return host::textResult(record, readLine(file));
}

TV_HANDLER(tvWriteLine) { return writeWith(record, writeLine, writePlain); }

TV_HANDLER(tvInsertLine) { return writeWith(record, writeLine, writeInsert); }

TV_HANDLER(tvReadChunk) {
    FileHandle file = noFile;
    host::BorrowedText chunk;
    TV_TRY(host::checkFileNumber(record, 0, file));
    TV_TRY(host::checkText(record, 1, chunk));
    return host::textResult(record, readChunk(file, chunk.get()));
}

}  // namespace tarvex::handlers
