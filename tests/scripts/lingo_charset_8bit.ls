-- test: --charset windows-1252
-- Texts are bytes of Windows-1252, as in Director 10 and earlier: a UTF-8 script's literals
-- become those bytes, and put shows them as UTF-8.
s = "Café €5"
put [length(s), char 4 of s, charToNum("é"), charToNum("€"), numToChar(128)]
put ["É" = "é", "ÉCOLE" starts "éc", numToChar(129)]
put tvWriteFile("@/note.txt", "é€")
put tvReadBinFile("@/note.txt")
put tvReadFile("@/note.txt") = "é€"
