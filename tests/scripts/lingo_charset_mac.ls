-- test: --charset mac-roman
-- Texts are bytes of Mac Roman, as on the Macintosh in Director 10 and earlier.
put [charToNum("é"), charToNum("€"), numToChar(142), "Œ" = "œ"]
put tvWriteFile("@/note.txt", "é")
put tvReadBinFile("@/note.txt")
