-- The codes of the list file methods: tvWriteList gives its code and never
-- stores it; tvReadList stores 0, 2 or 7 and gives an empty list on failure.
put tvReadList("@/missing.lst")
put tvFileResult()

put tvWriteList("@/secret.lst", [1, 2, 3], "right")
put tvReadList("@/secret.lst", "wrong")
put tvFileResult()
put tvReadList("@/secret.lst")
put tvFileResult()
put tvReadList("@/secret.lst", "right", "a third argument is ignored")
put tvFileResult()

-- Data that is no list leaves the file empty, which reads as a bad file.
put tvWriteList("@/number.lst", 42)
put tvReadList("@/number.lst")
put tvFileResult()

-- A file that cannot be created gives 4, which is not stored.
put tvWriteList("@/secret.lst/inner.lst", [1])
put tvFileResult()

-- A list that contains itself is not written.
loop = [1]
append(loop, loop)
put tvWriteList("@/loop.lst", loop)
put tvReadList("@/loop.lst")
