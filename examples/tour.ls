-- A short tour of Tarvex. Run it with: tarvex run examples/tour.ls
-- It writes its files into a folder of its own (see --appdata in the README)
-- and removes nothing else.

put "Tarvex tour"
put tvFileResult()

-- Whole text files.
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
put tvWriteBinFile("tour-data.bin", [65, 256, -1, 300])
put tvReadBinFile("tour-data.bin")
put tvAppendBinFile("tour-data.bin", [5])
put tvInsertBinFile("tour-data.bin", [1, 2])
put tvReadBinFile("tour-data.bin")
put tvFileResult()

-- List files.
scores = [#best: 120, #names: ["Ann", "Bo"], #levels: [1, [2, 3]]]
put tvWriteList("tour-scores.lst", scores)
put tvReadList("tour-scores.lst")
put tvWriteList("tour-secret.lst", [1, 2.5, "three", #four], "tour key")
put tvReadList("tour-secret.lst", "tour key")
put tvReadList("tour-secret.lst", "not the key")
put tvFileResult()

-- Open files: the pointer, text, lines and searching.

-- Open files: byte lists.

-- Open files: numbers and byte order.
