-- test: list-files
-- A name whose full path holds more than 1,024 characters is refused before
-- anything is touched, never cut to another name: the file could not be
-- opened (3), or what the method gives when its file cannot be opened.
levels = ""
repeat with i = 1 to 6
  level = ""
  repeat with j = 1 to 200
    level = level & "d"
  end repeat
  levels = levels & level & "/"
end repeat
-- Two names alike in their first 1,024 characters.
first = "@/long/" & levels & "first.txt"
second = "@/long/" & levels & "second.txt"
put tvWriteFile(first, "IMPORTANT DATA")
put tvWriteFile(second, "other data")
put tvReadFile(first)
put tvFileResult()
put tvAppendFile(first, "x")
put tvInsertFile(first, "x")
put tvWriteBinFile(first, [1])
put tvReadBinFile(first)
put tvFileResult()
put tvGetFile(first, "w")
put tvFileResult()
put tvGetFile(first, "r")
put tvFileResult()
put tvWriteList(first, [1])
put tvReadList(first)
put tvFileResult()
-- Relative and absolute names alike.
put tvWriteFile("long/" & levels & "x.txt", "x")
put tvWriteFile("{work}/long/" & levels & "x.txt", "x")
