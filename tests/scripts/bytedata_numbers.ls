-- Typed numbers and the byte order.
f = tvGetFile("@/numbers.bin", "w")
-- Low byte first after loading; "MM" selects high byte first, "II" low again.
put tvWriteShort(f, 258)
tvByteOrder("MM")
put tvWriteShort(f, 258)
tvByteOrder("II")
put tvWriteShort(f, 258)
tvByteOrder("mac")
put tvWriteUShort(f, 65536 + 258)
tvByteOrder("Motorola")
put tvWriteUShort(f, 258)
tvMovePointer(f, 0, "start")
put tvReadBin(f, -1)
-- Signed and unsigned reads of the same bytes, in both orders.
tvClearFile(f)
put tvWriteBin(f, [255, 254, 0, 0, 0, 128, 255, 255, 255, 255])
tvMovePointer(f, 0, "start")
a = tvReadByte(f)
tvMovePointer(f, 0, "start")
put [a, tvReadUByte(f)]
tvMovePointer(f, 0, "start")
a = tvReadUShort(f)
tvMovePointer(f, 0, "start")
put [a, tvReadShort(f)]
tvByteOrder("MM")
tvMovePointer(f, 0, "start")
a = tvReadUShort(f)
tvMovePointer(f, 0, "start")
put [a, tvReadShort(f)]
tvByteOrder("II")
tvMovePointer(f, 2, "start")
put [tvReadLong(f), tvReadULong(f)]
tvMovePointer(f, 2, "start")
put [tvReadULong(f), tvReadLong(f)]
-- A short read gives 0, stores 2 and consumes the byte that was there.
tvMovePointer(f, -1, "end")
put [tvReadShort(f), tvFileResult(), tvGetPointer(f)]
put [tvReadULong(f), tvFileResult()]
-- The unsigned long writes take a float and cut it toward zero.
tvClearFile(f)
put tvWriteULong(f, 4294967295.0)
put tvWriteULong(f, -1.0)
put tvWriteULong(f, 4294967301.0)
put tvWriteULong(f, 3.9)
put tvWriteULong(f, -3.9)
put tvWriteULong(f, 1000000000000000000000000000000.0)
put tvWriteByte(f, 256)
put tvWriteUByte(f, -1)
tvMovePointer(f, 0, "start")
put tvReadBin(f, -1)
-- Inserts at the start, in the middle and at the end; the pointer ends at the end.
tvClearFile(f)
put tvWriteBin(f, [170, 187])
tvMovePointer(f, 0, "start")
put [tvInsertShort(f, 1), tvGetPointer(f), tvFileResult()]
tvMovePointer(f, 2, "start")
put [tvInsertByte(f, 7), tvGetPointer(f)]
put [tvInsertULong(f, 5.0), tvGetPointer(f)]
tvByteOrder("MM")
tvMovePointer(f, 1, "start")
put [tvInsertLong(f, 16909060), tvGetPointer(f)]
tvByteOrder("II")
tvMovePointer(f, 0, "start")
put tvReadBin(f, -1)
tvCloseFile(f)
-- Writes on a file opened without "w" give and store 4.
r = tvGetFile("@/numbers.bin", "r")
put [tvWriteLong(r, 1), tvFileResult()]
put [tvInsertUShort(r, 1), tvFileResult()]
put [tvReadUByte(r), tvFileResult()]
tvCloseFile(r)
put [tvWriteShort(r, 1), tvFileResult()]
