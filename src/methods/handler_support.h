// Pieces of the common handler pattern: reading arguments, borrowing texts for
// the length of a call, and making the result.
#pragma once

#include <cstdint>

#include "fileaccess/open_file.h"
#include "host/host_adapter.h"
#include "host/host_api.h"

// Stops the handler with the host's status when a conversion fails.
#define TV_TRY(expression)                                   \
    do {                                                     \
        const ::tarvex::HostStatus tvStatus = (expression);  \
        if (tvStatus != ::tarvex::statusOk) return tvStatus; \
    } while (0)

namespace tarvex::host {

// The first status with which the host refused a text back during the call
// being dispatched; the dispatcher answers it when the handler succeeded.
extern HostStatus releaseFailure;

// A string argument's text, borrowed with call::valueToStringPtr and given back
// when the handler returns, on every way out.
class BorrowedText {
public:
    BorrowedText() = default;
    ~BorrowedText() {
        if (!value_) return;
        const HostStatus status = call::releaseStringPtr(*value_);
        if (releaseFailure == statusOk) releaseFailure = status;
    }
    BorrowedText(const BorrowedText&) = delete;
    BorrowedText& operator=(const BorrowedText&) = delete;

    HostStatus borrow(const ScriptValue& value) {
        const char* text = nullptr;
        const HostStatus status = call::valueToStringPtr(value, text);
        if (status != statusOk) return status;
        value_ = &value;
        text_ = text ? text : "";
        return statusOk;
    }
    const char* get() const { return text_; }
    // The text, or null when it was not borrowed or is empty: an empty key
    // means no key.
    const char* keyOrNull() const { return text_ && text_[0] ? text_ : nullptr; }

private:
    const ScriptValue* value_ = nullptr;
    const char* text_ = nullptr;
};

// --- Reading arguments. A required argument the call lacks gives
// statusMissingArgument and is never read; otherwise the status is that of
// the host's conversion.

// The status of a call with fewer arguments than the method declares: the
// COM status for an invalid argument.
constexpr HostStatus statusMissingArgument = static_cast<HostStatus>(0x80070057u);

// The argument at `index`, or null when the call has fewer.
inline const ScriptValue* argumentAt(const CallRecord* record, int32_t index) {
    return index >= 0 && index < record->argumentCount ? &record->arguments[index] : nullptr;
}

inline HostStatus checkInteger(const CallRecord* record, int32_t index, int32_t& out) {
    const ScriptValue* value = argumentAt(record, index);
    return value ? call::valueToInteger(*value, out) : statusMissingArgument;
}

inline HostStatus checkFloat(const CallRecord* record, int32_t index, double& out) {
    const ScriptValue* value = argumentAt(record, index);
    return value ? call::valueToFloat(*value, out) : statusMissingArgument;
}

inline HostStatus checkText(const CallRecord* record, int32_t index, BorrowedText& out) {
    const ScriptValue* value = argumentAt(record, index);
    return value ? out.borrow(*value) : statusMissingArgument;
}

// A list argument, not converted: the operation gets the value as the script
// gave it.
inline HostStatus checkList(const CallRecord* record, int32_t index, const ScriptValue*& out) {
    out = argumentAt(record, index);
    return out ? statusOk : statusMissingArgument;
}

// The file behind the script's file number at `index`. It checks that the
// argument is a number, not that the file is open: a number that tvGetFile
// never handed out gives noFile, which each handler answers with its own
// failure result and code while the call's status stays 0.
inline HostStatus checkFileNumber(const CallRecord* record, int32_t index, FileHandle& out) {
    int32_t number = 0;
    TV_TRY(checkInteger(record, index, number));
    out = scriptFile(number);
    return statusOk;
}

// An optional text: borrowed when the call has an argument at `index`, else
// left unborrowed, which means no key.
inline HostStatus optText(const CallRecord* record, int32_t index, BorrowedText& out) {
    const ScriptValue* value = argumentAt(record, index);
    return value ? out.borrow(*value) : statusOk;
}

// --- Results.

inline HostStatus integerResult(CallRecord* record, int32_t value) {
    return call::integerToValue(value, record->result);
}
inline HostStatus floatResult(CallRecord* record, double value) { return call::floatToValue(value, record->result); }
// Makes a text result from a block of host memory (null gives the empty text)
// and frees the block.
inline HostStatus textResult(CallRecord* record, char* block) {
    const HostStatus status = call::stringToValue(block ? block : "", record->result);
    freeMemory(block);
    return status;
}

}  // namespace tarvex::host
