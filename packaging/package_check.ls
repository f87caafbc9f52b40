-- Run through each unpacked package by scripts/check-release: the program
-- finds its own library, and the library writes and reads files beside the
-- script.
put tvWriteFile("@/note.txt", "Hello from the package")
put tvReadFile("@/note.txt")
put tvWriteList("@/saved.lst", [1, "two", #three, [#four: 4.5]])
put tvReadList("@/saved.lst")
put tvWriteFile("@/secret.txt", "kept", "key")
put tvReadFile("@/secret.txt", "key")
put tvFileResult()
