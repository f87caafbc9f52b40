-- A short tour of Tarvex. Run it with: tarvex run examples/tour.ls
-- It writes its files into a folder of its own (see --appdata in the README)
-- and removes nothing else.

put "Tarvex tour"
put tvFileResult()

-- Whole text files.
put "== Whole text files"
put tvWriteFile("tour-notes.txt", "Hello")
put tvReadFile("tour-notes.txt")
put tvAppendFile("tour-notes.txt", ", world")
put tvInsertFile("tour-notes.txt", "Tour: ")
put tvReadFile("tour-notes.txt")
put tvWriteFile("tour-secret.txt", "Thirteen char", "tour key")
put tvReadFile("tour-secret.txt", "tour key")
put tvReadFile("tour-missing.txt")
put tvFileResult()

-- Whole binary files.
put "== Whole binary files"
put tvWriteBinFile("tour-data.bin", [65, 256, -1, 300])
put tvReadBinFile("tour-data.bin")
put tvAppendBinFile("tour-data.bin", [5])
put tvInsertBinFile("tour-data.bin", [1, 2])
put tvReadBinFile("tour-data.bin")
put tvFileResult()

-- List files.
put "== List files"
scores = [#best: 120, #names: ["Ann", "Bo"], #levels: [1, [2, 3]]]
put tvWriteList("tour-scores.lst", scores)
put tvReadList("tour-scores.lst")
put tvWriteList("tour-secret.lst", [1, 2.5, "three", #four], "tour key")
put tvReadList("tour-secret.lst", "tour key")
put tvReadList("tour-secret.lst", "not the key")
put tvFileResult()

-- Open files: the pointer, text, lines and searching.
put "== Open files: the pointer, text, lines and searching"
f = tvGetFile("tour-open.txt", "w")
put f > 0
put tvGetPointer(f)
put tvGetFile("tour-open.txt", "r")
put tvFileResult()
put tvWriteLine(f, "name=Ada;")
tvReturnStyle("Unix")
put tvWriteLine(f, "age=36;")
put tvWriteText(f, "last line")
put tvGetPointer(f)
put tvMovePointer(f, 0, "start")
put tvReadLine(f)
put tvReadLine(f)
put tvReadLine(f)
put tvReadLine(f)
put tvFileResult()
put tvMovePointer(f, 0, "start")
put tvReadChunk(f, "=")
put tvReadChunk(f, ";")
put tvSeekAfter(f, "AGE=")
put tvReadText(f, 2)
put tvSeekTo(f, "nothing like this")
put tvGetPointer(f)
put tvMovePointer(f, -4, "end")
put tvInsertText(f, "and ")
put tvMovePointer(f, 0, "start")
put tvInsertLine(f, "[person]")
put tvGetPointer(f)
put tvMovePointer(f, 0, "start")
repeat while true
  line = tvReadLine(f)
  if tvFileResult() = 8 then exit repeat
  put line
end repeat
put tvMovePointer(f, 8, "start")
tvEndFile(f)
put tvMovePointer(f, 0, "start")
put tvReadText(f, -1)
tvClearFile(f)
put tvGetPointer(f)
tvCloseFile(f)
put tvGetPointer(f)
tvReturnStyle("Windows")

-- Open files: byte lists.
put "== Open files: byte lists"
bin = tvGetFile("tour-bytes.bin", "w")
tvClearFile(bin)
put tvWriteBin(bin, [72, 105, 33])      -- 1: three bytes written
tvMovePointer(bin, 0, "start")
put tvReadBin(bin, 2)                   -- [72, 105]
put tvReadBin(bin, 5)                   -- [33]: the end stops the reading quietly
put tvReadBin(bin, 5)                   -- []
put tvFileResult()                      -- 0
tvMovePointer(bin, 1, "start")
put tvInsertBin(bin, [256, -1, 300])    -- 1: the low 8 bits, 0 255 44
put tvGetPointer(bin)                   -- 6: an insert ends at the end of the file
tvMovePointer(bin, 0, "start")
put tvReadBin(bin, -1)                  -- everything from the pointer on
put tvReadBin(bin, 0)                   -- []
put tvFileResult()                      -- 2: a count of 0 reads nothing
tvCloseFile(bin)

-- Open files: numbers and byte order.
put "== Open files: numbers and byte order"
num = tvGetFile("tour-numbers.bin", "w")
tvClearFile(num)
put tvWriteShort(num, 258)              -- 0: 02 01, low byte first
tvByteOrder("MM")
put tvWriteShort(num, 258)              -- 0: 01 02, high byte first
put tvWriteULong(num, 4294967295.0)     -- 0: FF FF FF FF
put tvWriteByte(num, -1)                -- 0: FF
tvMovePointer(num, 0, "start")
put tvReadBin(num, -1)
tvMovePointer(num, 0, "start")
tvByteOrder("II")
put tvReadUShort(num)                   -- 258
tvByteOrder("MM")
put tvReadShort(num)                    -- 258
put tvReadLong(num)                     -- -1
tvMovePointer(num, -5, "end")
put tvReadULong(num)                    -- 4294967295.0
put tvReadByte(num)                     -- -1
put tvReadUByte(num)                    -- 0: nothing left to read
put tvFileResult()                      -- 2
tvMovePointer(num, 0, "start")
put tvInsertLong(num, 16909060)         -- 0: 01 02 03 04 in front of the rest
put tvGetPointer(num)                   -- 13
tvMovePointer(num, 0, "start")
put tvReadLong(num)                     -- 16909060

-- The signed and unsigned names write the same bytes; inserts go in at the
-- pointer and leave it at the end of the file.
tvClearFile(num)
put tvWriteUByte(num, 200)              -- 0: C8
put tvWriteUShort(num, 65535)           -- 0: FF FF
put tvWriteLong(num, -2)                -- 0: FF FF FF FE, high byte first
tvMovePointer(num, 0, "start")
put tvInsertByte(num, -128)             -- 0: 80 in front
tvMovePointer(num, 1, "start")
put tvInsertUByte(num, 1)               -- 0: 01 behind it
tvMovePointer(num, 2, "start")
put tvInsertShort(num, -1)              -- 0: FF FF
put tvInsertUShort(num, 772)            -- 0: 03 04 at the end
put tvInsertULong(num, 3.9)             -- 0: 00 00 00 03, the fraction cut off
tvMovePointer(num, 0, "start")
put tvReadBin(num, -1)
tvByteOrder("II")
tvCloseFile(num)
