-- The results that only a failure brings, for check_results.cmake, which
-- checks what these cases print as it checks results.ls. A case runs from its
-- "-- case: OPTIONS" line to the next, alone, in a fresh folder that holds
-- t.txt ("old text"); its last line gives v the value of the call it probes.
-- OPTIONS holding N run the case once without them, then with N = 1, 2, ...
-- in turn until the runs give the failure-free line again and again:
-- --fail-allocation N refuses the Nth block of memory the library asks for,
-- --fail-io N fails its Nth operation of the system. A run that prints
-- another line than the failure-free one is a failure case. A case without
-- N runs once, and is a failure case: its set-up brings the failure.

-- case: --fail-io N
v = tvWriteFile("@/t.txt", "new")
-- case: --fail-allocation N
v = tvWriteFile("@/t.txt", "new", "key")
-- case: --fail-io N
v = tvAppendFile("@/t.txt", "more")
-- case: --fail-io N
v = tvInsertFile("@/t.txt", "head")
-- case: --fail-io N
v = tvWriteBinFile("@/t.txt", [1, 2])
-- case: --fail-allocation 1 --fail-io N
v = tvWriteBinFile("@/t.txt", [1, 2])
-- case: --fail-io N
v = tvAppendBinFile("@/t.txt", [1, 2])
-- case: --fail-allocation 1 --fail-io N
v = tvAppendBinFile("@/t.txt", [1, 2])
-- case: --fail-io N
v = tvInsertBinFile("@/t.txt", [1, 2])
-- case: --fail-allocation N
v = tvInsertBinFile("@/t.txt", [1, 2])
-- case: --fail-io N
v = tvWriteList("@/t.txt", [1, "two"])
-- case: --fail-io N
f = tvGetFile("@/t.txt", "w")
tvMovePointer(f, 2, "start")
v = tvWriteShort(f, 258)
-- case: --fail-io N
f = tvGetFile("@/t.txt", "w")
tvMovePointer(f, 2, "start")
v = tvInsertULong(f, 1.0)
-- case: --fail-allocation N
f = tvGetFile("@/t.txt", "w")
v = tvWriteBin(f, [1, 2])
-- case: --fail-allocation N
f = tvGetFile("@/t.txt", "w")
tvMovePointer(f, 2, "start")
v = tvInsertBin(f, [1, 2])

-- A file of 4 GiB less 4 bytes (sparse: its end cut out past the pointer)
-- would outgrow 32-bit sizes with the insert.
-- case:
f = tvGetFile("@/huge.bin", "w")
tvMovePointer(f, 2147483647, "start")
tvMovePointer(f, 2147483645, "current")
tvEndFile(f)
tvCloseFile(f)
v = tvInsertFile("@/huge.bin", "x")
-- case:
f = tvGetFile("@/huge.bin", "w")
tvMovePointer(f, 2147483647, "start")
tvMovePointer(f, 2147483645, "current")
tvEndFile(f)
tvCloseFile(f)
v = tvInsertBinFile("@/huge.bin", [1])
