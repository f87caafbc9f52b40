-- Byte lists on an open file: tvReadBin, tvWriteBin, tvInsertBin.
f = tvGetFile("@/bytes.bin", "w")
put tvWriteBin(f, [1, 2, 3])
put tvGetPointer(f)
tvMovePointer(f, 0, "start")
-- Reading stops quietly at the end of the file.
put tvReadBin(f, 2)
put [tvGetPointer(f), tvFileResult()]
put tvReadBin(f, 5)
put tvFileResult()
put tvReadBin(f, 5)
put tvFileResult()
-- A count of 0 reads nothing, leaves the pointer and stores 2.
tvMovePointer(f, 1, "start")
put tvReadBin(f, 0)
put [tvGetPointer(f), tvFileResult()]
put tvReadBin(f, -1)
-- Writing keeps the low 8 bits, overwrites at the pointer and stores nothing.
tvMovePointer(f, 1, "start")
put tvWriteBin(f, [256, -1, 300, 72])
put [tvGetPointer(f), tvFileResult()]
put tvWriteBin(f, [])
tvMovePointer(f, 0, "start")
put tvReadBin(f, -1)
-- Inserting in the middle stores 0 and leaves the pointer at the end.
tvMovePointer(f, 1, "start")
put tvInsertBin(f, [10, 11])
put [tvGetPointer(f), tvFileResult()]
-- At the end it appends and leaves tvFileResult alone.
tvReadBin(f, 0)
put tvInsertBin(f, [99])
put [tvGetPointer(f), tvFileResult()]
tvMovePointer(f, 0, "start")
put tvReadBin(f, -1)
tvCloseFile(f)
-- A file opened without "w" refuses writes; a closed number reads nothing.
r = tvGetFile("@/bytes.bin", "r")
put tvWriteBin(r, [1])
put tvInsertBin(r, [1])
put tvReadBin(r, 3)
tvCloseFile(r)
put tvReadBin(r, 3)
put tvFileResult()
