-- A short tour of Tarvex. Run it with: tarvex run examples/tour.ls
-- It writes its files into a folder of its own (see --appdata in the README)
-- and removes nothing else.

put "Tarvex tour"
put tvFileResult()

-- Whole text files.

-- Whole binary files.

-- List files.

-- Open files: the pointer, text, lines and searching.

-- Open files: byte lists.

-- Open files: numbers and byte order.
