-- test: list-files
-- The same names make the same files and folders on every build: slashes,
-- backslashes and colons in "@" names, relative names and absolute ones. A
-- backslash separates levels on every build; the listing at the end shows
-- every file and folder the script made.
put tvWriteFile("@/at1/at2/slashes.txt", "a")
put tvWriteFile("@\at3\at4\backslashes.txt", "b")
put tvWriteFile("@:at5:colons.txt", "c")
put tvReadFile("@/at3/at4/backslashes.txt")
-- Relative names land in the current folder.
put tvWriteFile("saves/slot1/game.txt", "d")
put tvWriteFile("saves\slot2\game.txt", "e")
put tvWriteFile("bbb\c.txt", "f")
put tvReadFile("bbb/c.txt")
put tvWriteBinFile("a\b/c\bin.dat", [1, 2, 3])
put tvReadBinFile("a/b/c/bin.dat")
f = tvGetFile("ab\new.txt", "w")
put tvWriteText(f, "g")
tvCloseFile(f)
-- Absolute names.
put tvWriteFile("{work}/abs1/abs2/x.txt", "h")
put tvAppendFile("{work}\abs3\abs4\x.txt", "i")
put tvInsertFile("{work}/abs1\abs2/x.txt", "j")
put tvReadFile("{work}\abs1\abs2\x.txt")
put tvWriteList("{work}/abs5/l.lst", [1, #two])
put tvReadList("{work}\abs5\l.lst")
-- A drive that is not there is a folder that cannot be had: 5 for writing,
-- not found for reading, and nothing made.
put tvWriteFile("q:b.txt", "x")
put tvGetFile("q:/data/new/x.txt", "w")
put tvFileResult()
put tvReadFile("q:b.txt")
put tvFileResult()
-- A colon anywhere else is part of the name.
put tvWriteFile("notes:v2.txt", "k")
put tvReadFile("notes:v2.txt")
-- A level or a file the system refuses leaves no folder made for it behind.
long = ""
repeat with i = 1 to 300
  long = long & "z"
end repeat
put tvWriteFile("gone1/gone2/" & long & ".txt", "x")
put tvWriteFile("gone3/" & long & "/x.txt", "x")
