-- Whole text files: written, read back, appended to and inserted at the
-- start, plain or under a key; the codes of missing and held files.
put tvWriteFile("@/notes.txt", "Hello")
put tvReadFile("@/notes.txt")
put tvFileResult()
put tvAppendFile("@/notes.txt", ", world")
put tvInsertFile("@/notes.txt", "Note: ")
put tvReadFile("@/notes.txt")
-- Under a key: 13 characters make a 16-byte file, 8 make 8, none make none.
put tvWriteFile("@/secret.txt", "Thirteen char", "my key")
put tvReadBinFile("@/secret.txt")
put tvReadFile("@/secret.txt", "my key")
put tvWriteFile("@/eight.txt", "8 chars!", "my key")
put count(tvReadBinFile("@/eight.txt"))
put tvReadFile("@/eight.txt", "my key")
put tvWriteFile("@/empty.txt", "", "my key")
put count(tvReadBinFile("@/empty.txt"))
put tvReadFile("@/empty.txt", "my key")
put tvFileResult()
-- An empty key means plain text.
put tvWriteFile("@/plain.txt", "plain", "")
put tvReadFile("@/plain.txt")
put tvReadFile("@/plain.txt", "")
-- A text ends at the first zero byte of the file.
put tvWriteBinFile("@/zero.txt", [65, 66, 0, 67])
put tvReadFile("@/zero.txt")
put tvFileResult()
-- Inserting and appending create missing files and folders; append takes no key.
put tvInsertFile("@/new/ins.txt", "AB")
put tvReadFile("@/new/ins.txt")
put tvAppendFile("@/more/app.txt", "CD", "no key here")
put tvReadFile("@/more/app.txt")
-- Missing files, and a folder's name, give the empty text and code 1.
put tvReadFile("@/missing.txt")
put tvFileResult()
put tvReadFile("@/new")
put tvFileResult()
