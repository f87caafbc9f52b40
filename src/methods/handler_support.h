// Pieces of the common handler pattern: converting arguments in order,
// borrowing texts for the length of a call, and making the result.
#pragma once

#include <cstdint>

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

// A string argument's text, borrowed with valueToStringPtr and given back when
// the handler returns, on every way out.
class BorrowedText {
public:
    BorrowedText() = default;
    ~BorrowedText() {
        if (!value_) return;
        const HostStatus status = releaseStringPtr(*value_);
        if (releaseFailure == statusOk) releaseFailure = status;
    }
    BorrowedText(const BorrowedText&) = delete;
    BorrowedText& operator=(const BorrowedText&) = delete;

    HostStatus borrow(const ScriptValue& value) {
        const char* text = nullptr;
        const HostStatus status = valueToStringPtr(value, text);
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

inline HostStatus integerResult(CallRecord* record, int32_t value) { return integerToValue(value, record->result); }
inline HostStatus floatResult(CallRecord* record, double value) { return floatToValue(value, record->result); }
// Makes a text result from a block of host memory (null gives the empty text)
// and frees the block.
inline HostStatus textResult(CallRecord* record, char* block) {
    const HostStatus status = stringToValue(block ? block : "", record->result);
    freeMemory(block);
    return status;
}

}  // namespace tarvex::host
