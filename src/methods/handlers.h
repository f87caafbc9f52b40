// The handlers of the 49 script methods, one per method number. Each converts
// its arguments through the adapter, runs one operation, makes the result and
// returns the host status (0 unless a conversion failed).
#pragma once

#include "host/host_api.h"

#define TV_HANDLER(name) \
    ::tarvex::HostStatus TV_CALL name(::tarvex::ScriptingObject* self, ::tarvex::CallRecord* record)

namespace tarvex::handlers {

// State.
TV_HANDLER(tvFileResult);

// Whole files.
TV_HANDLER(tvReadFile);
TV_HANDLER(tvWriteFile);
TV_HANDLER(tvAppendFile);
TV_HANDLER(tvInsertFile);
TV_HANDLER(tvReadBinFile);
TV_HANDLER(tvWriteBinFile);
TV_HANDLER(tvAppendBinFile);
TV_HANDLER(tvInsertBinFile);

// List files.
TV_HANDLER(tvReadList);
TV_HANDLER(tvWriteList);

// File access.
TV_HANDLER(tvGetFile);
TV_HANDLER(tvMovePointer);
TV_HANDLER(tvGetPointer);
TV_HANDLER(tvSeekTo);
TV_HANDLER(tvSeekAfter);
TV_HANDLER(tvClearFile);
TV_HANDLER(tvEndFile);
TV_HANDLER(tvCloseFile);
TV_HANDLER(tvReadText);
TV_HANDLER(tvWriteText);
TV_HANDLER(tvInsertText);
TV_HANDLER(tvReturnStyle);
TV_HANDLER(tvReadLine);
TV_HANDLER(tvWriteLine);
TV_HANDLER(tvInsertLine);
TV_HANDLER(tvReadChunk);

// Byte lists and typed numbers.
TV_HANDLER(tvReadBin);
TV_HANDLER(tvWriteBin);
TV_HANDLER(tvInsertBin);
TV_HANDLER(tvByteOrder);
TV_HANDLER(tvReadByte);
TV_HANDLER(tvReadUByte);
TV_HANDLER(tvWriteByte);   // also tvWriteUByte
TV_HANDLER(tvInsertByte);  // also tvInsertUByte
TV_HANDLER(tvReadShort);
TV_HANDLER(tvReadUShort);
TV_HANDLER(tvWriteShort);
TV_HANDLER(tvWriteUShort);
TV_HANDLER(tvInsertShort);
TV_HANDLER(tvInsertUShort);
TV_HANDLER(tvReadLong);
TV_HANDLER(tvReadULong);
TV_HANDLER(tvWriteLong);
TV_HANDLER(tvWriteULong);
TV_HANDLER(tvInsertLong);
TV_HANDLER(tvInsertULong);

}  // namespace tarvex::handlers
