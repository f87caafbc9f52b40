-- The codes of the list file methods: tvWriteList gives its code and stores
-- it only for Data that is no list; tvReadList stores 0, 2 or 7 and gives an empty list on failure.
put tvReadList("@/missing.lst")
put tvFileResult()

put tvWriteList("@/secret.lst", [1, 2, 3], "right")
put tvReadList("@/secret.lst", "wrong")
put tvFileResult()
put tvReadList("@/secret.lst")
put tvFileResult()
put tvReadList("@/secret.lst", "right", "a third argument is ignored")
put tvFileResult()

-- Data that is no list writes nothing: 4, stored this once, and the file
-- stays as it was (here: missing).
put tvWriteList("@/number.lst", 42)
put tvFileResult()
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
