// The handlers of the file-access methods, 12 to 27: opening and closing, the
// pointer, text, lines and searching. A file number goes to the operations
// only through scriptFile, so a number that tvGetFile never handed out names
// no open file.
#include "fileaccess/file_pointer.h"
#include "fileaccess/open_file.h"
#include "fileaccess/text_lines.h"
#include "methods/handler_support.h"
#include "methods/handlers.h"

namespace tarvex::handlers {

namespace {

// The file behind the script's file number at `index`.
HostStatus fileArgument(const CallRecord* record, int32_t index, FileHandle& file) {
    int32_t number = 0;
    TV_TRY(host::valueToInteger(record->arguments[index], number));
    file = scriptFile(number);
    return statusOk;
}

// tvWriteText and its twins: a file number and a text, written by `write`;
// the result is 1 when the write succeeded.
HostStatus writeWith(CallRecord* record, bool (*write)(FileHandle, const char*, uint32_t), uint32_t flags) {
    FileHandle file = noFile;
    TV_TRY(fileArgument(record, 0, file));
    host::BorrowedText text;
    TV_TRY(text.borrow(record->arguments[1]));
    return host::integerResult(record, write(file, text.get(), flags) ? 1 : 0);
}

HostStatus seekWith(CallRecord* record, bool after) {
    FileHandle file = noFile;
    TV_TRY(fileArgument(record, 0, file));
    host::BorrowedText text;
    TV_TRY(text.borrow(record->arguments[1]));
    return host::integerResult(record, seekText(file, text.get(), after) ? 1 : 0);
}

// tvClearFile and tvEndFile: a file number, no result.
HostStatus cutWith(CallRecord* record, void (*cut)(FileHandle)) {
    FileHandle file = noFile;
    TV_TRY(fileArgument(record, 0, file));
    cut(file);
    return statusOk;
}

}  // namespace

TV_HANDLER(tvGetFile) {
    (void)self;
    host::BorrowedText name;
    host::BorrowedText mode;
    TV_TRY(name.borrow(record->arguments[0]));
    TV_TRY(mode.borrow(record->arguments[1]));
    return host::integerResult(record, openScriptFile(name.get(), mode.get()));
}

TV_HANDLER(tvMovePointer) {
    (void)self;
    FileHandle file = noFile;
    int32_t distance = 0;
    host::BorrowedText from;
    TV_TRY(fileArgument(record, 0, file));
    TV_TRY(host::valueToInteger(record->arguments[1], distance));
    TV_TRY(from.borrow(record->arguments[2]));
    return host::integerResult(record, seekFrom(file, distance, from.get()) ? 1 : 0);
}

TV_HANDLER(tvGetPointer) {
    (void)self;
    FileHandle file = noFile;
    TV_TRY(fileArgument(record, 0, file));
    // The all-ones failure value reaches the script as -1.
    return host::integerResult(record, static_cast<int32_t>(currentPosition(file)));
}

TV_HANDLER(tvSeekTo) {
    (void)self;
    return seekWith(record, false);
}

TV_HANDLER(tvSeekAfter) {
    (void)self;
    return seekWith(record, true);
}

TV_HANDLER(tvClearFile) {
    (void)self;
    return cutWith(record, clearFile);
}

TV_HANDLER(tvEndFile) {
    (void)self;
    return cutWith(record, endFile);
}

TV_HANDLER(tvCloseFile) {
    (void)self;
    int32_t number = 0;
    TV_TRY(host::valueToInteger(record->arguments[0], number));
    closeScriptFile(number);
    return statusOk;
}

TV_HANDLER(tvReadText) {
    (void)self;
    FileHandle file = noFile;
    int32_t characters = 0;
    TV_TRY(fileArgument(record, 0, file));
    TV_TRY(host::valueToInteger(record->arguments[1], characters));
    uint32_t bytesRead = 0;
    // No block (nothing asked, nothing left, no memory, a failed read) gives the empty text.
    return host::textResult(record, readBlock(file, characters, bytesRead));
}

TV_HANDLER(tvWriteText) {
    (void)self;
    return writeWith(record, writeText, writePlain);
}

TV_HANDLER(tvInsertText) {
    (void)self;
    return writeWith(record, writeText, writeInsert);
}

TV_HANDLER(tvReturnStyle) {
    (void)self;
    host::BorrowedText type;
    TV_TRY(type.borrow(record->arguments[0]));
    parseReturnStyle(type.get());
    return statusOk;
}

TV_HANDLER(tvReadLine) {
    (void)self;
    FileHandle file = noFile;
    TV_TRY(fileArgument(record, 0, file));
    return host::textResult(record, readLine(file));
}

TV_HANDLER(tvWriteLine) {
    (void)self;
    return writeWith(record, writeLine, writePlain);
}

TV_HANDLER(tvInsertLine) {
    (void)self;
    return writeWith(record, writeLine, writeInsert);
}

TV_HANDLER(tvReadChunk) {
    (void)self;
    FileHandle file = noFile;
    host::BorrowedText chunk;
    TV_TRY(fileArgument(record, 0, file));
    TV_TRY(chunk.borrow(record->arguments[1]));
    return host::textResult(record, readChunk(file, chunk.get()));
}

}  // namespace tarvex::handlers
