-- test: --fail-allocation 1 --fail-io 4
-- The first block of memory the library asks for is refused: the enciphered
-- copy, so nothing is written and the code is 6.
put tvWriteFile("@/notes.txt", "Hello", "key")
put tvReadFile("@/notes.txt")
-- The fourth OS operation fails: after opening the file, looking for what
-- earlier writes left beside it and making the new file beside it, reserving
-- the space. The code is 4 and the new file stays empty.
put tvWriteFile("@/notes.txt", "Hello")
put tvReadFile("@/notes.txt")
-- Every other call goes through.
put tvWriteFile("@/notes.txt", "Hello", "key")
put tvReadFile("@/notes.txt", "key")
