-- Lines: every pair of line-end bytes, the pointer after each line, the
-- three styles written, and lines inserted.
lf = numToChar(10)
cr = return
f = tvGetFile("@/lines.txt", "w")
put tvWriteText(f, "one" & cr & lf & "two" & lf & "three")
put tvMovePointer(f, 0, "start")
repeat with i = 1 to 4
  put [tvReadLine(f), tvFileResult(), tvGetPointer(f)]
end repeat
-- LF CR is one line end; CR CR and LF LF are two, with an empty line between.
samples = ["a" & lf & cr & "b", "a" & cr & cr & "b", "a" & lf & lf & "b", "last" & cr]
repeat with s = 1 to count(samples)
  tvClearFile(f)
  put tvWriteText(f, getAt(samples, s))
  put tvMovePointer(f, 0, "start")
  lines = []
  repeat while true
    line = tvReadLine(f)
    if tvFileResult() = 8 then exit repeat
    append(lines, line)
  end repeat
  put [lines, tvGetPointer(f)]
end repeat
-- The styles: abc with CR LF, CR or LF behind it.
styles = ["Windows", "Mac", "unix", "DOS", ""]
repeat with s = 1 to count(styles)
  tvReturnStyle(getAt(styles, s))
  tvClearFile(f)
  put tvWriteLine(f, "abc")
  put tvMovePointer(f, -1, "end")
  put [getAt(styles, s), tvGetPointer(f), charToNum(tvReadText(f, 1))]
end repeat
-- An inserted line goes in front; the pointer ends at the new end.
tvReturnStyle("U")
tvClearFile(f)
put tvWriteLine(f, "body")
put tvMovePointer(f, 0, "start")
put tvInsertLine(f, "head")
put tvGetPointer(f)
put tvFileResult()
put tvMovePointer(f, 0, "start")
put tvReadLine(f)
put tvReadLine(f)
tvCloseFile(f)
