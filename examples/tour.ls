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

-- Open files: byte lists.

-- Open files: numbers and byte order.
