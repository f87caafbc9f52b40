-- Chunks and searches: letters in either case, the pointer behind or on the
-- occurrence, nothing found before the pointer, empty and overlong texts.
f = tvGetFile("@/search.txt", "w")
put tvWriteText(f, "name=value;")
put tvMovePointer(f, 0, "start")
put [tvReadChunk(f, "="), tvFileResult(), tvGetPointer(f)]
put [tvReadChunk(f, "VALUE;"), tvFileResult(), tvGetPointer(f)]
put [tvReadChunk(f, "="), tvFileResult(), tvGetPointer(f)]
put tvMovePointer(f, 6, "start")
put [tvReadChunk(f, "name"), tvFileResult(), tvGetPointer(f)]
put [tvReadChunk(f, ""), tvFileResult(), tvGetPointer(f)]
tvClearFile(f)
put tvWriteText(f, "abc")
texts = ["b", "B", "bcd", "", "abc", "c"]
repeat with i = 1 to count(texts)
  t = getAt(texts, i)
  put tvMovePointer(f, 0, "start")
  put [t, tvSeekTo(f, t), tvGetPointer(f)]
  put tvMovePointer(f, 0, "start")
  put [t, tvSeekAfter(f, t), tvGetPointer(f)]
end repeat
put tvMovePointer(f, 2, "start")
put [tvSeekTo(f, "a"), tvGetPointer(f)]
-- A search reads at most 256 bytes at a time: 256 characters are found,
-- 257 never.
tvClearFile(f)
long = ""
repeat with i = 1 to 300
  long = long & "x"
end repeat
put tvWriteText(f, long)
put tvMovePointer(f, 0, "start")
chunk = ""
repeat with i = 1 to 256
  chunk = chunk & "X"
end repeat
put [length(tvReadChunk(f, chunk)), tvFileResult(), tvGetPointer(f)]
put tvMovePointer(f, 0, "start")
put [tvReadChunk(f, chunk & "x"), tvFileResult(), tvGetPointer(f)]
put [tvSeekAfter(f, chunk & "x"), tvGetPointer(f)]
tvCloseFile(f)
