-- A short tour of Tarvex. Run it with: bash scripts/tour
-- (or: tarvex run examples/tour.ls --echo --appdata DIR, which shows each
-- statement before what it prints). Its files are bare names, so they land
-- in the application-data folder; scripts/tour gives it a fresh one.
-- Each value a put prints stands in its comment; docs/methods.md tells
-- every method in full.

-- Whole text files: one call reads, writes, appends or inserts a whole file.
-- A key enciphers the text; a missing file gives "" and code 1.
put "== Whole text files"
put tvWriteFile("tour-notes.txt", "Hello")            -- 0: success is 0 here
put tvAppendFile("tour-notes.txt", ", world")         -- 0
put tvInsertFile("tour-notes.txt", "Tour: ")          -- 0
put tvReadFile("tour-notes.txt")                      -- "Tour: Hello, world"
put tvWriteFile("tour-secret.txt", "Thirteen char", "tour key")   -- 0: 16 enciphered bytes
put tvReadFile("tour-secret.txt", "tour key")         -- "Thirteen char"
put tvReadFile("tour-missing.txt")                    -- ""
put tvFileResult()                                    -- 1: the file was not found

-- Whole binary files: a file as a list of bytes; each element keeps its
-- low 8 bits.
put "== Whole binary files"
put tvWriteBinFile("tour-data.bin", [65, 256, -1, 300])   -- 0
put tvAppendBinFile("tour-data.bin", [5])                 -- 0
put tvInsertBinFile("tour-data.bin", [1, 2])              -- 0
put tvReadBinFile("tour-data.bin")                        -- [1, 2, 65, 0, 255, 44, 5]

-- List files: a whole list or property list saved and loaded back, nested
-- lists included; with a key only the same key reads it.
put "== List files"
scores = [#best: 120, #names: ["Ann", "Bo"], #levels: [1, [2, 3]]]
put tvWriteList("tour-scores.lst", scores)            -- 0
put tvReadList("tour-scores.lst")                     -- [#best: 120, #names: ["Ann", "Bo"], #levels: [1, [2, 3]]]
put tvWriteList("tour-secret.lst", [1, 2.5, "three", #four], "tour key")   -- 0
put tvReadList("tour-secret.lst", "tour key")         -- [1, 2.5000, "three", #four]
put tvReadList("tour-secret.lst", "not the key")      -- []
put tvFileResult()                                    -- 7: a wrong key

-- Open files: tvGetFile gives a number; every method after it works at the
-- file's pointer. Writes give 1 when done; lines end as tvReturnStyle says.
put "== Open files: the pointer, text and lines"
f = tvGetFile("tour-open.txt", "w")
put f > 0                                  -- 1: the file is open
put tvGetFile("tour-open.txt", "r")        -- 0: it is held for this script alone
put tvFileResult()                         -- 3
put tvWriteLine(f, "name=Ada;")            -- 1: CR LF, the Windows style
tvReturnStyle("Unix")
put tvWriteLine(f, "age=36;")              -- 1: LF
put tvWriteText(f, "last line")            -- 1
put tvGetPointer(f)                        -- 28
put tvMovePointer(f, 0, "start")           -- 1
put tvReadLine(f)                          -- "name=Ada;"
put tvReadText(f, 3)                       -- "age"
put tvMovePointer(f, -4, "end")            -- 1
put tvInsertText(f, "and ")                -- 1: the rest moves back
put tvGetPointer(f)                        -- 32: an insert ends at the end of the file
put tvMovePointer(f, 0, "start")           -- 1
put tvInsertLine(f, "[person]")            -- 1

-- Reading lines: read until tvFileResult() is 8; an empty line is a line.
tvMovePointer(f, 0, "start")
lines = []
repeat while TRUE
  line = tvReadLine(f)
  if tvFileResult() = 8 then exit repeat
  append(lines, line)
end repeat
put lines                                  -- ["[person]", "name=Ada;", "age=36;", "last and line"]

-- Searching: up to a text, to it or past it, letters in either case.
put "== Open files: searching and cutting"
put tvMovePointer(f, 0, "start")           -- 1
put tvSeekAfter(f, "NAME=")                -- 1
put tvReadChunk(f, ";")                    -- "Ada": the text up to the ";"
put tvSeekAfter(f, "age=")                 -- 1
put tvReadText(f, 2)                       -- "36"
put tvSeekTo(f, "nothing like this")       -- 0: the pointer stays
put tvMovePointer(f, 8, "start")           -- 1
tvEndFile(f)
put tvMovePointer(f, 0, "start")           -- 1
put tvReadText(f, -1)                      -- "[person]": cut at the pointer
tvClearFile(f)
put tvGetPointer(f)                        -- 0: the file is empty
tvCloseFile(f)
put tvGetPointer(f)                        -- -1: the number names no file now
tvReturnStyle("Windows")

-- Byte lists on an open file: read stops quietly at the end; an insert
-- pushes the rest back.
put "== Open files: byte lists"
bin = tvGetFile("tour-bytes.bin", "w")
put tvWriteBin(bin, [72, 105, 33])         -- 1
put tvMovePointer(bin, 0, "start")         -- 1
put tvReadBin(bin, 2)                      -- [72, 105]
put tvReadBin(bin, 5)                      -- [33]: fewer at the end
put tvReadBin(bin, 5)                      -- []
put tvFileResult()                         -- 0: the end is no failure
put tvMovePointer(bin, 1, "start")         -- 1
put tvInsertBin(bin, [256, -1, 300])       -- 1
put tvMovePointer(bin, 0, "start")         -- 1
put tvReadBin(bin, -1)                     -- [72, 0, 255, 44, 105, 33]
tvCloseFile(bin)

-- Numbers: 1, 2 and 4 bytes, signed or not, in the byte order of
-- tvByteOrder ("II" low byte first, "MM" high byte first). Writes give 0.
put "== Open files: numbers and byte order"
num = tvGetFile("tour-numbers.bin", "w")
put tvWriteShort(num, 258)                 -- 0: 02 01, low byte first
tvByteOrder("MM")
put tvWriteShort(num, 258)                 -- 0: 01 02, high byte first
put tvWriteULong(num, 4294967295.0)        -- 0: FF FF FF FF
put tvWriteByte(num, -1)                   -- 0: FF
put tvMovePointer(num, 0, "start")         -- 1
put tvReadBin(num, -1)                     -- [2, 1, 1, 2, 255, 255, 255, 255, 255]
put tvMovePointer(num, 2, "start")         -- 1
put tvReadShort(num)                       -- 258
put tvReadLong(num)                        -- -1
put tvMovePointer(num, -5, "end")          -- 1
put tvReadULong(num)                       -- 4294967295.0000
put tvReadByte(num)                        -- -1
put tvReadUByte(num)                       -- 0: nothing was left
put tvFileResult()                         -- 2: so this 0 is no number
put tvMovePointer(num, 0, "start")         -- 1
put tvInsertLong(num, 16909060)            -- 0: 01 02 03 04 in front
put tvMovePointer(num, 0, "start")         -- 1
put tvReadLong(num)                        -- 16909060
tvByteOrder("Motorola")
put tvMovePointer(num, 0, "start")         -- 1
put tvReadLong(num)                        -- 67305985: "Motorola" means low byte first
tvByteOrder("II")
tvCloseFile(num)

-- When a write cannot be done: a file held open refuses every other open,
-- a file opened without "w" refuses writes, and nothing changes.
put "== When writes fail"
held = tvGetFile("tour-notes.txt", "r")
put tvWriteFile("tour-notes.txt", "gone?")  -- 3: held open
put tvWriteText(held, "gone?")              -- 0: opened without w
put tvWriteShort(held, 1)                   -- 4
put tvWriteList("tour-notes.txt", [1])      -- 4: and tvFileResult is left alone
put tvFileResult()                          -- 4: from tvWriteShort
tvCloseFile(held)
put tvReadFile("tour-notes.txt")            -- "Tour: Hello, world"
-- A Data that is no list (VOID from a misspelt name, say) writes nothing.
game = [#bytes: [7, 8]]
put tvWriteBinFile("tour-data.bin", getaProp(game, #bytse))   -- 4
put tvReadBinFile("tour-data.bin")          -- [1, 2, 65, 0, 255, 44, 5]: as it was
put "== The end"
