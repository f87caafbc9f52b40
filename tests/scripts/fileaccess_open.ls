-- Opening and closing: Mode letters, the codes tvGetFile stores, and numbers
-- that name no open file.
put tvGetFile("@/data/missing.txt", "r")
put tvFileResult()
put tvGetFile("@/data/missing.txt", "")
put tvFileResult()
f = tvGetFile("@/data/deep/new.txt", "w")
put f > 0
put tvFileResult()
put tvGetPointer(f)
put tvWriteText(f, "0123456789")
-- Held: a second open fails, for writing and for reading.
put tvGetFile("@/data/deep/new.txt", "W")
put tvFileResult()
put tvGetFile("@/data/deep/new.txt", "read")
put tvFileResult()
tvCloseFile(f)
put tvFileResult()
-- W keeps the content; Wonder holds a W; Read opens for reading only.
f = tvGetFile("@/data/deep/new.txt", "Wonder")
put tvReadText(f, -1)
tvCloseFile(f)
r = tvGetFile("@/data/deep/new.txt", "Read")
put tvWriteText(r, "x")
put tvReadText(r, 4)
tvCloseFile(r)
-- A folder of that name, and a folder that cannot be made.
put tvGetFile("@/data", "r")
put tvFileResult()
put tvGetFile("@/data", "w")
put tvFileResult()
put tvGetFile("@/data/deep/new.txt/sub/x.txt", "w")
put tvFileResult()
-- Numbers never handed out, and a closed one, name no open file.
numbers = [0, 1, 2, r]
repeat with i = 1 to count(numbers)
  n = getAt(numbers, i)
  put [tvGetPointer(n), tvMovePointer(n, 0, "s"), tvWriteText(n, "x"), tvReadLine(n), tvFileResult()]
end repeat
