-- A short tour of Tarvex. Run it with: tarvex run examples/tour.ls
-- It writes its files into a folder of its own (see --appdata in the README)
-- and removes nothing else.

put "Tarvex tour"
put tvFileResult()

-- Whole text files.

-- Whole binary files.

-- List files.
scores = [#best: 120, #names: ["Ann", "Bo"], #levels: [1, [2, 3]]]
put tvWriteList("tour-scores.lst", scores)
put tvReadList("tour-scores.lst")
put tvWriteList("tour-secret.lst", [1, 2.5, "three", #four], "tour key")
put tvReadList("tour-secret.lst", "tour key")
put tvReadList("tour-secret.lst", "not the key")
put tvFileResult()

-- Open files: the pointer, text, lines and searching.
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

-- Open files: numbers and byte order.
