-- Errors that say what to do.
-- test: --keep-going
put tvWriteFile("@/a.txt")
put tvWriteFile("@/a.txt", VOID)
put tvGetPointer("one")
put tvSetPointer(1)
put lenght("abc")
put cuont([1])
tell the stage to go
put the mouseH
put length("a", "b")
put tvReadFile("@/no-such-file.txt") && tvFileResult()
sprite(1).locH = 5
f = tvGetFile("@/numbers.bin", "w")
put tvWriteLong(f, 3000000000)
